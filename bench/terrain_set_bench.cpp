// The text of the map editors' terrain sets for 2, 4 and 8 terrains: the Godot TileSet (N^5
// tiles, 32768 for 8) and the Tiled tileset (N^4 cells), each made once in memory.
#include <benchmark/benchmark.h>

#include "export/godot_files.h"
#include "export/tiled_files.h"

namespace {

TiledNames namesOf(int terrains)
{
    TiledNames names{"set", "water", "sand"};
    for (int k = 2; k < terrains; ++k) names.upperTerrains.push_back("terrain " + std::to_string(k + 1));
    return names;
}

void BM_GodotTileSet(benchmark::State& state)
{
    const TiledNames names = namesOf(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = godotTileSet(cornerSet(static_cast<int>(state.range(0)), 64, 64), true, names);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GodotTileSet)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TiledTileset(benchmark::State& state)
{
    const TiledNames names = namesOf(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = tilesetTsx(cornerSet(static_cast<int>(state.range(0)), 64, 64), true, names, ImageFormat::png);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TiledTileset)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
