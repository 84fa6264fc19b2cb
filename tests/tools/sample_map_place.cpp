// Prints where the preview draws the sample map of a job file: the top-left pixel of cell
// (0, 0)'s sprite in canvas coordinates, then the tile width and height ("X Y W H"). With
// render_frame --canvas, the end-to-end tests crop the map out of the canvas.
// Usage: sample_map_place JOB
#include <cstdio>

#include "app/job_file.h"
#include "preview/sample_map.h"
#include "synth/loaded_job.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: sample_map_place JOB\n", stderr);
        return 2;
    }
    const Result<JobSpec> job = readJob(argv[1]);
    const Result<LoadedJob> loaded = job ? loadJob(*job) : Result<LoadedJob>(Failure{job.error});
    if (!loaded) {
        std::fprintf(stderr, "sample_map_place: %s\n", loaded.error.c_str());
        return 1;
    }
    const MapGeometry g = mapGeometry(*loaded);
    std::printf("%d %d %d %d\n", g.x, g.y, g.W, g.H);
    return 0;
}
