#include "synth/rotation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// New pixels (X..X+3, Y..Y+3) from source rows n-1-X down to n-4-X, columns Y..Y+3: four
// loads, a 4 x 4 transpose, four stores.
void turnBlock4(const std::uint32_t* from, std::uint32_t* to, std::ptrdiff_t n, std::ptrdiff_t X, std::ptrdiff_t Y)
{
    const std::uint32_t* source = from + (n - 1 - X) * n + Y;
    std::uint32_t* target = to + Y * n + X;
#if defined(__SSE2__)
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source - n));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source - 2 * n));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source - 3 * n));
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + n), _mm_unpackhi_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * n), _mm_unpacklo_epi64(t2, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * n), _mm_unpackhi_epi64(t2, t3));
#else
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) target[j * n + k] = source[j - k * n];
#endif
}

// A square source: pixel memory to pixel memory, no colour conversion. Source (x, y) goes to
// (S - 1 - y, x), so new pixel (X, Y) is source (Y, S - 1 - X). In blocks of 16 x 16 made of
// 4 x 4 transposes, so the source and new rows of a block stay in the cache together; the
// edges that do not fill a 4 x 4 block pixel by pixel.
void turnSquare(const std::uint32_t* from, std::uint32_t* to, int S)
{
    constexpr int kBlock = 16;
    const std::ptrdiff_t n = S, whole = n / 4 * 4;
    for (std::ptrdiff_t top = 0; top < whole; top += kBlock)
        for (std::ptrdiff_t left = 0; left < whole; left += kBlock)
            for (std::ptrdiff_t Y = top; Y < std::min(top + kBlock, whole); Y += 4)
                for (std::ptrdiff_t X = left; X < std::min(left + kBlock, whole); X += 4) turnBlock4(from, to, n, X, Y);
    for (std::ptrdiff_t Y = 0; Y < n; ++Y)
        for (std::ptrdiff_t X = Y < whole ? whole : 0; X < n; ++X) to[Y * n + X] = from[(n - 1 - X) * n + Y];
}

// Any other source: read pixel by pixel, invalid colour past its edge.
void turnByPixelAccess(const Sprite& source, Sprite& result, int S)
{
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) WritePixel(result, x, y, ReadPixel(source, y, S - 1 - x));
}

}  // namespace

Result<Sprite> rotateSprite90(const Sprite& sprite)
{
    if (!SpriteExists(sprite)) return Failure{"error in rotateSprite90():\r\nvalid spriteID expected!"};
    const int S = sprite.width;
    std::optional<Sprite> result = CreateSprite(S, S);
    if (!result) return Failure{"error in rotateSprite90():\r\nCreateSprite() failed!"};
    if (sprite.height != S)
        turnByPixelAccess(sprite, *result, S);
    else
        turnSquare(sprite.pixels.data(), result->pixels.data(), S);
    return std::move(*result);
}

void turnedRows(const std::uint32_t* square, int S, int quarterTurns, int first, int count, std::uint32_t* to)
{
    const std::size_t n = static_cast<std::size_t>(S), rows = static_cast<std::size_t>(count);
    const std::size_t top = static_cast<std::size_t>(first);
    if (quarterTurns == 0) {
        std::copy_n(square + top * n, rows * n, to);
        return;
    }
    if (quarterTurns == 2) {  // both mirrors: row Y is row S - 1 - Y reversed
        for (std::size_t j = 0; j < rows; ++j) {
            const std::uint32_t* from = square + (n - 1 - top - j) * n;
            std::reverse_copy(from, from + n, to + j * n);
        }
        return;
    }
    // One turn: new (X, Y) is (Y, S - 1 - X); three: (S - 1 - Y, X). Sixteen source rows at a
    // time, each giving sixteen neighbouring pixels to every row of the band.
    constexpr std::size_t kGroup = 16;
    const bool once = quarterTurns == 1;
    for (std::size_t left = 0; left < n; left += kGroup) {
        const std::size_t right = std::min(n, left + kGroup);
        for (std::size_t j = 0; j < rows; ++j) {
            std::uint32_t* row = to + j * n;
            const std::size_t column = once ? top + j : n - 1 - top - j;
            for (std::size_t X = left; X < right; ++X) row[X] = square[(once ? n - 1 - X : X) * n + column];
        }
    }
}
