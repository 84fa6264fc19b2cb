// Paints the sample map of a job file as a user would with the mouse (a drag of the top terrain,
// presses of both buttons), writes the frame the preview then shows as a BMP, saves the painted
// map as Ctrl+S does and prints the folder. Usage: paint_map JOB OUT.bmp
#include <cstdio>

#include "app/job_file.h"
#include "export/painted_map.h"
#include "image/bmp_write.h"
#include "preview/frame_loop.h"
#include "preview/map_painting.h"
#include "preview/preview_window.h"
#include "preview/sample_map.h"
#include "synth/loaded_job.h"
#include "tests/support/scripted_desktop.h"

namespace {

// Where the frame shows corner (i, j): a square corner is the pixel two cells share, an isometric
// one a diamond's top point.
FramePoint cornerPoint(const MapGeometry& g, int i, int j)
{
    const FramePixel cell = cellOrigin(g, i, j);
    return g.isometric ? FramePoint{cell.x + g.W / 2.0, double(cell.y)} : FramePoint{cell.x + 0.5, cell.y + 0.5};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: paint_map JOB OUT.bmp\n", stderr);
        return 2;
    }
    const Result<JobSpec> job = readJob(argv[1]);
    Result<DrawingArea> area = openPreview();
    Result<LoadedJob> loaded = job ? loadJob(*job) : Result<LoadedJob>(Failure{job.error});
    if (!area || !loaded) {
        std::fprintf(stderr, "paint_map: %s\n", (!loaded ? loaded.error : area.error).c_str());
        return 1;
    }
    MapPainting painting = startPainting(*loaded);
    const MapGeometry& g = painting.geometry;
    paintAlong(painting, PaintButton::left, cornerPoint(g, 2, 3), cornerPoint(g, 14, 9));
    paintAlong(painting, PaintButton::left, cornerPoint(g, 14, 9), cornerPoint(g, 11, 15));
    paintAt(painting, PaintButton::left, cornerPoint(g, 5, 12));
    paintAt(painting, PaintButton::right, cornerPoint(g, 8, 8));
    paintAlong(painting, PaintButton::right, cornerPoint(g, 9, 1), cornerPoint(g, 3, 6));

    ClearDrawingArea(*area, kClearColour);
    drawPanel(*area, *loaded);
    drawCornerMap(*area, *loaded, painting.map);
    if (!writeFileBytes(argv[2], encodeBmp24(CaptureDrawingArea(*area)))) {
        std::fprintf(stderr, "paint_map: can't write %s\n", argv[2]);
        return 1;
    }
    const Result<std::string> folder = savePaintedMap(*loaded, painting.map);
    if (!folder) {
        std::fprintf(stderr, "paint_map: %s\n", folder.error.c_str());
        return 1;
    }
    std::printf("%s\n", folder->c_str());
    return 0;
}
