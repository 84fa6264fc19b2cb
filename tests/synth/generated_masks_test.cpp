// Generated masks: every style, seed and size joins as the straight masks do, for any diamond
// and any square tile A has, filling exactly its shape; the straight style is the starter masks,
// and the bytes are fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "synth/blend.h"
#include "synth/colour_keys.h"
#include "synth/footprint.h"
#include "synth/generated_masks.h"
#include "synth/seam_check.h"
#include "synth/sources.h"
#include "tests/synth/tile_jobs.h"

namespace {

// The generated masks for our own shape of W x H (ownFootprint), hard and as colours.
std::vector<MaskPixel> ownMask(const GeneratedMasks& style, int layer, int W, int H, bool isometric,
                               DiamondRows rows = DiamondRows::whole)
{
    return generatedMask(style, layer, ownFootprint(W, H, isometric, rows), isometric);
}

std::vector<Colour> ownMaskColours(const GeneratedMasks& style, int layer, int W, int H, bool isometric,
                                   DiamondRows rows = DiamondRows::whole)
{
    return generatedMaskColours(style, layer, ownFootprint(W, H, isometric, rows), isometric);
}

using Inside = std::function<bool(int x, int y)>;

// A diamond as game art cuts them, centred on a column: W x H (W = 2H, H even), rows 1, 5, 9 ...
// pixels wide from the top (one pixel at x = W / 2) and 3, 7 ... from the bottom, columns 1 to
// W - 1 of W; its two ends differ.
Inside onAColumn(int W, int H)
{
    return [W, H](int x, int y) { return std::abs(x - W / 2) <= (y < H / 2 ? 2 * y : 2 * (H - 1 - y) + 1); };
}

// Our own diamond of W x H, centred between two columns and touching all four sides.
Inside betweenTwoColumns(int W, int H)
{
    return [W, H](int x, int y) {
        return std::llabs(std::int64_t{2 * x + 1 - W} * H) + std::llabs(std::int64_t{2 * y + 1 - H} * W) < std::int64_t{W} * H;
    };
}

Footprint footprintOfShape(int W, int H, const Inside& inside)
{
    ThereMap there(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) there[static_cast<std::size_t>(y * W + x)] = inside(x, y);
    return footprintOf(there, W, H);
}

// Tiles A and B of W x H, black (nothing there) outside the shape, and the job that generates
// its masks from them, with textures in place.
struct ShapedJob {
    JobSpec job;
    SharedImages images;
};

ShapedJob shapedJob(int W, int H, bool isometric, const Inside& inside, const GeneratedMasks& masks)
{
    JobSpec job;
    job.tileAPath = "a.bmp";
    job.tileBPath = "b.bmp";
    job.isometric = isometric ? 1 : 0;
    job.textures = Textures::inPlace;
    job.blend = masks.soft > 0;
    job.generatedMasks = masks;
    return {job, fixtures::imagesOf({{"a.bmp", fixtures::makePicture(W, H, [&](int x, int y) { return inside(x, y) ? rgb(200, 1 + x % 50, y % 7) : 0; })},
                                     {"b.bmp", fixtures::makePicture(W, H, [&](int x, int y) { return inside(x, y) ? rgb(y % 9, 100 - x % 40, 200) : 0; })}})};
}

// Sources holding only what the seam check reads: the tile size, the job's generated masks, as
// the sources make them, and tile A's shape, the masks' own (a diamond's tile cut out to it).
Sources generatedSources(const JobSpec& job, int W, int H)
{
    Sources s;
    s.W = W;
    s.H = H;
    const DiamondRows rows = job.rowShift != 0 ? DiamondRows::lastEmpty : DiamondRows::whole;
    for (int layer = 0; layer < MaskStack::kLayers; ++layer) {
        ColourGrid& grid = s.maskStack.layers[static_cast<std::size_t>(layer)];
        const std::vector<Colour> mask = ownMaskColours(*job.generatedMasks, layer, W, H, job.isometric != 0, rows);
        grid.allocate(W, H);
        std::copy(mask.begin(), mask.end(), grid.cells.begin());
        if (layer == 0) {
            s.thereA.resize(mask.size());
            for (std::size_t i = 0; i < mask.size(); ++i) s.thereA[i] = mask[i] != 0;
        }
    }
    return s;
}

int worstSeam(const JobSpec& job, const Sources& s)
{
    int worst = 0;
    for (const Seam& seam : checkSeams(job, s)) worst = std::max(worst, seam.mismatches);
    return worst;
}

TEST(GeneratedMasks, EveryStyleSeedAndSizeJoins)
{
    const struct {
        int W, H;
        bool isometric, rowShift;
    } sizes[] = {{8, 8, false, false},   {16, 16, false, false}, {64, 64, false, false}, {512, 512, false, false},
                 {16, 8, true, true},    {64, 32, true, true},   {512, 256, true, true}, {16, 8, true, false},
                 {64, 32, true, false},  {512, 256, true, false}};
    const MaskStyle styles[] = {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged};
    for (const auto& size : sizes)
        for (const MaskStyle style : styles)
            for (const std::int64_t seed : {std::int64_t{1}, std::int64_t{7}, std::int64_t{4294967295}})
                for (const int roughness : {0, 500, 1000})
                    for (const int soft : {0, 3, 64}) {
                        // The biggest tiles once a style and width, at their roughest.
                        if (size.W == 512 && (seed != 7 || roughness != 1000)) continue;
                        JobSpec job;
                        job.isometric = size.isometric ? 1 : 0;
                        job.rowShift = size.rowShift ? 1 : 0;
                        job.blend = soft > 0;
                        job.generatedMasks = GeneratedMasks{.style = style, .seed = seed, .roughness = roughness, .soft = soft};
                        const std::string shown = std::to_string(size.W) + " x " + std::to_string(size.H) +
                                                  (size.rowShift ? " shifted" : "") + " style " + std::to_string(static_cast<int>(style)) +
                                                  " seed " + std::to_string(seed) + " roughness " + std::to_string(roughness) +
                                                  " soft " + std::to_string(soft);
                        // A diamond of the whole height has an odd number of pixels along each
                        // side, whose middle one tiles 8 to 11 (masks 1 and 2 with the tiles
                        // exchanged) take from the other tile: one mismatch, as the starter
                        // masks have.
                        const int most = size.isometric && !size.rowShift ? 1 : 0;
                        EXPECT_LE(worstSeam(job, generatedSources(job, size.W, size.H)), most) << shown;
                    }
}

// Any diamond tile A has, drawn in code: the masks of every style fill exactly its footprint,
// and the set built from them joins along its sides. The sides of these have an even number of
// pixels, so they join exactly, but for the diamond of odd sides, whose middle pixel tiles 8 to
// 11 take from the other tile. Before, masks were our own diamond of the tile's size whatever
// tile A held: the one on a column lost a column of pixels, and the odd sizes stepped by two
// pixels where tiles meet.
TEST(GeneratedMasks, AnyDiamondIsFilledAndJoins)
{
    const struct {
        const char* name;
        int W, H;
        Inside inside;
        int most;  // mismatches along a side
    } shapes[] = {
        {"96 x 48 on a column", 96, 48, onAColumn(96, 48), 0},
        {"96 x 48 on a column, upside down", 96, 48, [](int x, int y) { return onAColumn(96, 48)(x, 47 - y); }, 0},
        {"16 x 8 on a column", 16, 8, onAColumn(16, 8), 0},
        {"64 x 31 between two columns", 64, 31, betweenTwoColumns(64, 31), 0},
        {"18 x 8 between two columns", 18, 8, betweenTwoColumns(18, 8), 0},
        {"30 x 15 on a column and a row", 30, 15, [](int x, int y) { return std::abs(x - 15) + 2 * std::abs(y - 7) < 15; }, 1},
    };
    for (const auto& shape : shapes) {
        const Footprint f = footprintOfShape(shape.W, shape.H, shape.inside);
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (const std::int64_t seed : {std::int64_t{1}, std::int64_t{7}})
                for (const int soft : {0, 3}) {
                    const GeneratedMasks g{.style = style, .seed = seed, .roughness = 1000, .soft = soft};
                    const std::string shown = std::string(shape.name) + " style " + std::to_string(static_cast<int>(style)) + " seed " +
                                              std::to_string(seed) + " soft " + std::to_string(soft);
                    const auto [job, images] = shapedJob(shape.W, shape.H, true, shape.inside, g);
                    const Result<Sources> s = loadSources(job, 1, SourceImages::kept, images);
                    ASSERT_TRUE(s) << shown << ": " << s.error;
                    int misfits = 0;
                    for (int layer = 0; layer < 3; ++layer)
                        for (int y = 0; y < shape.H; ++y)
                            for (int x = 0; x < shape.W; ++x) misfits += (s->maskStack.at(layer, x, y) != 0) != f.covers(x, y);
                    EXPECT_EQ(misfits, 0) << shown;
                    int worst = 0;
                    for (const Seam& seam : checkSeams(job, *s)) worst = std::max(worst, seam.mismatches);
                    EXPECT_LE(worst, shape.most) << shown;
                }
    }
}

// Square tiles of any size: the masks turn about the tile's centre, and an odd size's edges have
// a middle pixel that tiles 8 to 11 take from the other tile, the one mismatch no masks avoid;
// an even size joins exactly. Pixels where tile A has nothing stay outside the masks.
TEST(GeneratedMasks, SquaresOfAnySizeJoin)
{
    const struct {
        const char* name;
        int S;
        Inside inside;
        int most;
    } shapes[] = {
        {"7 x 7", 7, [](int, int) { return true; }, 1},
        {"63 x 63", 63, [](int, int) { return true; }, 1},
        {"8 x 8", 8, [](int, int) { return true; }, 0},
        {"33 x 33 with its corners cut", 33, [](int x, int y) { return std::min(x, 32 - x) + std::min(y, 32 - y) >= 4; }, 1},
    };
    for (const auto& shape : shapes) {
        const Footprint f = footprintOfShape(shape.S, shape.S, shape.inside);
        for (const Textures textures : {Textures::inPlace, Textures::turned})
            for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
                for (const std::int64_t seed : {std::int64_t{1}, std::int64_t{99}})
                    for (const int soft : {0, 4}) {
                        const GeneratedMasks g{.style = style, .seed = seed, .roughness = 1000, .soft = soft};
                        const std::string shown = std::string(shape.name) + (textures == Textures::inPlace ? " in place" : " turned") +
                                                  " style " + std::to_string(static_cast<int>(style)) + " seed " + std::to_string(seed) +
                                                  " soft " + std::to_string(soft);
                        auto [job, images] = shapedJob(shape.S, shape.S, false, shape.inside, g);
                        job.textures = textures;
                        const Result<Sources> s = loadSources(job, 1, SourceImages::kept, images);
                        ASSERT_TRUE(s) << shown << ": " << s.error;
                        int misfits = 0;
                        for (int layer = 0; layer < 2; ++layer)
                            for (int y = 0; y < shape.S; ++y)
                                for (int x = 0; x < shape.S; ++x) misfits += (s->maskStack.at(layer, x, y) != 0) != f.covers(x, y);
                        EXPECT_EQ(misfits, 0) << shown;
                        int worst = 0;
                        for (const Seam& seam : checkSeams(job, *s)) worst = std::max(worst, seam.mismatches);
                        EXPECT_LE(worst, shape.most) << shown;
                    }
    }
}

// The straight style is the starter masks, for our own shapes and any other; a rough one strays
// from them inside the tile.
TEST(GeneratedMasks, StraightIsTheStarterMasksAndRoughStrays)
{
    for (const bool isometric : {false, true})
        for (const DiamondRows rows : {DiamondRows::whole, DiamondRows::lastEmpty})
            for (int layer = 0; layer < (isometric ? 3 : 2); ++layer) {
                const int W = isometric ? 64 : 32, H = 32;
                const std::vector<MaskPixel> starter = starterMask(layer, ownFootprint(W, H, isometric, rows), isometric);
                EXPECT_EQ(ownMask({.style = MaskStyle::straight, .roughness = 1000}, layer, W, H, isometric, rows), starter);
                for (const MaskStyle style : {MaskStyle::wavy, MaskStyle::ragged})
                    EXPECT_NE(ownMask({.style = style, .roughness = 1000}, layer, W, H, isometric, rows), starter)
                        << isometric << " " << layer;
            }
    const struct {
        const char* name;
        int W, H;
        bool isometric;
        Inside inside;
    } shapes[] = {
        {"96 x 48 on a column", 96, 48, true, onAColumn(96, 48)},
        {"18 x 8 between two columns", 18, 8, true, betweenTwoColumns(18, 8)},
        {"63 x 63 with a corner cut", 63, 63, false, [](int x, int y) { return x + y > 5; }},
    };
    for (const auto& shape : shapes) {
        const Footprint f = footprintOfShape(shape.W, shape.H, shape.inside);
        for (int layer = 0; layer < (shape.isometric ? 3 : 2); ++layer)
            EXPECT_EQ(generatedMask({.style = MaskStyle::straight, .roughness = 1000}, layer, f, shape.isometric),
                      starterMask(layer, f, shape.isometric))
                << shape.name << " layer " << layer;
    }
}

// The border crosses each mixed edge where `crossing` says. Tiles 8 to 11 are masks 1 and 2 with
// the tiles exchanged, whose crossings then lie at the other fraction from their B corner: only
// the middle joins, and the check says so.
TEST(GeneratedMasks, ACrossingOffTheMiddleIsReported)
{
    JobSpec job;
    job.generatedMasks = GeneratedMasks{.style = MaskStyle::wavy, .crossing = 300};
    const Sources s = generatedSources(job, 20, 20);
    const std::vector<MaskPixel> west = ownMask(*job.generatedMasks, 0, 20, 20, false);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(west[static_cast<std::size_t>(x)], x < 6 ? MaskPixel::tileB : MaskPixel::tileA) << x;
    EXPECT_EQ(seamWarning(job, s), "tiles do not join: mask 0 meets the south edge 8 pixels west of where mask 1 does (tiles 00 and 09)");
}

// The same bytes on every build and platform: a digest of masks of every style and shape.
TEST(GeneratedMasks, TheBytesAreFixed)
{
    std::uint64_t digest = 14695981039346656037ull;
    for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
        for (const bool isometric : {false, true})
            for (int layer = 0; layer < 3; ++layer)
                for (const MaskPixel p : ownMask({.style = style, .seed = 12345, .roughness = 700, .crossing = 450}, layer,
                                                 isometric ? 96 : 48, 48, isometric, DiamondRows::lastEmpty))
                    digest = (digest ^ static_cast<std::uint64_t>(p)) * 1099511628211ull;
    EXPECT_EQ(digest, 4744736816429948816ull);
}

// Digests of hard masks of odd, long and coprime sizes of both shapes, every style, three
// crossings: fixed bytes, whichever way a row is worked out (tables, or per pixel where a
// diamond's table would be longer than its pixels). The 18 x 8 diamond's sides step unevenly:
// its straight borders are set beside them where its tiles meet.
TEST(GeneratedMasks, TheBytesAreFixedForEveryShape)
{
    const struct {
        int W, H;
        bool isometric;
        DiamondRows rows;
        std::uint64_t digest;
    } shapes[] = {
        {7, 7, false, DiamondRows::whole, 6161634792952859640ull},
        {8, 8, false, DiamondRows::whole, 2526715051485695661ull},
        {33, 33, false, DiamondRows::whole, 13777846445197920451ull},
        {12, 20, false, DiamondRows::whole, 1521805151034694389ull},
        {20, 12, false, DiamondRows::whole, 11906173046459496084ull},
        {16, 8, true, DiamondRows::whole, 15938131233095425241ull},
        {16, 8, true, DiamondRows::lastEmpty, 16919373586824094322ull},
        {18, 8, true, DiamondRows::whole, 1956613857916638321ull},
        {17, 8, true, DiamondRows::lastEmpty, 6716737401759452249ull},
        {30, 16, true, DiamondRows::lastEmpty, 18043026282524146247ull},
        {64, 32, true, DiamondRows::whole, 15569728171274390378ull},
        {96, 40, true, DiamondRows::lastEmpty, 17526700972991647133ull},
    };
    for (const auto& shape : shapes) {
        std::uint64_t digest = 14695981039346656037ull;
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (const int crossing : {300, 500, 650})
                for (int layer = 0; layer < 3; ++layer)
                    for (const MaskPixel p : ownMask({.style = style, .seed = 99, .roughness = 900, .crossing = crossing}, layer,
                                                     shape.W, shape.H, shape.isometric, shape.rows))
                        digest = (digest ^ static_cast<std::uint64_t>(p)) * 1099511628211ull;
        EXPECT_EQ(digest, shape.digest) << shape.W << " x " << shape.H << (shape.isometric ? " isometric" : " square");
    }
}

// Diamonds of a footprint of their own, on a column, both ways up: the same bytes everywhere, hard
// and soft, the crossing at the middle (where the borders are set beside the sides) and off it.
TEST(GeneratedMasks, TheBytesAreFixedForAnyDiamond)
{
    const struct {
        Inside inside;
        std::uint64_t digest;
    } shapes[] = {
        {onAColumn(96, 48), 13016507775870749495ull},
        {[](int x, int y) { return onAColumn(96, 48)(x, 47 - y); }, 4222081460214858419ull},
    };
    for (const auto& shape : shapes) {
        const Footprint f = footprintOfShape(96, 48, shape.inside);
        std::uint64_t digest = 14695981039346656037ull;
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (const int crossing : {400, 500})
                for (const int soft : {0, 5})
                    for (int layer = 0; layer < 3; ++layer)
                        for (const Colour c : generatedMaskColours({.style = style, .seed = 77, .roughness = 800, .crossing = crossing, .soft = soft},
                                                                   layer, f, true))
                            digest = (digest ^ c) * 1099511628211ull;
        EXPECT_EQ(digest, shape.digest);
    }
}

// A soft mask against its hard one: mixed colours only, the larger share on the hard mask's side
// everywhere, and a mixed pixel only within the width of the hard border. The mixed pixels.
int expectMixesBesideTheHardBorder(const std::vector<MaskPixel>& hard, const std::vector<Colour>& mixed, int W, int H, int soft,
                                   const std::string& shown)
{
    const auto hardAt = [&](int x, int y) { return hard[static_cast<std::size_t>(y * W + x)]; };
    int mixes = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Colour m = mixed[static_cast<std::size_t>(y * W + x)];
            const MaskPixel h = hardAt(x, y);
            if (h == MaskPixel::outside) {
                EXPECT_EQ(m, Colour{0}) << shown << " at " << x << ", " << y;
                if (m != 0) return mixes;
                continue;
            }
            EXPECT_TRUE(isBlendColour(m)) << shown << " at " << x << ", " << y;
            const bool greenLarger = (m >> 8 & 0xFF) > (m & 0xFF);
            EXPECT_EQ(greenLarger, h == MaskPixel::tileB) << shown << " at " << x << ", " << y;
            if (!isBlendColour(m) || greenLarger != (h == MaskPixel::tileB)) return mixes;
            if (m == redKey || m == greenKey) continue;
            ++mixes;
            // The hard border lies within the width of a mixed pixel.
            bool near = false;
            for (int dy = -soft - 1; dy <= soft + 1 && !near; ++dy)
                for (int dx = -soft - 1; dx <= soft + 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                    const MaskPixel other = hardAt(nx, ny);
                    near = other != MaskPixel::outside && other != h;
                }
            EXPECT_TRUE(near) << shown << " at " << x << ", " << y;
            if (!near) return mixes;
        }
    return mixes;
}

// A soft border: mixed colours only, the larger share on the hard mask's side everywhere, pure
// colours beyond the width's reach, and some mixing wherever there is a width to mix in.
TEST(GeneratedMasks, ASoftBorderMixesBesideTheHardOne)
{
    const struct {
        int W, H;
        bool isometric;
    } shapes[] = {{33, 33, false}, {64, 64, false}, {30, 16, true}, {64, 32, true}, {17, 8, true}};
    for (const auto& shape : shapes)
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (const int soft : {1, 4, 9, 64})
                for (int layer = 0; layer < (shape.isometric ? 3 : 2); ++layer) {
                    const GeneratedMasks g{.style = style, .seed = 5, .roughness = 800, .crossing = 400, .soft = soft};
                    const std::vector<MaskPixel> hard = ownMask(g, layer, shape.W, shape.H, shape.isometric);
                    const std::vector<Colour> mixed = ownMaskColours(g, layer, shape.W, shape.H, shape.isometric);
                    const std::string shown = std::to_string(shape.W) + " x " + std::to_string(shape.H) + " style " +
                                              std::to_string(static_cast<int>(style)) + " soft " + std::to_string(soft) +
                                              " layer " + std::to_string(layer);
                    const int mixes = expectMixesBesideTheHardBorder(hard, mixed, shape.W, shape.H, soft, shown);
                    if (soft >= 4) {
                        EXPECT_GT(mixes, 0) << shown;
                    }
                }
}

// Along every edge of the tile a soft mask of any style is the straight one's, shares and all,
// so that neighbouring tiles join in their mixes too (the larger share alone is what the seam
// check sees).
TEST(GeneratedMasks, ASoftMaskHasTheStraightOnesEdges)
{
    const struct {
        int W, H;
        bool isometric;
    } shapes[] = {{32, 32, false}, {33, 33, false}, {64, 32, true}, {30, 16, true}};
    for (const auto& shape : shapes)
        for (const MaskStyle style : {MaskStyle::wavy, MaskStyle::ragged})
            for (const int soft : {4, 12, 64})
                for (const int crossing : {300, 500})
                    for (int layer = 0; layer < (shape.isometric ? 3 : 2); ++layer) {
                        const GeneratedMasks g{.style = style, .seed = 11, .roughness = 1000, .crossing = crossing, .soft = soft};
                        GeneratedMasks straight = g;
                        straight.style = MaskStyle::straight;
                        const std::vector<Colour> mask = ownMaskColours(g, layer, shape.W, shape.H, shape.isometric);
                        const std::vector<Colour> edges = ownMaskColours(straight, layer, shape.W, shape.H, shape.isometric);
                        const auto inside = [&](int x, int y) {
                            return x >= 0 && y >= 0 && x < shape.W && y < shape.H && edges[static_cast<std::size_t>(y * shape.W + x)] != 0;
                        };
                        for (int y = 0; y < shape.H; ++y)
                            for (int x = 0; x < shape.W; ++x) {
                                const bool edge = inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1));
                                if (!edge) continue;
                                const std::size_t i = static_cast<std::size_t>(y * shape.W + x);
                                ASSERT_EQ(mask[i], edges[i]) << shape.W << " x " << shape.H << " style " << static_cast<int>(style) << " soft "
                                                             << soft << " crossing " << crossing << " layer " << layer << " at " << x << ", " << y;
                            }
                    }
}

// A straight border between pixel columns, 4 wide: the shares fall evenly across it and mirror
// about it (tile B's side west of the middle of 12 columns).
TEST(GeneratedMasks, AStraightSoftBorderIsSymmetric)
{
    const std::vector<Colour> mask = ownMaskColours({.soft = 4}, 0, 12, 12, false);
    const int greens[12] = {255, 255, 255, 255, 223, 159, 96, 32, 0, 0, 0, 0};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(mask[static_cast<std::size_t>(y * 12 + x)], rgb(255 - greens[x], greens[x], 0)) << x << ", " << y;
}

// Soft masks are the same bytes everywhere too.
TEST(GeneratedMasks, TheSoftBytesAreFixed)
{
    std::uint64_t digest = 14695981039346656037ull;
    for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
        for (const bool isometric : {false, true})
            for (int layer = 0; layer < 3; ++layer)
                for (const Colour c : ownMaskColours({.style = style, .seed = 12345, .roughness = 700, .crossing = 450, .soft = 6},
                                                     layer, isometric ? 96 : 48, 48, isometric, DiamondRows::lastEmpty))
                    digest = (digest ^ c) * 1099511628211ull;
    EXPECT_EQ(digest, 4588500587179715556ull);
}

}  // namespace

namespace {

// Animated borders, tried on squares of an odd and an even size, our own diamonds, and a
// diamond centred on a column as game art cuts it, both ways up, through the footprint code.
struct AnimatedShape {
    std::string name;
    Footprint shape;
    bool isometric;
    bool roomy;  // room enough for every frame's border to move by a pixel somewhere
};

std::vector<AnimatedShape> animatedShapes()
{
    return {
        {"17 x 17", ownFootprint(17, 17, false), false, false},
        {"24 x 20", ownFootprint(24, 20, false), false, false},
        {"30 x 16 diamond, last row empty", ownFootprint(30, 16, true, DiamondRows::lastEmpty), true, false},
        {"64 x 32 diamond", ownFootprint(64, 32, true), true, true},
        {"96 x 48 on a column", footprintOfShape(96, 48, onAColumn(96, 48)), true, true},
        {"96 x 48 on a column, upside down", footprintOfShape(96, 48, [](int x, int y) { return onAColumn(96, 48)(x, 47 - y); }), true,
         true},
    };
}

GeneratedMasks animatedMasks(MaskStyle style, int roughness, int soft, int frames, int frame)
{
    return {.style = style, .seed = 7, .roughness = roughness, .soft = soft, .animate = true, .frames = frames, .frame = frame};
}

std::string styleName(MaskStyle style)
{
    return style == MaskStyle::straight ? "straight" : style == MaskStyle::wavy ? "wavy" : "ragged";
}

int pixelsThatDiffer(const std::vector<Colour>& a, const std::vector<Colour>& b)
{
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ;
}

// In every frame the border crosses every edge of the shape at the still border's pixels, shares
// and all, so that frame f of a cell joins frame f of each neighbour as the still cells join;
// frame 0 is the still mask and so is frame `frames` (and any frame is taken round the loop).
// Inside, every other frame moves where the tile has room; in a small one, where the soft width
// and the margins leave a pixel or two, a frame's move may round away, but the loop moves; with
// roughness 0 nothing does.
TEST(GeneratedMasks, AnAnimatedBorderKeepsEveryEdgeInEveryFrame)
{
    const int frames = 6;
    for (const AnimatedShape& s : animatedShapes()) {
        const EdgePixels edges = edgePixels(s.shape, s.isometric);
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (const int roughness : {0, 600, 1000})
                for (const int soft : {0, 4})
                    for (int layer = 0; layer < (s.isometric ? 3 : 2); ++layer) {
                        const std::string shown = s.name + " " + styleName(style) + " roughness " + std::to_string(roughness) +
                                                  " soft " + std::to_string(soft) + " layer " + std::to_string(layer);
                        GeneratedMasks still = animatedMasks(style, roughness, soft, frames, 0);
                        still.animate = false;
                        const std::vector<Colour> stillColours = generatedMaskColours(still, layer, s.shape, s.isometric);
                        const std::vector<MaskPixel> stillHard = generatedMask(still, layer, s.shape, s.isometric);
                        int moved = 0;
                        for (int frame = -1; frame <= frames; ++frame) {
                            const GeneratedMasks g = animatedMasks(style, roughness, soft, frames, frame);
                            const std::vector<Colour> colours = generatedMaskColours(g, layer, s.shape, s.isometric);
                            const std::vector<MaskPixel> hard = generatedMask(g, layer, s.shape, s.isometric);
                            const std::string at = shown + " frame " + std::to_string(frame);
                            int edgeMisses = 0;
                            for (const std::vector<EdgePoint>& edge : edges)
                                for (const EdgePoint p : edge) {
                                    const std::size_t i = static_cast<std::size_t>(p.y) * static_cast<std::size_t>(s.shape.W) +
                                                          static_cast<std::size_t>(p.x);
                                    edgeMisses += colours[i] != stillColours[i] || hard[i] != stillHard[i];
                                }
                            EXPECT_EQ(edgeMisses, 0) << at;
                            if (frame == -1) {
                                EXPECT_EQ(pixelsThatDiffer(colours, generatedMaskColours(animatedMasks(style, roughness, soft, frames, frames - 1),
                                                                                         layer, s.shape, s.isometric)),
                                          0)
                                    << at;
                            } else if (frame % frames == 0 || roughness == 0) {
                                EXPECT_EQ(pixelsThatDiffer(colours, stillColours), 0) << at;
                                EXPECT_TRUE(hard == stillHard) << at;
                            } else {
                                moved += hard != stillHard;
                            }
                        }
                        if (roughness > 0 && (s.roomy || roughness == 1000) && soft == 0) {
                            EXPECT_GT(moved, 0) << shown;
                        }
                        if (roughness > 0 && s.roomy) {
                            EXPECT_EQ(moved, frames - 1) << shown;
                        }
                    }
    }
}

// The loop is smooth: a border moves a little from each frame to the next, the last to the
// first included, against the most any two frames of the loop differ; twice the frames, steps
// no larger, and where the tile has room clearly smaller (but for ragged borders, whose fine
// teeth turn pixels over at the least move).
TEST(GeneratedMasks, AnAnimatedBorderMovesLittleFromFrameToFrame)
{
    for (const AnimatedShape& s : animatedShapes())
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (int layer = 0; layer < (s.isometric ? 3 : 2); ++layer) {
                const std::string shown = s.name + " " + styleName(style) + " layer " + std::to_string(layer);
                int largestStep[2] = {0, 0}, swing = 0;
                for (const int frames : {8, 16}) {
                    std::vector<std::vector<Colour>> loop;
                    for (int frame = 0; frame < frames; ++frame)
                        loop.push_back(generatedMaskColours(animatedMasks(style, 1000, 0, frames, frame), layer, s.shape, s.isometric));
                    const auto frameAt = [&](int frame) -> const std::vector<Colour>& {
                        return loop[static_cast<std::size_t>(frame % frames)];
                    };
                    for (int frame = 0; frame < frames; ++frame) {
                        int& step = largestStep[frames / 16];
                        step = std::max(step, pixelsThatDiffer(frameAt(frame), frameAt(frame + 1)));
                        if (frames == 16)
                            for (int other = 0; other < frame; ++other)
                                swing = std::max(swing, pixelsThatDiffer(frameAt(other), frameAt(frame)));
                    }
                }
                EXPECT_GT(swing, 0) << shown;
                EXPECT_LE(largestStep[1], swing / 2 + 2) << shown << ": swing " << swing;
                EXPECT_LE(largestStep[1], largestStep[0]) << shown;
                if (s.roomy && style != MaskStyle::ragged) {
                    EXPECT_LE(largestStep[1], largestStep[0] * 3 / 4) << shown;
                }
            }
}

// A soft animated border keeps the width rule in every frame: mixes only beside that frame's
// hard border, each on its side, and some mixing in every frame.
TEST(GeneratedMasks, AnAnimatedSoftBorderMixesBesideItsHardOneInEveryFrame)
{
    const int frames = 5;
    for (const AnimatedShape& s : animatedShapes())
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (const int soft : {1, 4, 9})
                for (int layer = 0; layer < (s.isometric ? 3 : 2); ++layer)
                    for (int frame = 1; frame < frames; ++frame) {
                        const GeneratedMasks g = animatedMasks(style, 1000, soft, frames, frame);
                        const std::string shown = s.name + " " + styleName(style) + " soft " + std::to_string(soft) + " layer " +
                                                  std::to_string(layer) + " frame " + std::to_string(frame);
                        const int mixes = expectMixesBesideTheHardBorder(generatedMask(g, layer, s.shape, s.isometric),
                                                                         generatedMaskColours(g, layer, s.shape, s.isometric), s.shape.W,
                                                                         s.shape.H, soft, shown);
                        if (soft >= 4) {
                            EXPECT_GT(mixes, 0) << shown;
                        }
                    }
}

// Every frame's set of our own shapes joins as the still one does, read by the seam check across
// every pair of neighbouring cells: the same frame of two cells joins.
TEST(GeneratedMasks, EveryFrameOfAnAnimatedSetJoins)
{
    const struct {
        int W, H;
        bool isometric, rowShift;
    } sizes[] = {{17, 17, false, false}, {24, 24, false, false}, {30, 16, true, true}, {64, 32, true, false}};
    const int frames = 4;
    for (const auto& size : sizes)
        for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
            for (const int soft : {0, 3}) {
                JobSpec job;
                job.isometric = size.isometric ? 1 : 0;
                job.rowShift = size.rowShift ? 1 : 0;
                job.blend = soft > 0;
                job.generatedMasks = animatedMasks(style, 1000, soft, frames, 0);
                job.generatedMasks->animate = false;
                const int still = worstSeam(job, generatedSources(job, size.W, size.H));
                // At most the one mismatch an odd side's middle pixel makes.
                EXPECT_LE(still, 1) << size.W << " x " << size.H;
                for (int frame = 1; frame < frames; ++frame) {
                    job.generatedMasks = animatedMasks(style, 1000, soft, frames, frame);
                    EXPECT_EQ(worstSeam(job, generatedSources(job, size.W, size.H)), still)
                        << size.W << " x " << size.H << " " << styleName(style) << " soft " << soft << " frame " << frame;
                }
            }
}

// Animated masks are the same bytes everywhere: a digest of every frame of a loop of each style,
// hard and soft, square and isometric.
TEST(GeneratedMasks, TheAnimatedBytesAreFixed)
{
    std::uint64_t digest = 14695981039346656037ull;
    for (const MaskStyle style : {MaskStyle::straight, MaskStyle::wavy, MaskStyle::ragged})
        for (const bool isometric : {false, true})
            for (const int soft : {0, 5})
                for (int frame = 0; frame < 6; ++frame)
                    for (int layer = 0; layer < 3; ++layer)
                        for (const Colour c : ownMaskColours({.style = style, .seed = 12345, .roughness = 700, .crossing = 450, .soft = soft,
                                                              .animate = true, .frames = 6, .frame = frame},
                                                             layer, isometric ? 96 : 48, 48, isometric, DiamondRows::lastEmpty))
                            digest = (digest ^ c) * 1099511628211ull;
    EXPECT_EQ(digest, 17160957731688012645ull);
}

}  // namespace
