// Reading UTF-8: each well-formed character at its boundaries, and what is not one.
#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace {

TEST(Utf8, CharactersAndWhatIsNotOne)
{
    const struct {
        std::string_view bytes;  // a character, then "x" to show it is not read past
        char32_t code;
        std::size_t length;  // 0: not a character
    } cases[] = {
        {{"\0x", 2}, 0, 1},
        {"\x7Fx", 0x7F, 1},
        {"\xC2\x80x", 0x80, 2},
        {"\xDF\xBFx", 0x7FF, 2},
        {"\xE0\xA0\x80x", 0x800, 3},
        {"\xED\x9F\xBFx", 0xD7FF, 3},
        {"\xEE\x80\x80x", 0xE000, 3},
        {"\xEF\xBF\xBFx", 0xFFFF, 3},
        {"\xF0\x90\x80\x80x", 0x10000, 4},
        {"\xF0\x9F\x8C\xBFx", 0x1F33F, 4},
        {"\xF4\x8F\xBF\xBFx", 0x10FFFF, 4},
        {"\x80x", 0, 0},                  // a continuation byte alone
        {"\xC3x", 0, 0},                  // cut short
        {"\xE2\x82", 0, 0},               // cut short by the end of the text
        {"\xC0\xAFx", 0, 0},              // overlong "/"
        {"\xC1\xBFx", 0, 0},              // overlong
        {"\xE0\x9F\xBFx", 0, 0},          // overlong U+07FF
        {"\xF0\x8F\xBF\xBFx", 0, 0},      // overlong U+FFFF
        {"\xED\xA0\x80x", 0, 0},          // surrogate U+D800
        {"\xED\xBF\xBFx", 0, 0},          // surrogate U+DFFF
        {"\xF4\x90\x80\x80x", 0, 0},      // past U+10FFFF
        {"\xF5\x80\x80\x80x", 0, 0},
        {"\xFFx", 0, 0},
    };
    for (const auto& c : cases) {
        const Utf8Character character = utf8CharacterAt(c.bytes, 0);
        const std::string shown = testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(character.length, c.length) << shown;
        if (c.length > 0) {
            EXPECT_EQ(static_cast<std::uint32_t>(character.code), static_cast<std::uint32_t>(c.code)) << shown;
        }
    }
    // Read where it starts inside the text.
    EXPECT_EQ(utf8CharacterAt("a\xC3\xA9", 1).code, U'\u00E9');
}

}  // namespace
