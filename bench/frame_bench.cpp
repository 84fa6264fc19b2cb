// One frame's drawing (panel and sample map, no presentation), against copying the same
// number of bytes with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
