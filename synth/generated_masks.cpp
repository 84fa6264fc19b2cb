#include "synth/generated_masks.h"

#include <algorithm>
#include <array>
#include <cstdlib>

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

// Value noise along one coordinate `at` (0 or more): the knots joined smoothly (a cubic ease)
// or straight (rough); -kOne to kOne.
std::int64_t noise(const Knots& knots, std::int64_t at, bool smooth)
{
    const std::int64_t knot = at / knots.spacing;
    const std::int64_t f = (at - knot * knots.spacing) * kOne / knots.spacing;  // 0 to kOne
    const std::int64_t eased = smooth ? f * f / kOne * (3 * kOne - 2 * f) / kOne : f;
    const std::int64_t v0 = knots.values[static_cast<std::size_t>(knot)], v1 = knots.values[static_cast<std::size_t>(knot) + 1];
    return v0 + (v1 - v0) * eased / kOne;
}

// How far a mask's two borders stray at `at` along them (p or q, from -R to R): nothing within
// `margin` of either end, where they meet the tile's edges, at most `amplitude` between. Border
// 0 runs across q, border 1 across p; each its own noise, a wide one and for "ragged" a fine one
// at the scale of a few pixels.
struct Stray {
    MaskStyle style;
    std::int64_t R, margin, amplitude;
    std::array<Knots, 2> wide, fine;

    Stray(const GeneratedMasks& g, int layer, std::int64_t R, std::int64_t margin, std::int64_t amplitude, std::int64_t fineSpacing)
        : style(g.style), R(R), margin(margin), amplitude(amplitude)
    {
        if (!strays()) return;
        for (int border = 0; border < 2; ++border) {
            const int id = 2 * layer + border;
            wide[static_cast<std::size_t>(border)] = knotsOf(g.seed, id, 2 * R, std::max<std::int64_t>(2 * (R - margin) / 3, 1));
            if (style == MaskStyle::ragged) fine[static_cast<std::size_t>(border)] = knotsOf(g.seed, id + 8, 2 * R, fineSpacing);
        }
    }

    bool strays() const { return style != MaskStyle::straight && amplitude > 0 && R - margin > 0; }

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

}  // namespace

std::vector<MaskPixel> generatedMask(const GeneratedMasks& style, int layer, int W, int H, bool isometric, DiamondRows rows)
{
    std::vector<MaskPixel> mask;
    mask.reserve(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    // Pixel centres as whole numbers, as starterMask has them: (p, q) runs over the square
    // (-R, R) x (-R, R), p from the west edge to the east, q from the north to the south. A
    // diamond is that square turned: p and q are starterMask's s and t.
    const std::int64_t w = W, h = H;
    const std::int64_t top = isometric && rows == DiamondRows::lastEmpty ? 2 : 1;
    const std::int64_t R = isometric ? w * h : w;
    // The most one pixel moves p or q: edge pixels lie within two of it from the edge.
    const std::int64_t step = isometric ? 2 * std::max(w, h) : 2;
    const std::int64_t fine = 3 * (isometric ? 2 * std::min(w, h) : 2);
    // The straight border: B where p < cut (west of it) and, for the corner masks, beyond the
    // cut across q, so that each mixed edge is crossed at `crossing` from its B corner.
    const std::int64_t cut = R * (2 * style.crossing - 1000) / 1000;
    const std::int64_t margin = 3 * step;
    const Stray stray(style, layer, R, margin, (R - std::llabs(cut) - margin) * style.roughness / 1000, fine);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const std::int64_t u = 2 * x + 1 - w, v = 2 * y + top - h;
            std::int64_t p = u, q = v;
            if (isometric) {
                const std::int64_t a = u * h, b = v * w;
                if (std::llabs(a) + std::llabs(b) >= w * h) {
                    mask.push_back(MaskPixel::outside);
                    continue;
                }
                p = a + b;
                q = b - a;
            }
            // Each border its own noise: the one across q (west of it B), the one across p.
            const bool west = p < cut + stray(0, q);
            bool tileB = west;
            if (layer == 1) tileB = west && q > -cut + stray(1, p);
            if (layer == 2) tileB = west && q < cut + stray(1, p);
            mask.push_back(tileB ? MaskPixel::tileB : MaskPixel::tileA);
        }
    }
    return mask;
}
