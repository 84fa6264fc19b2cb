#include "preview/variant_seed.h"

std::uint32_t rolledVariantSeed(std::uint32_t seed)
{
    // A linear congruential step modulo 100000 = 2^5 * 5^5 with a - 1 divisible by 2, 4 and 5
    // and c prime to both: it visits every residue once a period (Hull and Dobell).
    constexpr std::uint64_t a = 21001, c = 13579;
    return static_cast<std::uint32_t>((a * seed + c) % kRolledSeeds);
}

std::uint32_t reloadedVariantSeed(std::uint32_t shownSeed, std::uint32_t fileSeedBefore, std::uint32_t fileSeedNow)
{
    return fileSeedNow == fileSeedBefore ? shownSeed : fileSeedNow;
}

std::string variantSeedMessage(const LoadedJob& shown, std::uint32_t fileSeed)
{
    const std::uint32_t seed = shown.job.variants.seed;
    if (shown.set.variants <= 1 || seed == fileSeed) return {};
    return "variant_seed = " + std::to_string(seed) + ": write it into the job to keep this map";
}
