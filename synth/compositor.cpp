#include "synth/compositor.h"

#include <algorithm>
#include <new>

#include "image/decoded_image.h"

#include "synth/blend.h"
#include "synth/colour_keys.h"

std::span<const ColourGrid> maskLayersOf(const JobSpec& job, const Sources& sources)
{
    if (job.textures == Textures::inPlace) return sources.placedMasks;
    return sources.maskStack.layers;
}

TileInputs tileInputs(const JobSpec& job, const Sources& sources)
{
    return {.a = sources.gridA, .b = sources.gridB, .masks = maskLayersOf(job, sources), .rowShift = job.rowShift != 0,
            .blend = job.blend};
}

namespace {

// composeSpan with blend: every pixel by the mix, the pure keys too (their shares of 255 and 0
// give one tile's pixel and alpha exactly); a colour that does not mix has no share and stays
// black. Apart from the plain loops, so that a job without blend runs them as before.
void blendSpan(const TileInputs& in, const TileComposition& c, int y, int left, int count, std::uint32_t* to,
               const TileCoverage* coverage)
{
    const bool redTakesA = c.tileAKey == TileAKey::red;
    const Colour* mask = in.masks[static_cast<std::size_t>(c.layer)].row(y) + left;
    const Colour* fromA = in.a.row(y) + left;
    const Colour* fromB = in.b.row(y) + left;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t cells = in.a.cells.size();
    // Shares out of 255 of tiles A and B in mask colour m: red and green, or none.
    const auto shares = [redTakesA](Colour m, std::uint32_t& shareA, std::uint32_t& shareB) {
        const std::uint32_t mixes = isBlendColour(m), red = m & 0xFF, green = m >> 8 & 0xFF;
        shareA = mixes * (redTakesA ? red : green);
        shareB = mixes * (redTakesA ? green : red);
    };
    if (!coverage || coverage->thereA.size() != cells || coverage->thereB.size() != cells) {
        for (std::size_t x = 0; x < n; ++x) {
            std::uint32_t shareA, shareB;
            shares(mask[x], shareA, shareB);
            to[x] = pixelFromColour(mixedPixel(fromA[x], fromB[x], shareA, shareB));
        }
        return;
    }
    const std::uint8_t* thereA = coverage->thereA.data() + static_cast<std::size_t>(y) * in.a.width + left;
    const std::uint8_t* thereB = coverage->thereB.data() + static_cast<std::size_t>(y) * in.a.width + left;
    for (std::size_t x = 0; x < n; ++x) {
        std::uint32_t shareA, shareB;
        shares(mask[x], shareA, shareB);
        // (alphaA * shareA + alphaB * shareB + 127) / 255 with alphas of 255 or 0: the shares of
        // the tiles that have something there.
        const std::uint32_t alpha = (thereA[x] != 0) * shareA + (thereB[x] != 0) * shareB;
        to[x] = pixelFromColour(mixedPixel(fromA[x], fromB[x], shareA, shareB)) | alpha << 24;
    }
}

}  // namespace

void composeSpan(const TileInputs& in, const TileComposition& c, int y, int left, int count, std::uint32_t* to,
                 const TileCoverage* coverage)
{
    if (in.blend) {
        blendSpan(in, c, y, left, count, to, coverage);
        return;
    }
    const Colour keyA = c.tileAKey == TileAKey::red ? redKey : greenKey;
    const Colour keyB = c.tileAKey == TileAKey::red ? greenKey : redKey;
    const Colour* mask = in.masks[static_cast<std::size_t>(c.layer)].row(y) + left;
    const Colour* fromA = in.a.row(y) + left;
    const Colour* fromB = in.b.row(y) + left;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t cells = in.a.cells.size();
    if (coverage && coverage->thereA.size() == cells && coverage->thereB.size() == cells) {
        const std::uint8_t* thereA = coverage->thereA.data() + static_cast<std::size_t>(y) * in.a.width + left;
        const std::uint8_t* thereB = coverage->thereB.data() + static_cast<std::size_t>(y) * in.a.width + left;
        for (std::size_t x = 0; x < n; ++x) {
            const Colour m = mask[x], colourA = fromA[x], colourB = fromB[x];
            const std::uint32_t isA = m == keyA, isB = !isA & (m == keyB);
            const std::uint32_t there = (isA & thereA[x]) | (isB & thereB[x]);
            to[x] = pixelFromColour(isA ? colourA : isB ? colourB : 0u) | there * 0xFF000000u;
        }
        return;
    }
    // Without coverage, or without maps of the grids' size (nothing is there): alpha 0.
    // Both colours read every time: a choice without branches, which the compiler vectorises.
    for (std::size_t x = 0; x < n; ++x) {
        const Colour m = mask[x], colourA = fromA[x], colourB = fromB[x];
        to[x] = pixelFromColour(m == keyA ? colourA : m == keyB ? colourB : 0u);
    }
}

void composeRows(const TileInputs& in, const TileComposition& c, int first, int count, std::uint32_t* to,
                 const TileCoverage* coverage)
{
    const int width = in.a.width, height = in.a.height;
    const bool shifted = c.shift && in.rowShift;
    for (int r = first; r < first + count; ++r, to += width) {
        // The cyclic shift up by one row puts row 0 at the bottom; then the vertical mirror.
        const int unshifted = shifted ? (r + 1) % height : r;
        composeSpan(in, c, c.mirrorY ? height - 1 - unshifted : unshifted, 0, width, to, coverage);
        if (c.mirrorX) std::reverse(to, to + width);
    }
}

Result<Sprite> composeTile(const TileInputs& in, const TileComposition& c)
{
    // Sized as CreateSprite sizes it, but not cleared first: every row is composed into it.
    const int W = in.a.width, H = in.a.height;
    if (W < 1 || H < 1 || std::int64_t{W} * H > kMaxImagePixels) return Failure{kGetResFailed};
    Sprite made{W, H, {}};
    try {
        made.pixels.resize(static_cast<std::size_t>(W) * H);
    } catch (const std::bad_alloc&) {
        return Failure{kGetResFailed};
    }
    composeRows(in, c, 0, H, made.pixels.data(), nullptr);
    return made;
}
