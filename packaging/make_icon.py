#!/usr/bin/env python3
"""Draws the program's icon: two isometric tiles side by side, grass on the left and sand on the
right, and between them a third tile where the two terrains meet along a wavy border.

Writes quiltforge.svg and quiltforge-SIZE.png (32 to 256) into packaging/icons/. Deterministic:
the PNG files are rasterised here from the same shapes as the SVG, 4 x 4 samples a pixel.
"""
import math
import os
import sys

# The examples' script has the small PNG writer this one uses too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples"))
from make_examples import png_bytes  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
SIZES = (32, 48, 64, 128, 256)
GRASS, GRASS_DARK = (86, 170, 60), (52, 116, 40)
SAND, SAND_DARK = (232, 200, 120), (176, 140, 74)
OUTLINE = (40, 36, 30)

# The icon on a 64-unit canvas: three diamonds, 2:1 as isometric tiles are, a left, a centre
# (the transition) raised above them, and a right one.
W, H = 26.0, 13.0


def diamond(cx, cy):
    return [(cx, cy - H / 2), (cx + W / 2, cy), (cx, cy + H / 2), (cx - W / 2, cy)]


def side(cx, cy, depth):
    """The visible front faces below a diamond: a tile has thickness."""
    return ([(cx - W / 2, cy), (cx, cy + H / 2), (cx, cy + H / 2 + depth), (cx - W / 2, cy + depth)],
            [(cx, cy + H / 2), (cx + W / 2, cy), (cx + W / 2, cy + depth), (cx, cy + H / 2 + depth)])


DEPTH = 5.0
TILES = [(17.0, 40.0, "grass"), (47.0, 40.0, "sand"), (32.0, 27.0, "mix")]


def border_t(x, y, cx, cy):
    """Which side of the transition's wavy border a point of the centre tile lies on."""
    u = (x - cx) / (W / 2) + (y - cy) / (H / 2)   # along the diamond's axes, -1..1 ...
    v = (x - cx) / (W / 2) - (y - cy) / (H / 2)
    return u - 0.18 * math.sin(v * math.pi * 1.5) - 0.1


def inside(poly, x, y):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def near_edge(poly, x, y, width):
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        if math.hypot(x - x1 - t * dx, y - y1 - t * dy) < width:
            return True
    return False


def colour_at(x, y):
    """The colour at a point of the 64-unit canvas, or None (transparent). Later tiles on top."""
    result = None
    for cx, cy, kind in TILES:
        top = diamond(cx, cy)
        left, right = side(cx, cy, DEPTH)
        for face, dark in ((left, True), (right, True), (top, False)):
            if inside(face, x, y) or near_edge(face, x, y, 0.9):
                if near_edge(face, x, y, 0.9):
                    result = OUTLINE
                    continue
                if kind == "mix":
                    t = border_t(x, y, cx, cy) if not dark else (x - cx) / (W / 2)
                    terrain = "grass" if t < 0 else "sand"
                else:
                    terrain = kind
                if terrain == "grass":
                    result = GRASS_DARK if dark else GRASS
                else:
                    result = SAND_DARK if dark else SAND
                if not dark and kind == "mix" and abs(border_t(x, y, cx, cy)) < 0.09:
                    result = OUTLINE
    return result


def svg():
    def points(poly):
        return " ".join("%.2f,%.2f" % p for p in poly)

    def hexc(c):
        return "#%02x%02x%02x" % c

    parts = []
    for cx, cy, kind in TILES:
        left, right = side(cx, cy, DEPTH)
        top = diamond(cx, cy)
        stroke = 'stroke="%s" stroke-width="1.8" stroke-linejoin="round"' % hexc(OUTLINE)
        if kind == "mix":
            # The centre tile: sand under, grass clipped to the near side of the border.
            steps = 24
            curve = []
            for i in range(steps + 1):
                v = -1 + 2 * i / steps
                u = 0.1 + 0.18 * math.sin(v * math.pi * 1.5)
                # back from (u, v) to canvas units
                x = cx + (u + v) / 2 * (W / 2)
                y = cy + (u - v) / 2 * (H / 2)
                curve.append((x, y))
            far_left = (cx - W, cy - H)
            grass_area = [(cx - W, cy + H)] + curve + [far_left]
            parts.append('<clipPath id="centre"><polygon points="%s"/></clipPath>' % points(top))
            parts.append('<polygon points="%s" fill="%s" %s/>' % (points(left), hexc(GRASS_DARK), stroke))
            parts.append('<polygon points="%s" fill="%s" %s/>' % (points(right), hexc(SAND_DARK), stroke))
            parts.append('<polygon points="%s" fill="%s"/>' % (points(top), hexc(SAND)))
            parts.append('<polygon points="%s" fill="%s" clip-path="url(#centre)"/>' % (points(grass_area), hexc(GRASS)))
            parts.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="1.2" clip-path="url(#centre)"/>'
                         % (points(curve), hexc(OUTLINE)))
            parts.append('<polygon points="%s" fill="none" %s/>' % (points(top), stroke))
        else:
            light, dark = (GRASS, GRASS_DARK) if kind == "grass" else (SAND, SAND_DARK)
            for face, c in ((left, dark), (right, dark), (top, light)):
                parts.append('<polygon points="%s" fill="%s" %s/>' % (points(face), hexc(c), stroke))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n  '
            + "\n  ".join(parts) + "\n</svg>\n")


def raster(size):
    samples = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * 64.0 / size
                    y = (py + (sy + 0.5) / samples) * 64.0 / size
                    c = colour_at(x, y)
                    if c:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = acc[3]
            row.append((0, 0, 0, 0) if n == 0 else
                       (acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (samples * samples)))
        rows.append(row)
    return rows


def write_png(path, pixels):
    with open(path, "wb") as out:
        out.write(png_bytes(pixels))


def main():
    os.makedirs(HERE, exist_ok=True)
    with open(os.path.join(HERE, "quiltforge.svg"), "w") as out:
        out.write(svg())
    for size in SIZES:
        write_png(os.path.join(HERE, "quiltforge-%d.png" % size), raster(size))


if __name__ == "__main__":
    main()
