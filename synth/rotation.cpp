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

// Four rows of four pixels (from, from + step, ...) become four columns: row m of `to` (rows
// `stride` apart) holds pixel m of each, or pixel 3 - m when reversed.
void transpose4(const std::uint32_t* from, std::ptrdiff_t step, std::uint32_t* to, std::ptrdiff_t stride, bool reversed)
{
#if defined(__SSE2__)
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + step));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * step));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * step));
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    const std::ptrdiff_t first = reversed ? 3 * stride : 0, next = reversed ? -stride : stride;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + first), _mm_unpacklo_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + first + next), _mm_unpackhi_epi64(t0, t1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + first + 2 * next), _mm_unpacklo_epi64(t2, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + first + 3 * next), _mm_unpackhi_epi64(t2, t3));
#else
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 4; ++i) to[(reversed ? 3 - m : m) * stride + i] = from[i * step + m];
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
    // One turn: new (X, Y) is (Y, S - 1 - X); three: (S - 1 - Y, X). By 4 x 4 transposes, in
    // strips of sixteen source rows so that they stay in the cache across the band's rows; the
    // edges that do not fill a 4 x 4 block pixel by pixel.
    constexpr std::size_t kGroup = 16;
    const bool once = quarterTurns == 1;
    const std::size_t wholeRows = rows / 4 * 4, wholeX = n / 4 * 4;
    const auto at = [&](std::size_t j, std::size_t X) {
        return square[once ? (n - 1 - X) * n + top + j : X * n + (n - 1 - top - j)];
    };
    for (std::size_t left = 0; left < wholeX; left += kGroup) {
        const std::size_t right = std::min(wholeX, left + kGroup);
        for (std::size_t j = 0; j < wholeRows; j += 4)
            for (std::size_t X = left; X < right; X += 4) {
                const auto d = static_cast<std::ptrdiff_t>(n);
                if (once) transpose4(square + (n - 1 - X) * n + top + j, -d, to + j * n + X, d, false);
                else transpose4(square + X * n + (n - 4 - top - j), d, to + j * n + X, d, true);
            }
    }
    for (std::size_t j = 0; j < rows; ++j)
        for (std::size_t X = j < wholeRows ? wholeX : 0; X < n; ++X) to[j * n + X] = at(j, X);
}
