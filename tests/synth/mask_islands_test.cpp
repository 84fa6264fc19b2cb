// Specks closed off inside a mask take the kind around them; what reaches the boundary stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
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

// The same rule found another way: a pixel is kept while it lies on the boundary or beside a
// kept pixel of its kind, grown pass by pass until nothing changes.
std::vector<MaskPixel> islandsRemovedByPasses(std::vector<MaskPixel> mask, int W, int H)
{
    const auto at = [W](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x); };
    for (const auto& [kind, other] : {std::pair{MaskPixel::tileB, MaskPixel::tileA}, std::pair{MaskPixel::tileA, MaskPixel::tileB}}) {
        std::vector<char> kept(mask.size(), 0);
        const auto off = [&](int x, int y) { return x < 0 || y < 0 || x >= W || y >= H || mask[at(x, y)] == MaskPixel::outside; };
        const auto keptAt = [&](int x, int y) { return !off(x, y) && kept[at(x, y)]; };
        for (bool grew = true; grew;) {
            grew = false;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    if (mask[at(x, y)] != kind || kept[at(x, y)]) continue;
                    const bool boundary = off(x - 1, y) || off(x + 1, y) || off(x, y - 1) || off(x, y + 1);
                    if (boundary || keptAt(x - 1, y) || keptAt(x + 1, y) || keptAt(x, y - 1) || keptAt(x, y + 1)) kept[at(x, y)] = 1, grew = true;
                }
        }
        for (std::size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == kind && !kept[i]) mask[i] = other;
    }
    return mask;
}

TEST(MaskIslands, RandomMasksAsTheRuleSays)
{
    // Noise of every density makes specks, rings, winding channels and patches joined at one
    // pixel; some with outside pixels scattered in, as around a diamond. Sizes of one row, one
    // column and odd shapes take the edges of the tile.
    const struct {
        int W, H, percentB, percentOutside;
    } cases[] = {{1, 1, 50, 0}, {1, 9, 50, 0}, {9, 1, 50, 0}, {13, 7, 30, 0}, {16, 16, 50, 0},
                 {16, 16, 60, 10}, {31, 17, 45, 5}, {64, 32, 55, 0}, {64, 32, 50, 20}};
    std::mt19937 random(7);
    for (const auto& c : cases)
        for (int round = 0; round < 20; ++round) {
            std::vector<MaskPixel> mask(static_cast<std::size_t>(c.W) * static_cast<std::size_t>(c.H));
            for (MaskPixel& pixel : mask) {
                const int roll = static_cast<int>(random() % 100);
                pixel = roll < c.percentOutside ? MaskPixel::outside : roll < c.percentOutside + c.percentB ? MaskPixel::tileB : MaskPixel::tileA;
            }
            const std::vector<MaskPixel> expected = islandsRemovedByPasses(mask, c.W, c.H);
            removeMaskIslands(mask, c.W, c.H);
            EXPECT_EQ(mask, expected) << c.W << " x " << c.H << ", round " << round;
        }
}

}  // namespace
