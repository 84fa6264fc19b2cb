#!/usr/bin/env python3
"""Draws the example tiles and masks: grass and sand, square 32 x 32 and isometric 64 x 32, the
four square 32 x 32 tiles of the many-terrain job: water, sand, grass and rock, the three
grass tiles and the sand of the variants job, and the moving water (a strip of 4 frames) and the
sand of the shore job.

Run from anywhere; writes the BMP files beside this script, and the isometric set once more as
PNG files drawn on a transparent background. Deterministic: the same files
every time. Masks are pure red where tile A (grass) belongs and pure green where tile B (sand)
belongs; every border meets the tile edges at their midpoints, so neighbouring tiles agree.
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RED, GREEN, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 0)


def write_bmp(path, pixels):
    """pixels: rows from the top, each a list of (r, g, b). 24-bit, bottom-up, padded rows."""
    height, width = len(pixels), len(pixels[0])
    row_bytes = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(pixels):
        for r, g, b in row:
            data += bytes((b, g, r))
        data += bytes(row_bytes - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 0, 0, 0, 0)
    with open(os.path.join(HERE, path), "wb") as out:
        out.write(header + info + data)


def png_bytes(pixels):
    """pixels: rows from the top, each a list of (r, g, b, a). 8-bit RGBA, no row filter."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_png(path, pixels):
    with open(os.path.join(HERE, path), "wb") as out:
        out.write(png_bytes(pixels))


def transparent_outside(picture):
    """Black, which the BMP files use for "nothing here", as transparent pixels."""
    return [[(0, 0, 0, 0) if pixel == BLACK else pixel + (255,) for pixel in row] for row in picture]


def clamp(v):
    return max(8, min(255, int(v)))


def periodic_noise(rng, width, height, cells):
    """Smooth value noise that repeats with the tile, so neighbouring tiles join."""
    grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        gx, gy = x / width * cells, y / height * cells
        x0, y0 = int(gx) % cells, int(gy) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        fx, fy = gx - int(gx), gy - int(gy)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[y0][x0] * (1 - fx) + grid[y0][x1] * fx
        bottom = grid[y1][x0] * (1 - fx) + grid[y1][x1] * fx
        return top * (1 - fy) + bottom * fy

    return at


def terrain(width, height, seed, cells, base, spread, dark, light):
    """Noise-shaded base colour; a share of the pixels shifted darker and lighter.

    dark: (below, shift) for pixels whose random value is below it; light: (above, shift); each
    shift a function of (r, g, b)."""
    rng = random.Random(seed)
    noise = periodic_noise(rng, width, height, cells)
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            n = noise(x, y) - 0.5
            speck = rng.random()
            r, g, b = (c + d * n for c, d in zip(base, spread))
            if speck < dark[0]:
                r, g, b = dark[1](r, g, b)
            elif speck > light[0]:
                r, g, b = light[1](r, g, b)
            row.append((clamp(r), clamp(g), clamp(b)))
        pixels.append(row)
    return pixels


def grass(width, height, seed):
    """Darker blades and sunlit tips."""
    return terrain(width, height, seed, 4, (62, 128, 44), (30, 50, 16),
                   (0.12, lambda r, g, b: (r * 0.7, g * 0.75, b * 0.7)),
                   (0.93, lambda r, g, b: (r + 40, g + 45, b + 10)))


def sand(width, height, seed):
    """Dark and pale grains."""
    return terrain(width, height, seed, 3, (214, 186, 128), (26, 24, 20),
                   (0.08, lambda r, g, b: (r - 45, g - 45, b - 35)),
                   (0.95, lambda r, g, b: (r + 25, g + 25, b + 30)))


def water(width, height, seed, shift=0):
    """Deep blue with pale wave crests: short arcs in rows that repeat with the tile, moved
    `shift` pixels east."""
    base = terrain(width, height, seed, 4, (38, 92, 168), (20, 30, 40),
                   (0.06, lambda r, g, b: (r * 0.8, g * 0.85, b * 0.9)),
                   (0.985, lambda r, g, b: (r + 60, g + 60, b + 50)))
    pixels = []
    for y, row in enumerate(base):
        out = []
        for x, (r, g, b) in enumerate(row):
            # Crests every 8 rows, each bending once across a quarter of the tile.
            phase = (x - shift + 4 * (y // 8)) % (width // 4)
            crest = y % 8 == round(1.5 + 1.5 * math.sin(2 * math.pi * phase / (width // 4)))
            out.append((clamp(r + 70), clamp(g + 80), clamp(b + 60)) if crest and phase < width // 8 else (r, g, b))
        pixels.append(out)
    return pixels


def water_strip(width, height, seed, frames):
    """The water's frames side by side: the crests run east a share of their spacing each frame,
    so the last frame leads back into the first; the spacing divides the tile, so every frame
    repeats with it."""
    spacing = width // 4
    pictures = [water(width, height, seed, spacing * f // frames) for f in range(frames)]
    return [[pixel for picture in pictures for pixel in picture[y]] for y in range(height)]


def rock(width, height, seed):
    """Grey stone with dark cracks and pale chips."""
    return terrain(width, height, seed, 3, (122, 118, 112), (60, 56, 50),
                   (0.10, lambda r, g, b: (r * 0.55, g * 0.55, b * 0.55)),
                   (0.94, lambda r, g, b: (r + 35, g + 35, b + 35)))


def tufted(picture, seed, tufts, flowers):
    """The tile with `tufts` tufts of blades and `flowers` small flowers drawn on it, all at least
    4 pixels inside its edges: every variant drawn so from one tile keeps that tile's pixels along
    its edges, so any of them continues the texture of any other across an edge."""
    height, width = len(picture), len(picture[0])
    pixels = [list(row) for row in picture]
    rng = random.Random(seed)
    for _ in range(tufts):
        cx, cy = rng.randrange(6, width - 6), rng.randrange(9, height - 4)
        for dx in range(-2, 3):
            blade = 3 + rng.randrange(3) - abs(dx)
            for dy in range(blade):
                r, g, b = pixels[cy - dy][cx + dx]
                pixels[cy - dy][cx + dx] = (clamp(r * 0.55), clamp(g * 0.65), clamp(b * 0.5))
            r, g, b = pixels[cy - blade][cx + dx]
            pixels[cy - blade][cx + dx] = (clamp(r + 45), clamp(g + 50), clamp(b + 10))
    placed = []
    while len(placed) < flowers:
        cx, cy = rng.randrange(5, width - 5), rng.randrange(5, height - 5)
        if any(abs(cx - x) + abs(cy - y) < 6 for x, y in placed):
            continue
        placed.append((cx, cy))
        for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
            pixels[cy + dy][cx + dx] = (236, 232, 210)
        pixels[cy][cx] = (232, 196, 48)
    return pixels


def wobble_edge(s, t):
    """West half, with a border that bends but meets the edges at their midpoints."""
    return s < 0.16 * math.sin(math.pi * (t + 1))


def wobble_corner(s, t, cs, ct):
    """The rounded corner at (cs, ct), reaching the two edges' midpoints."""
    ds, dt = s - cs, t - ct
    angle = math.atan2(abs(dt), abs(ds))
    return math.hypot(ds, dt) < 1 + 0.12 * math.sin(4 * angle)


def square_masks(size):
    def mask(inside):
        rows = []
        for y in range(size):
            v = (y + 0.5) / size * 2 - 1
            rows.append([GREEN if inside((x + 0.5) / size * 2 - 1, v) else RED for x in range(size)])
        return rows

    # u runs west to east, v north to south.
    west = mask(lambda u, v: wobble_edge(u, v))
    south_west = mask(lambda u, v: wobble_corner(u, v, -1, 1))
    return west, south_west


def diamond_rows(width, height):
    """Columns inside the diamond for each row: rows 0 to height - 2, the last row stays empty,
    so a diamond mirrored top-bottom and wrapped up by one row lands on itself."""
    middle = (height - 2) // 2
    spans = []
    for y in range(height):
        if y > 2 * middle:
            spans.append(None)
            continue
        half = (width // 2) * (middle + 1 - abs(y - middle)) // (middle + 1)
        spans.append((width // 2 - half, width // 2 + half - 1))
    return spans, middle


def isometric_pictures(width, height):
    spans, middle = diamond_rows(width, height)

    def coords(x, y):
        a = (x + 0.5 - width / 2) / (width / 2)
        b = (y - middle) / (middle + 0.5)
        return a + b, b - a  # s: west edge -1 to east edge 1; t: north edge -1 to south edge 1

    def inside(x, y):
        span = spans[y]
        return span is not None and span[0] <= x <= span[1]

    def mask(select):
        return [[(GREEN if select(*coords(x, y)) else RED) if inside(x, y) else BLACK
                 for x in range(width)] for y in range(height)]

    def cut(texture):
        return [[texture[y][x] if inside(x, y) else BLACK for x in range(width)] for y in range(height)]

    masks = (
        mask(lambda s, t: wobble_edge(s, t)),             # west edge: upper left
        mask(lambda s, t: wobble_corner(s, t, -1, 1)),    # south-west corner: the left point
        mask(lambda s, t: wobble_corner(s, t, -1, -1)),   # north-west corner: the top point
    )
    return cut(grass(width, height, 11)), cut(sand(width, height, 12)), masks


def main():
    os.makedirs(os.path.join(HERE, "square"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "isometric"), exist_ok=True)
    write_bmp("square/grass.bmp", grass(32, 32, 1))
    write_bmp("square/sand.bmp", sand(32, 32, 2))
    west, south_west = square_masks(32)
    write_bmp("square/mask-west.bmp", west)
    write_bmp("square/mask-southwest.bmp", south_west)
    tile_a, tile_b, masks = isometric_pictures(64, 32)
    write_bmp("isometric/grass.bmp", tile_a)
    write_bmp("isometric/sand.bmp", tile_b)
    for name, picture in zip(("west", "southwest", "northwest"), masks):
        write_bmp("isometric/mask-%s.bmp" % name, picture)
    # The many-terrain job: its masks are generated, only the four tiles are drawn.
    os.makedirs(os.path.join(HERE, "terrains"), exist_ok=True)
    write_bmp("terrains/water.bmp", water(32, 32, 21))
    write_bmp("terrains/sand.bmp", sand(32, 32, 22))
    write_bmp("terrains/grass.bmp", grass(32, 32, 23))
    write_bmp("terrains/rock.bmp", rock(32, 32, 24))
    # The variants job: three grass tiles drawn from one, differing only inside, and a sand.
    os.makedirs(os.path.join(HERE, "variants"), exist_ok=True)
    meadow = grass(32, 32, 31)
    for n, (tufts, flowers) in enumerate(((2, 0), (5, 0), (1, 3)), start=1):
        write_png("variants/grass-%d.png" % n, [[pixel + (255,) for pixel in row] for row in tufted(meadow, 30 + n, tufts, flowers)])
    write_png("variants/sand.png", [[pixel + (255,) for pixel in row] for row in sand(32, 32, 32)])
    # The shore job: water that moves in 4 frames, one strip of 128 x 32, and a still sand.
    os.makedirs(os.path.join(HERE, "shore"), exist_ok=True)
    write_png("shore/water.png", [[pixel + (255,) for pixel in row] for row in water_strip(32, 32, 41, 4)])
    write_png("shore/sand.png", [[pixel + (255,) for pixel in row] for row in sand(32, 32, 42)])
    # The same set as an artist's paint program keeps it: PNG, transparent around the diamond.
    os.makedirs(os.path.join(HERE, "isometric-png"), exist_ok=True)
    write_png("isometric-png/grass.png", transparent_outside(tile_a))
    write_png("isometric-png/sand.png", transparent_outside(tile_b))
    for name, picture in zip(("west", "southwest", "northwest"), masks):
        write_png("isometric-png/mask-%s.png" % name, transparent_outside(picture))


if __name__ == "__main__":
    main()
