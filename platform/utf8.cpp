/*
 * Decodes one character: the lead byte picks the length, the following bytes are checked against
 * their ranges, and then the payload bits are joined. Past the end of the text byte() gives 0,
 * which lies in none of those ranges, so a cut sequence yields length 0.
 */
#include "platform/utf8.h"

Utf8Character utf8CharacterAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t n) { return at + n < text.size() ? static_cast<unsigned char>(text[at + n]) : 0u; };
    const auto follows = [&](std::size_t n, unsigned low, unsigned high) { return byte(n) >= low && byte(n) <= high; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    // 0xC0 and 0xC1 are left out: they could only start overlong forms of codes below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (!follows(1, 0x80, 0xBF)) return {};
        return {static_cast<char32_t>((lead & 0x1F) << 6 | (byte(1) & 0x3F)), 2};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms, no surrogates.
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        if (!follows(1, low, high) || !follows(2, 0x80, 0xBF)) return {};
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
        return {static_cast<char32_t>((lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F)), 3};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // No overlong forms, nothing past U+10FFFF.
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        if (!follows(1, low, high) || !follows(2, 0x80, 0xBF) || !follows(3, 0x80, 0xBF)) return {};
        return {static_cast<char32_t>((lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F)), 4};
    }
    return {};
}
