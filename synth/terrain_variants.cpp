#include "synth/terrain_variants.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "synth/corner_cells.h"
#include "synth/terrain_frames.h"
#include "synth/terrain_levels.h"
#include "synth/transition_set.h"

namespace {

std::size_t at(int n)
{
    return static_cast<std::size_t>(n);
}

// How many items terrain t's tile list has: 1 without a list.
int tileItems(const JobSpec& job, int terrain)
{
    const auto& tiles = job.variants.tiles;
    return at(terrain) < tiles.size() && !tiles[at(terrain)].paths.empty() ? static_cast<int>(tiles[at(terrain)].paths.size()) : 1;
}

const std::optional<GeneratedMasks>& generatedOf(const JobSpec& job, int terrain)
{
    return terrain <= 1 ? job.generatedMasks : job.upperTerrains[at(terrain - 2)].generatedMasks;
}

// Which frame of a strip of `count` frames the set's frame f shows, as an item's suffix.
std::string frameOf(int count, int frame)
{
    return count > 1 ? " frame " + std::to_string(frame % count) : "";
}

// What frame f of variant v reads of terrain t's tile: the file of its list's item (item 0 is
// the job's own) and the frame of its strip.
std::string tileItem(const JobSpec& job, int terrain, int variant, int frame)
{
    const std::string strip = frameOf(tileStrip(job, terrain), frame);
    if (tileItems(job, terrain) > 1) {
        const std::vector<std::string>& paths = job.variants.tiles[at(terrain)].paths;
        return paths[at(variant) % paths.size()] + strip;
    }
    return (terrain == 0 ? job.tileAPath : terrain == 1 ? job.tileBPath : job.upperTerrains[at(terrain - 2)].tilePath) + strip;
}

// What frame f of variant v reads of terrain t's masks, key by key (west, south_west,
// north_west): the seed and frame of generated ones, else each key's file and the frame of its
// strip.
std::vector<std::string> maskItems(const JobSpec& job, int terrain, int variant, int frame)
{
    if (const std::optional<GeneratedMasks>& made = generatedOf(job, terrain))
        return std::vector<std::string>(3, "seed " + std::to_string(variantSeed(made->seed, variant % std::max(made->variants, 1))) +
                                               frameOf(made->animate ? made->frames : 1, frame));
    std::vector<std::string> items(3);
    const std::string strip = frameOf(maskStrip(job, terrain), frame);
    for (std::size_t n = 0; n < 3; ++n) {
        const bool listed = at(terrain) < job.variants.masks.size() && !job.variants.masks[at(terrain)][n].paths.empty();
        const std::vector<std::string>* paths = listed ? &job.variants.masks[at(terrain)][n].paths : nullptr;
        items[n] = (paths ? (*paths)[at(variant) % paths->size()]
                          : (terrain <= 1 ? job.maskPath : job.upperTerrains[at(terrain - 2)].maskPath)[n]) + strip;
    }
    return items;
}

// The terrains whose tiles a cell of variant v shows, bit t for terrain t: those on its corners
// (`corners`, as bits), and each terrain between its lowest and highest that none of them is
// but whose level's masks differ from the level above's. That level's cell has the same
// corners as the one above, so the same hard masks cover exactly what it would show, and then
// it shows nothing; other masks leave it a border between the terrains around it, and so do
// soft borders, which mix it in as the level above's tile A.
unsigned shownTerrains(const JobSpec& job, unsigned corners, int variant, int frame = 0)
{
    const int lo = std::countr_zero(corners), hi = 31 - std::countl_zero(corners);
    unsigned shown = corners;
    for (int t = lo + 1; t < hi; ++t) {
        if (corners & (1u << t)) continue;
        if (job.blend) {
            shown |= 1u << t;
            continue;
        }
        const int own = maskTerrain(job, t), above = maskTerrain(job, t + 1);
        // Generated masks of two terrains are taken to differ: their styles may.
        const bool drawn = !generatedOf(job, own) && !generatedOf(job, above);
        if (own != above && !(drawn && maskItems(job, own, variant, frame) == maskItems(job, above, variant, frame))) shown |= 1u << t;
    }
    return shown;
}

unsigned cornerBits(const CellCorners& c)
{
    return 1u << c.topLeft | 1u << c.topRight | 1u << c.bottomRight | 1u << c.bottomLeft;
}

// Which mask keys two-terrain cell `cell` (synth/corner_cells.h) is made from: a tile's one, a
// diagonal's two single-corner tiles', none for tile A and tile B.
std::array<bool, 3> cellMaskKeys(const JobSpec& job, int cell)
{
    std::array<bool, 3> keys{};
    if (cell < kTileACell) keys[at(tileMaskLayer(job, at(cell)))] = true;
    if (cell >= kFirstDiagonalCell)
        for (const std::size_t part : kDiagonalParts[at(cell - kFirstDiagonalCell)]) keys[at(tileMaskLayer(job, part))] = true;
    return keys;
}

// What variant v reads of the lists that the pixels of a cell with corners `c` come from: the
// tiles of the terrains it shows, and at each level from its lowest corner's terrain to its
// highest's the masks of the keys its two-terrain cell there is made from. Two variants that
// read the same make the same pixels.
std::vector<std::string> cellItems(const JobSpec& job, const CellCorners& c, int variant, int frame)
{
    const unsigned corners = cornerBits(c), shown = shownTerrains(job, corners, variant, frame);
    const int lo = std::countr_zero(corners), hi = 31 - std::countl_zero(corners);
    std::vector<std::string> items;
    for (int t = lo; t <= hi; ++t) items.push_back(shown & (1u << t) ? tileItem(job, t, variant, frame) : "");
    for (int k = lo + 1; k <= hi; ++k) {
        const std::vector<std::string> masks = maskItems(job, maskTerrain(job, k), variant, frame);
        const CellCorners over{c.topLeft >= k, c.topRight >= k, c.bottomRight >= k, c.bottomLeft >= k};
        const std::array<bool, 3> keys = cellMaskKeys(job, atlasCellOfCorners(2, over));
        for (std::size_t n = 0; n < 3; ++n) items.push_back(keys[n] ? masks[n] : std::string{});
    }
    return items;
}

// Terrain t's weight of tile item `item`, its weights divided by their sum.
double tileWeight(const JobSpec& job, int terrain, int item)
{
    const auto& weights = job.variants.weights;
    if (at(terrain) >= weights.size() || weights[at(terrain)].empty()) return 1.0 / tileItems(job, terrain);
    const std::vector<double>& w = weights[at(terrain)];
    double sum = 0;
    for (const double weight : w) sum += weight;
    return sum > 0 ? w[at(item)] / sum : 0.0;
}

// A cell variant's weight: the product of the weights of the files of the terrains it shows.
double shownWeight(const JobSpec& job, unsigned corners, int variant)
{
    const unsigned shown = shownTerrains(job, corners, variant);
    double weight = 1.0;
    for (int t = 0; t < terrainCount(job); ++t)
        if (shown & (1u << t) && tileItems(job, t) > 1) weight *= tileWeight(job, t, variant % tileItems(job, t));
    return weight;
}

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBu;
    return h ^ (h >> 31);
}

}  // namespace

JobSpec variantJob(const JobSpec& job, int variant)
{
    JobSpec one = job;
    one.variants = {.count = 1, .seed = job.variants.seed};
    const auto tileOf = [&](int t) -> std::pair<std::string*, ImageOrigin*> {
        if (t == 0) return {&one.tileAPath, &one.imageOrigins[0]};
        if (t == 1) return {&one.tileBPath, &one.imageOrigins[1]};
        UpperTerrain& upper = one.upperTerrains[at(t - 2)];
        return {&upper.tilePath, &upper.imageOrigins[0]};
    };
    const int terrains = terrainCount(job);
    for (int t = 0; t < terrains && at(t) < job.variants.tiles.size(); ++t) {
        const VariantFiles& files = job.variants.tiles[at(t)];
        if (files.paths.empty()) continue;
        const std::size_t item = at(variant) % files.paths.size();
        const auto [path, origin] = tileOf(t);
        *path = files.paths[item];
        if (item < files.origins.size()) *origin = files.origins[item];
    }
    for (int t = 1; t < terrains; ++t) {
        std::array<std::string, 3>& paths = t == 1 ? one.maskPath : one.upperTerrains[at(t - 2)].maskPath;
        ImageOrigin* origins = t == 1 ? &one.imageOrigins[2] : &one.upperTerrains[at(t - 2)].imageOrigins[1];
        std::optional<GeneratedMasks>& made = t == 1 ? one.generatedMasks : one.upperTerrains[at(t - 2)].generatedMasks;
        if (made) {
            made->seed = variantSeed(made->seed, variant % std::max(made->variants, 1));
            made->variants = 1;
        }
        if (at(t) >= job.variants.masks.size()) continue;
        for (std::size_t n = 0; n < 3; ++n) {
            const VariantFiles& files = job.variants.masks[at(t)][n];
            if (files.paths.empty()) continue;
            const std::size_t item = at(variant) % files.paths.size();
            paths[n] = files.paths[item];
            if (item < files.origins.size()) origins[n] = files.origins[item];
        }
    }
    return one;
}

std::vector<std::string> levelItems(const JobSpec& job, int level, int variant, int frame)
{
    std::vector<std::string> used = {tileItem(job, level - 1, variant, frame), tileItem(job, level, variant, frame)};
    const std::vector<std::string> masks = maskItems(job, maskTerrain(job, level), variant, frame);
    used.insert(used.end(), masks.begin(), masks.end());
    return used;
}

TerrainSet jobSet(const JobSpec& job, int W, int H)
{
    TerrainSet set = cornerSet(terrainCount(job), W, H);
    set.variants = std::max(job.variants.count, 1);
    set.frames = std::max(job.frames.count, 1);
    set.columns *= set.frames;
    if (set.frames > 1) set.frameMs = job.frames.durationsMs;
    if (set.variants == 1 && set.frames == 1) return set;
    set.weights.resize(at(cellCount(set)));
    set.sameAs.resize(at(cellCount(set)));
    for (int key = 0; key < keyCount(set); ++key) {
        const CellCorners c = cornersOfAtlasCell(set.terrains, key);
        // A variant that reads in every frame what an earlier one does adds its weight to that
        // one's: the map editors draw the picture as often as the variants say. A variant that
        // reads the same in every frame does not move: its frame 0 is every frame.
        std::vector<std::vector<std::vector<std::string>>> seen;
        for (int v = 0; v < set.variants; ++v) {
            std::vector<std::vector<std::string>> frames;
            for (int f = 0; f < set.frames; ++f) frames.push_back(cellItems(job, c, v, f));
            const bool moves = std::any_of(frames.begin(), frames.end(), [&](const auto& items) { return items != frames.front(); });
            const auto same = std::find(seen.begin(), seen.end(), frames);
            const int first = same == seen.end() ? v : static_cast<int>(same - seen.begin());
            for (int f = 0; f < set.frames; ++f) set.sameAs[at(cellOfKey(set, {c, v, f}))] = cellOfKey(set, {c, first, moves ? f : 0});
            set.weights[at(cellOfKey(set, {c, first, 0}))] += shownWeight(job, cornerBits(c), v);
            seen.push_back(std::move(frames));
        }
    }
    return set;
}

std::string variantWeightFault(const JobSpec& job)
{
    const int terrains = terrainCount(job), variants = std::max(job.variants.count, 1);
    // Every group of up to four terrains meets in some cell.
    for (unsigned group = 1; group < (1u << terrains); ++group) {
        if (std::popcount(group) > 4) continue;
        bool placed = false;
        for (int v = 0; v < variants && !placed; ++v) placed = shownWeight(job, group, v) > 0;
        if (placed) continue;
        std::string named = std::popcount(group) == 1 ? "terrain " : "terrains ";
        for (int t = 0, n = 0; t < terrains; ++t)
            if (group & (1u << t)) named += (n++ == 0 ? "" : n == std::popcount(group) ? " and " : ", ") + std::to_string(t + 1);
        return "weights: every variant of the cells of " + named + " weighs 0 (variant v takes tile file v mod n of each terrain), so the map editors could place none";
    }
    return {};
}

int mapCell(const TerrainSet& set, const CornerMap& map, int column, int row, std::uint32_t seed)
{
    const CellCorners corners = cellCorners(map, column, row);
    const int base = cellOfKey(set, {corners});
    if (base < 0 || set.variants == 1) return base;
    double total = 0;
    for (int v = 0; v < set.variants; ++v)
        if (const int cell = cellOfKey(set, {corners, v}); isWritten(set, cell)) total += cellWeight(set, cell);
    const std::uint64_t h = mix(mix(mix(seed) ^ static_cast<std::uint32_t>(column)) ^ static_cast<std::uint32_t>(row));
    double pick = static_cast<double>(h >> 11) / 9007199254740992.0 * total;
    int last = base;
    for (int v = 0; v < set.variants; ++v) {
        const int cell = cellOfKey(set, {corners, v});
        if (!isWritten(set, cell) || cellWeight(set, cell) <= 0) continue;
        last = cell;
        if (pick < cellWeight(set, cell)) return cell;
        pick -= cellWeight(set, cell);
    }
    return last;
}
