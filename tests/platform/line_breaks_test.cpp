#include <gtest/gtest.h>

#include "platform/line_breaks.h"

namespace {

TEST(LineBreaks, EachCrLfBecomesOneLfAndNothingElseChanges)
{
    const struct {
        std::string_view text, folded;
    } cases[] = {
        {"", ""},
        {"no break", "no break"},
        {"error in getRes():\r\nCreateSprite() failed!", "error in getRes():\nCreateSprite() failed!"},
        {"\r\n", "\n"},
        {"a\r\n\r\nb", "a\n\nb"},
        {"\r\r\n", "\r\n"},    // one pass: the CR before a CR LF stays
        {"a\rb\n", "a\rb\n"},  // lone CR and lone LF stay
        {"\n\r", "\n\r"},      // LF CR is not a CR LF
        {"ends in CR\r", "ends in CR\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(withLineFeeds(c.text), c.folded) << testing::PrintToString(std::string(c.text));
}

}  // namespace
