#pragma once
#include <cstddef>
#include <string_view>

// One character of UTF-8 text: its code point and how many bytes it takes. `length` is 0 where
// the bytes are not a well-formed character (a stray continuation byte, a sequence cut short,
// an overlong form, a surrogate, a code point past U+10FFFF).
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
};

// The character that starts at byte `at` of the text; `at` must be inside it.
Utf8Character utf8CharacterAt(std::string_view text, std::size_t at);

// U+FFFD, which text shows in place of bytes or characters it cannot hold.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
