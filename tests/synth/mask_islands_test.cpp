// Specks closed off inside a mask take the kind around them; what reaches the boundary stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/mask_islands.h"

namespace {

// A mask drawn as text, a row a string: 'A', 'B', or '.' for outside.
std::vector<MaskPixel> maskOf(const std::vector<std::string>& rows)
{
    std::vector<MaskPixel> mask;
    for (const std::string& row : rows)
        for (const char c : row) mask.push_back(c == 'A' ? MaskPixel::tileA : c == 'B' ? MaskPixel::tileB : MaskPixel::outside);
    return mask;
}

TEST(MaskIslands, SpecksTakeTheKindAroundThemAndTheEdgesStay)
{
    const struct {
        const char* name;
        std::vector<std::string> before, after;
    } cases[] = {
        {"a speck of B in A and one of A in B",
         {"BBBAAAA", "BABAAAA", "BBBABAA", "BBBAAAA"},
         {"BBBAAAA", "BBBAAAA", "BBBAAAA", "BBBAAAA"}},
        {"a ring of B around A, closed off: both go",
         {"AAAAAAA", "AABBBAA", "AABABAA", "AABBBAA", "AAAAAAA"},
         {"AAAAAAA", "AAAAAAA", "AAAAAAA", "AAAAAAA", "AAAAAAA"}},
        {"patches that reach the boundary by a thin line stay",
         {"BAAAAAA", "BBBBAAA", "AAAAAAA"},
         {"BAAAAAA", "BBBBAAA", "AAAAAAA"}},
        {"a diamond: beside the outside is the boundary",
         {"..AA..", ".BAAA.", "BBABAA", ".AAAA.", "..AA.."},
         {"..AA..", ".BAAA.", "BBAAAA", ".AAAA.", "..AA.."}},
        {"touching only at a corner is not joined",
         {"BAAAA", "ABAAA", "AAAAA"},
         {"BAAAA", "AAAAA", "AAAAA"}},
    };
    for (const auto& c : cases) {
        std::vector<MaskPixel> mask = maskOf(c.before);
        removeMaskIslands(mask, static_cast<int>(c.before.front().size()), static_cast<int>(c.before.size()));
        EXPECT_EQ(mask, maskOf(c.after)) << c.name;
    }
}

}  // namespace
