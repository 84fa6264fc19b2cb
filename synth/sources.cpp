#include "synth/sources.h"

#include <new>

#include "app/ending.h"
#include "app/job_file.h"
#include "platform/sprites.h"

namespace {

Sources& state()
{
    static Sources loaded;
    return loaded;
}

[[noreturn]] void cannotLoad(const std::string& path)
{
    failWith("can't load '" + path + "'!");
}

Sprite loadOrEnd(const std::string& path)
{
    const Sprite sprite = LoadSpriteImage(path);
    if (!sprite) cannotLoad(path);
    return sprite;
}

// Reads the top-left grid-sized part of the sprite; a smaller image reads as invalid colour.
void copyInto(ColourGrid& grid, Sprite sprite)
{
    BeginPixelAccess(sprite);
    for (int y = 0; y < grid.height; ++y) ReadPixelRow(y, grid.width, &grid.at(0, y));
    EndPixelAccess();
}

}  // namespace

const Sources& sources()
{
    return state();
}

Sprite loadMaskLayer(int layer, int w, int h, const std::string& path)
{
    const Sprite sprite = loadOrEnd(path);
    MaskStack& masks = state().maskStack;
    BeginPixelAccess(sprite);
    for (int y = 0; y <= h; ++y) ReadPixelRow(y, w + 1, &masks.at(layer, 0, y));
    EndPixelAccess();
    return sprite;
}

void loadSources()
{
    const JobSpec& job = jobSpec();
    Sources& s = state();
    s = Sources{};
    s.tileA = loadOrEnd(job.tileAPath);
    s.W = GetSpriteWidth(s.tileA);
    s.H = GetSpriteHeight(s.tileA);
    const int w = s.W - 1, h = s.H - 1;
    try {
        s.gridA.allocate(s.W, s.H);
    } catch (const std::bad_alloc&) {
        cannotLoad(job.tileAPath);
    }
    copyInto(s.gridA, s.tileA);
    s.tileB = loadOrEnd(job.tileBPath);
    try {
        s.gridB.allocate(s.W, s.H);
        s.maskStack.allocate(s.W, s.H);
    } catch (const std::bad_alloc&) {
        cannotLoad(job.tileBPath);
    }
    copyInto(s.gridB, s.tileB);
    s.maskSprite[0] = loadMaskLayer(0, w, h, job.maskPath[0]);
    s.maskSprite[1] = loadMaskLayer(1, w, h, job.maskPath[1]);
    if (job.isometric != 0) s.maskSprite[2] = loadMaskLayer(2, w, h, job.maskPath[2]);
}
