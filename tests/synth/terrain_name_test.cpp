// The rule of terrain names: what it refuses and why, and names made from any text by it.
#include <gtest/gtest.h>

#include "synth/terrain_name.h"

namespace {

const std::string kReplaced = "\xEF\xBF\xBD";

TEST(TerrainName, UnicodeWithoutControlCharacters)
{
    const struct {
        std::string name;
        std::string fault;  // empty: a name
        std::string made;   // asTerrainName's name from the text
    } cases[] = {
        {"grass", "", "grass"},
        {"Wiese gr\xC3\xBCn \xC2\xA7", "", "Wiese gr\xC3\xBCn \xC2\xA7"},
        {"a&b<c>d\"e'f\\g", "", "a&b<c>d\"e'f\\g"},
        {"\xF0\x9F\x8C\xBF moss \xEF\xBF\xBD", "", "\xF0\x9F\x8C\xBF moss \xEF\xBF\xBD"},
        {"gr\x01" "ass", "must not hold a control character (U+0001)", "gr" + kReplaced + "ass"},
        {std::string("a\0b", 3), "must not hold a control character (U+0000)", "a" + kReplaced + "b"},
        {"sand\tdunes", "must not hold a control character (U+0009, a tab)", "sand" + kReplaced + "dunes"},
        {"sand\n", "must not hold a control character (U+000A, a line break)", "sand" + kReplaced},
        {"\rsand", "must not hold a control character (U+000D, a line break)", kReplaced + "sand"},
        {"x\x1F", "must not hold a control character (U+001F)", "x" + kReplaced},
        {"rock\x7F", "must not hold a control character (U+007F)", "rock" + kReplaced},
        {"gra\xC2\x85ss", "must not hold a control character (U+0085)", "gra" + kReplaced + "ss"},
        {"\xC2\x9F\xC2\xA0", "must not hold a control character (U+009F)", kReplaced + "\xC2\xA0"},
        {"x\xEF\xBF\xBFy", "must not hold U+FFFF, which XML files cannot hold", "x" + kReplaced + "y"},
        {"\xEF\xBF\xBE", "must not hold U+FFFE, which XML files cannot hold", kReplaced},
        // Bytes that are not UTF-8 (a Latin-1 file name): each byte replaced on its own.
        {"gr\xFC\xDF", "must be UTF-8, which the byte 0xFC at byte 3 is not", "gr" + kReplaced + kReplaced},
        {"gr\xC3", "must be UTF-8, which the byte 0xC3 at byte 3 is not", "gr" + kReplaced},
        {"\xC0\xAF", "must be UTF-8, which the byte 0xC0 at byte 1 is not", kReplaced + kReplaced},
        {"a\xED\xA0\x80", "must be UTF-8, which the byte 0xED at byte 2 is not", "a" + kReplaced + kReplaced + kReplaced},
        // The first fault in the name is the one named.
        {"\xC3\xA9\x01\xFF", "must not hold a control character (U+0001)", "\xC3\xA9" + kReplaced + kReplaced},
    };
    for (const auto& c : cases) {
        const std::string shown = testing::PrintToString(c.name);
        EXPECT_EQ(terrainNameFault(c.name).value_or(""), c.fault) << shown;
        const std::string made = asTerrainName(c.name);
        EXPECT_EQ(made, c.made) << shown;
        EXPECT_EQ(terrainNameFault(made), std::nullopt) << shown;
    }
}

}  // namespace
