#include "synth/generated_masks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "synth/colour_keys.h"
#include "synth/mask_islands.h"
#include "synth/mask_joins.h"

namespace {

// A fixed 64-bit mix (splitmix64's finaliser) of the seed, the mask, its border and a knot.
std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::int64_t kOne = 1 << 16;  // the fixed-point unit of the noise

// A value from -kOne to kOne for knot `knot` of border `border`.
std::int64_t knotValue(std::int64_t seed, int border, std::int64_t knot)
{
    const std::uint64_t h = mix(mix(mix(static_cast<std::uint64_t>(seed)) ^ static_cast<std::uint64_t>(border)) ^
                                static_cast<std::uint64_t>(knot));
    return static_cast<std::int64_t>(h % static_cast<std::uint64_t>(2 * kOne + 1)) - kOne;
}

// The knot values of one border's noise, knots `spacing` apart from 0 to past `length`.
struct Knots {
    std::int64_t spacing = 1;
    std::vector<std::int64_t> values;
};

Knots knotsOf(std::int64_t seed, int border, std::int64_t length, std::int64_t spacing)
{
    Knots knots{spacing, {}};
    for (std::int64_t k = 0; k <= length / spacing + 1; ++k) knots.values.push_back(knotValue(seed, border, k));
    return knots;
}

// Smoothstep of f (0 to kOne): 0 and kOne at the ends, level there.
std::int64_t ease(std::int64_t f) { return f * f / kOne * (3 * kOne - 2 * f) / kOne; }

// One period of a smooth wave, -kOne to kOne, at `phase` (0 to kOne exclusive): a triangle
// eased at its turns, the shape of a cosine without libm.
std::int64_t wave(std::int64_t phase)
{
    const std::int64_t rise = phase < kOne / 2 ? 2 * phase : 2 * (kOne - phase);
    return 2 * ease(rise) - kOne;
}

bool borderMoves(const GeneratedMasks& g) { return g.animate && g.frames > 1; }

// The knots of border `border` in frame g.frame of an animated loop (header): each moves by the
// wave at its own phase, less what the wave gives it in frame 0, scaled so that it stays within
// -kOne to kOne; `share` 2 for the full swing, 4 for a straight border's gentle one.
void moveKnots(Knots& knots, const GeneratedMasks& g, int border, std::int64_t share)
{
    const std::uint64_t h = mix(mix(mix(static_cast<std::uint64_t>(g.seed)) ^ static_cast<std::uint64_t>(border + 32)));
    const std::int64_t start = static_cast<std::int64_t>(h % static_cast<std::uint64_t>(kOne));
    // A third of a period from knot to knot: a crest about three knot spacings long, the
    // length of the border inside its margins, running one way or the other.
    const std::int64_t lag = (h >> 32 & 1) != 0 ? kOne / 3 : kOne - kOne / 3;
    const std::int64_t frame = (g.frame % g.frames + g.frames) % g.frames;
    const std::int64_t now = frame * kOne / g.frames;
    for (std::size_t k = 0; k < knots.values.size(); ++k) {
        const std::int64_t at = (start + static_cast<std::int64_t>(k) * lag) % kOne;
        std::int64_t& v = knots.values[k];
        v += (kOne - std::llabs(v)) / share * (wave((at + now) % kOne) - wave(at)) / kOne;
    }
}

// Value noise along one coordinate `at` (0 or more): the knots joined smoothly (a cubic ease)
// or straight (rough); -kOne to kOne.
std::int64_t noise(const Knots& knots, std::int64_t at, bool smooth)
{
    const std::int64_t knot = at / knots.spacing;
    const std::int64_t f = (at - knot * knots.spacing) * kOne / knots.spacing;  // 0 to kOne
    const std::int64_t eased = smooth ? ease(f) : f;
    const std::int64_t v0 = knots.values[static_cast<std::size_t>(knot)], v1 = knots.values[static_cast<std::size_t>(knot) + 1];
    return v0 + (v1 - v0) * eased / kOne;
}

// How far a mask's two borders stray at `at` along them (p or q, from -R to R): nothing within
// `margin` of either end, where they meet the tile's edges, at most `amplitude` between. Border
// 0 runs across q, border 1 across p; each its own noise, a wide one and for "ragged" a fine one
// at the scale of a few pixels.
struct Stray {
    MaskStyle style;
    bool moves;
    std::int64_t R, margin, amplitude;
    std::array<Knots, 2> wide, fine;

    Stray(const GeneratedMasks& g, int layer, std::int64_t R, std::int64_t margin, std::int64_t amplitude, std::int64_t fineSpacing)
        : style(g.style), moves(borderMoves(g)), R(R), margin(margin), amplitude(amplitude)
    {
        if (!strays()) return;
        for (int border = 0; border < 2; ++border) {
            const int id = 2 * layer + border;
            Knots& knots = wide[static_cast<std::size_t>(border)];
            knots = knotsOf(g.seed, id, 2 * R, std::max<std::int64_t>(2 * (R - margin) / 3, 1));
            if (style == MaskStyle::ragged) fine[static_cast<std::size_t>(border)] = knotsOf(g.seed, id + 8, 2 * R, fineSpacing);
            // A straight border at rest: its knots all 0, so that it strays only as it moves.
            if (style == MaskStyle::straight) std::fill(knots.values.begin(), knots.values.end(), 0);
            if (moves) moveKnots(knots, g, id, style == MaskStyle::straight ? 4 : 2);
        }
    }

    bool strays() const { return (style != MaskStyle::straight || moves) && amplitude > 0 && R - margin > 0; }

    std::int64_t operator()(int border, std::int64_t at) const
    {
        const std::int64_t L = R - margin;
        if (!strays() || std::llabs(at) >= L) return 0;
        // A parabola that is 1 at the middle and 0 where the border reaches the margin.
        const std::int64_t envelope = (L * L - at * at) / L * kOne / L;
        const std::size_t b = static_cast<std::size_t>(border);
        const std::int64_t wideNoise = noise(wide[b], at + R, true);
        const std::int64_t n = style == MaskStyle::ragged ? (wideNoise + noise(fine[b], at + R, false)) / 2 : wideNoise;
        return amplitude * n / kOne * envelope / kOne;
    }
};

// Where each pixel of a generated mask lies against its hard border, found row by row.
// (p, q) are pixel centres as whole numbers, as starterMask has them: p runs over (-R, R) from
// the west edge to the east, q from the north to the south. A diamond is that square turned: p
// and q are starterMask's s and t, about the middle the shape is mirrored about.
struct Layout {
    const Footprint& shape;
    MaskFrame frame;
    std::int64_t R, step, cut;
    bool isometric;
    int layer;
};

Layout layoutOf(const GeneratedMasks& style, int layer, const Footprint& shape, bool isometric)
{
    const MaskFrame frame = maskFrame(shape, isometric);
    const std::int64_t R = isometric ? frame.w * frame.h : frame.w;
    // The most one pixel moves p or q: edge pixels lie within two of it from the edge.
    const std::int64_t step = isometric ? 2 * std::max(frame.w, frame.h) : 2;
    // The straight border: B where p < cut (west of it) and, for the corner masks, beyond the
    // cut across q, so that each mixed edge is crossed at `crossing` from its B corner.
    const std::int64_t cut = R * (2 * style.crossing - 1000) / 1000;
    return Layout{shape, frame, R, step, cut, isometric, layer};
}

// A soft border also keeps half its width from the tile's edges, so that along every edge the
// mask, mixes included, is the straight one's and neighbouring tiles join in their shares too.
Stray strayOf(const GeneratedMasks& style, const Layout& l)
{
    const std::int64_t fine = 3 * (l.isometric ? 2 * std::min(l.frame.w, l.frame.h) : 2);
    const std::int64_t margin = 3 * l.step;
    const std::int64_t room = std::max<std::int64_t>(l.R - std::llabs(l.cut) - margin - std::int64_t{style.soft} * l.step / 2, 0);
    return Stray(style, l.layer, l.R, margin, room * style.roughness / 1000, fine);
}

// Marks a pixel outside the shape.
constexpr std::int64_t kOutside = std::numeric_limits<std::int64_t>::min();

// How far the pixel at (p, q) lies inside tile B's side of the hard border, in units of p and
// q: above 0 tile B, 0 or below tile A. The west border (across q) bounds it on its own; a
// corner mask's B part is also beyond the border across p, and lies inside by the lesser of the
// two.
std::int64_t depthInB(const Layout& l, std::int64_t p, std::int64_t q, std::int64_t strayAcrossQ, std::int64_t strayAcrossP)
{
    const std::int64_t west = l.cut + strayAcrossQ - p;
    if (l.layer == 1) return std::min(west, q + l.cut - strayAcrossP);
    if (l.layer == 2) return std::min(west, l.cut + strayAcrossP - q);
    return west;
}

// One border's stray at every value its coordinate takes, -reach to reach in steps of
// `spacing`; empty when that would be more values than the tile has pixels, and the stray is
// worked out per pixel instead.
struct StrayTable {
    std::int64_t spacing = 1;
    std::int64_t reach = 0;
    std::vector<std::int64_t> values;
};

StrayTable strayTable(const Stray& stray, int border, std::int64_t reach, std::int64_t spacing, std::int64_t pixels)
{
    StrayTable table{spacing, reach, {}};
    const std::int64_t entries = 2 * reach / spacing + 1;
    if (entries > pixels) return table;
    table.values.resize(static_cast<std::size_t>(entries));
    for (std::int64_t k = 0; k < entries; ++k) table.values[static_cast<std::size_t>(k)] = stray(border, k * spacing - reach);
    return table;
}

// Row y's depths (or kOutside) into `to`, W of them, across the shape's run of the row. Square
// tiles: q is the row's, p the column's, a pixel moving p by 2. Diamonds: along a row p grows
// and q shrinks by 2h a pixel, both multiples of gcd(w, h), so the tables are read at indices
// that move by a constant.
void depthRow(const Layout& l, const Stray& stray, const std::array<StrayTable, 2>& tables, int y, std::int64_t* to)
{
    const MaskFrame& f = l.frame;
    const std::int64_t v = 2 * y - f.cy2;
    const int W = l.shape.W;
    const int first = std::max(l.shape.first[static_cast<std::size_t>(y)], 0);
    const int last = std::min(l.shape.last[static_cast<std::size_t>(y)], W - 1);
    std::fill(to, to + W, kOutside);
    const StrayTable& acrossQ = tables[0];
    const StrayTable& acrossP = tables[1];
    if (!l.isometric) {
        // The west border's depth falls by 2 a pixel; a corner's other one is read per column.
        const std::int64_t reach = acrossQ.reach;
        const std::int64_t west = l.cut + acrossQ.values[static_cast<std::size_t>(v + reach)] + f.cx2;  // at x = 0
        const std::int64_t* byColumn = l.layer == 0 ? nullptr : acrossP.values.data() + (reach - f.cx2);  // u at x = 0
        if (l.layer == 0)
            for (int x = first; x <= last; ++x) to[x] = west - 2 * x;
        else if (l.layer == 1)
            for (int x = first; x <= last; ++x) to[x] = std::min(west - 2 * x, v + l.cut - byColumn[2 * x]);
        else
            for (int x = first; x <= last; ++x) to[x] = std::min(west - 2 * x, l.cut + byColumn[2 * x] - v);
        return;
    }
    const std::int64_t b = v * f.w, a0 = -f.cx2 * f.h;  // a at x = 0
    if (acrossQ.values.empty()) {
        for (int x = first; x <= last; ++x) {
            const std::int64_t a = a0 + 2 * x * f.h, p = a + b, q = b - a;
            to[x] = depthInB(l, p, q, stray(0, q), l.layer != 0 ? stray(1, p) : 0);
        }
        return;
    }
    const std::int64_t p0 = a0 + b, q0 = b - a0;
    const std::int64_t moves = 2 * f.h / acrossQ.spacing;
    const std::int64_t atQ = (q0 + acrossQ.reach) / acrossQ.spacing, atP = (p0 + acrossQ.reach) / acrossQ.spacing;
    const std::int64_t* strayQ = acrossQ.values.data();
    const std::int64_t* strayP = acrossP.values.data();
    for (int x = first; x <= last; ++x) {
        const std::int64_t moved = 2 * x * f.h;  // p is p0 + moved, q is q0 - moved
        to[x] = depthInB(l, p0 + moved, q0 - moved, strayQ[atQ - moves * x], l.layer != 0 ? strayP[atP + moves * x] : 0);
    }
}

// Every row's depths, handed to `row(y, depths, borders)` in order, with what made them.
struct Borders {
    const Layout& l;
    const Stray& stray;
    const std::array<StrayTable, 2>& tables;

    // Border `border`'s stray at any `at`: from its table where it holds that value.
    std::int64_t at(int border, std::int64_t at) const
    {
        const StrayTable& table = tables[static_cast<std::size_t>(border)];
        const std::int64_t k = at + table.reach;
        if (table.values.empty() || k < 0 || k % table.spacing != 0 || k / table.spacing >= static_cast<std::int64_t>(table.values.size()))
            return stray(border, at);
        return table.values[static_cast<std::size_t>(k / table.spacing)];
    }

    // Pixel (x, y) of a corner mask lies within half the soft width on tile A's side of one
    // border and on tile B's side of the other: whether tile B lies across that border, at the
    // point of it straight across p (the west border) or q (the other one). A depth is measured
    // across each border alone, so beside a stretch of one that the other cuts off a pixel would
    // mix with no tile B near it.
    bool acrossIsTileB(int x, int y) const
    {
        const MaskFrame& f = l.frame;
        const std::int64_t u = 2 * x - f.cx2, v = 2 * y - f.cy2;
        const std::int64_t p = l.isometric ? u * f.h + v * f.w : u, q = l.isometric ? v * f.w - u * f.h : v;
        const auto other = [&](std::int64_t atP, std::int64_t atQ) {
            return l.layer == 1 ? atQ + l.cut - this->at(1, atP) : l.cut + this->at(1, atP) - atQ;
        };
        const std::int64_t west = l.cut + this->at(0, q) - p, corner = other(p, q);
        if (west <= 0 && corner > 0) return other(p + west, q) > 0;
        if (corner <= 0 && west > 0) {
            const std::int64_t across = l.layer == 1 ? q - corner : q + corner;
            return l.cut + this->at(0, across) - p > 0;
        }
        return true;
    }
};

// The largest |p| and |q| of the shape's pixels (at least R): how far the stray tables reach, a
// multiple of `spacing` as p and q are.
std::int64_t reachOf(const Layout& l, std::int64_t spacing)
{
    const MaskFrame& f = l.frame;
    std::int64_t reach = l.isometric ? l.R : std::max(f.w, f.h);
    for (int y = 0; y < l.shape.H; ++y) {
        const int first = l.shape.first[static_cast<std::size_t>(y)], last = l.shape.last[static_cast<std::size_t>(y)];
        if (first > last) continue;
        const std::int64_t v = 2 * y - f.cy2;
        // p and q change steadily along a row: the row's ends are its extremes.
        for (const int x : {first, last}) {
            const std::int64_t u = 2 * x - f.cx2;
            const std::int64_t p = l.isometric ? u * f.h + v * f.w : u, q = l.isometric ? v * f.w - u * f.h : v;
            reach = std::max<std::int64_t>({reach, std::llabs(p), std::llabs(q)});
        }
    }
    return (reach + spacing - 1) / spacing * spacing;
}

template <class Row>
void eachDepthRow(const GeneratedMasks& style, int layer, const Footprint& shape, bool isometric, Row row)
{
    const Layout l = layoutOf(style, layer, shape, isometric);
    const Stray stray = strayOf(style, l);
    // Square tiles: p and q are whole numbers within the longer side, a table always; diamonds'
    // multiples of gcd(w, h) within about R, a table unless that is more values than pixels.
    const std::int64_t spacing = isometric ? std::gcd(l.frame.w, l.frame.h) : 1;
    const std::int64_t reach = reachOf(l, spacing);
    const std::int64_t pixels = isometric ? l.frame.w * l.frame.h : 2 * reach + 1;
    std::array<StrayTable, 2> tables{strayTable(stray, 0, reach, spacing, pixels), StrayTable{spacing, reach, {}}};
    if (layer != 0) tables[1] = strayTable(stray, 1, reach, spacing, pixels);
    const Borders borders{l, stray, tables};
    std::vector<std::int64_t> depths(static_cast<std::size_t>(shape.W));
    for (int y = 0; y < shape.H; ++y) {
        depthRow(l, stray, tables, y, depths.data());
        row(y, depths.data(), borders);
    }
}

// Where tile B across a border is a sliver thinner than a pixel, the pixels beside it would
// mix with no pixel of tile B near them: a mixed pixel on tile A's side stays mixed only with
// tile B (the larger share green) within `soft` pixels, looked for ring by ring; and, for the
// patches taken away below, a mixed pixel on tile B's side only with tile A within them.
void keepMixesNearTheOtherTile(std::vector<Colour>& mask, int W, int H, int soft, bool onTileBsSide)
{
    const auto kindAt = [&](int x, int y) -> int {  // 0 nothing or outside, 1 tile A, 2 tile B
        if (x < 0 || y < 0 || x >= W || y >= H) return 0;
        const Colour m = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x)];
        return m == 0 ? 0 : (m >> 8 & 0xFF) > (m & 0xFF) ? 2 : 1;
    };
    const int side = onTileBsSide ? 2 : 1, other = 3 - side;
    const auto near = [&](int x, int y) {
        for (int k = 1; k <= soft; ++k)
            for (int i = -k; i <= k; ++i)
                if (kindAt(x + i, y - k) == other || kindAt(x + i, y + k) == other || kindAt(x - k, y + i) == other ||
                    kindAt(x + k, y + i) == other)
                    return true;
        return false;
    };
    const Colour pure = onTileBsSide ? greenKey : redKey;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Colour& m = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x)];
            if (m != pure && kindAt(x, y) == side && !near(x, y)) m = pure;
        }
}

// removeMaskIslands on the colours, each pixel of the tile its larger share is of: a patch
// taken away becomes the pure colour around it. True when it took any away.
bool removeColourIslands(std::vector<Colour>& mask, int W, int H)
{
    std::vector<MaskPixel> kinds(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i)
        kinds[i] = mask[i] == 0 ? MaskPixel::outside : (mask[i] >> 8 & 0xFF) > (mask[i] & 0xFF) ? MaskPixel::tileB : MaskPixel::tileA;
    const std::vector<MaskPixel> before = kinds;
    removeMaskIslands(kinds, W, H);
    bool removed = false;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (kinds[i] == before[i]) continue;
        mask[i] = kinds[i] == MaskPixel::tileB ? greenKey : redKey;
        removed = true;
    }
    return removed;
}

// The pixels a diamond's tiles meet at, as joining needs them: for a border that crosses every
// side at its middle, the straight one along the sides (synth/mask_joins.h); none otherwise, as
// such a border cannot join.
std::vector<MaskNeed> joinNeedsOf(const GeneratedMasks& style, int layer, const Footprint& shape, bool isometric)
{
    if (!isometric || style.crossing != 500) return {};
    return diamondJoinNeeds(shape, layer);
}

// Each needed pixel on the side of the border its tile is on: a pure colour for a hard border,
// the mix at the hard border (the larger share 128) for a soft one; a pixel already on that
// side keeps its colour.
void applyColourNeeds(std::vector<Colour>& mask, const std::vector<MaskNeed>& needs, bool soft)
{
    for (const MaskNeed& need : needs) {
        Colour& m = mask[need.at];
        const bool tileB = need.tile == MaskPixel::tileB;
        if (m != 0 && ((m >> 8 & 0xFF) > (m & 0xFF)) == tileB) continue;
        m = !soft ? (tileB ? greenKey : redKey) : tileB ? Colour{127u | 128u << 8} : Colour{128u | 127u << 8};
    }
}

}  // namespace

std::vector<MaskPixel> generatedMask(const GeneratedMasks& style, int layer, const Footprint& shape, bool isometric)
{
    const int W = shape.W, H = shape.H;
    std::vector<MaskPixel> mask(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    eachDepthRow(style, layer, shape, isometric, [&](int y, const std::int64_t* depths, const Borders&) {
        MaskPixel* to = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
        for (int x = 0; x < W; ++x)
            to[x] = depths[x] == kOutside ? MaskPixel::outside : depths[x] > 0 ? MaskPixel::tileB : MaskPixel::tileA;
    });
    removeMaskIslands(mask, W, H);
    applyJoinNeeds(mask, joinNeedsOf(style, layer, shape, isometric));
    return mask;
}

std::vector<Colour> generatedMaskColours(const GeneratedMasks& style, int layer, const Footprint& shape, bool isometric)
{
    const int W = shape.W, H = shape.H;
    std::vector<Colour> mask(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    // Half the soft border's width in units of p and q: a pixel moves them by up to `step`.
    const std::int64_t half = std::int64_t{style.soft} * layoutOf(style, layer, shape, isometric).step / 2;
    const bool corner = layer != 0 && half > 0;
    eachDepthRow(style, layer, shape, isometric, [&](int y, const std::int64_t* depths, const Borders& borders) {
        Colour* to = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(W);
        if (half == 0) {
            for (int x = 0; x < W; ++x) to[x] = depths[x] == kOutside ? Colour{0} : depths[x] > 0 ? greenKey : redKey;
            return;
        }
        for (int x = 0; x < W; ++x) {
            const std::int64_t d = depths[x];
            if (d == kOutside) {
                to[x] = 0;
                continue;
            }
            // The larger share, 128 at the hard border to 255 half the width from it, always
            // on the hard mask's side: tile B's for a depth above 0.
            const std::int64_t away = d > 0 ? d : -d;
            if (corner && d <= 0 && away < half && !borders.acrossIsTileB(x, y)) {
                to[x] = redKey;
                continue;
            }
            const std::uint32_t larger = away >= half ? 255u : static_cast<std::uint32_t>(128 + 127 * away / half);
            const std::uint32_t shareB = d > 0 ? larger : 255u - larger;
            to[x] = static_cast<Colour>((255u - shareB) | shareB << 8);
        }
    });
    const bool removed = removeColourIslands(mask, W, H);
    if (corner || (removed && half > 0)) keepMixesNearTheOtherTile(mask, W, H, style.soft, false);
    if (removed && half > 0) keepMixesNearTheOtherTile(mask, W, H, style.soft, true);
    applyColourNeeds(mask, joinNeedsOf(style, layer, shape, isometric), half > 0);
    return mask;
}

std::int64_t variantSeed(std::int64_t seed, int k)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(seed) + static_cast<std::uint64_t>(k) * 0x9E3779B1u) & 0xFFFFFFFFu);
}
