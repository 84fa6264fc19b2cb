/*
 * Keeps sprites as surfaces in one process-wide table and hands out their positions, counted from
 * 1, as handles; 0 means failure. Loading and creating append a surface, and the other calls find
 * it again through spriteSurface, so an unknown handle ends in zero, false or an empty picture.
 * Pixel access puts a raw pointer to one surface's pixels in openPixels, which lasts until the
 * next begin, end or release.
 */
#include "platform/sprites.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/bmp_read.h"
#include "platform/bmp_write.h"
#include "platform/surfaces.h"

namespace {

struct SpriteTable {
    std::vector<std::unique_ptr<Surface>> surfaces;  // handle n is entry n - 1
};

SpriteTable& table()
{
    static SpriteTable state;
    return state;
}

Sprite addSprite(std::unique_ptr<Surface> surface)
{
    // Growing the vector moves the owning pointers, not the surfaces, so openPixels and pointers
    // from spriteSurface stay valid while sprites are added.
    table().surfaces.push_back(std::move(surface));
    return static_cast<Sprite>(table().surfaces.size());
}

// The whole file in memory, or empty when it cannot be read; refuses files that could not
// hold the largest image we accept anyway.
std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    struct stat info {};
    // Asks the open file, not the path, so type and size belong to the file that is read. A
    // folder, which fopen may open, stops here.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const auto limit = 64 + kMaxImagePixels * 4 + 1024 * 4;
    if (info.st_size <= 0 || info.st_size > limit) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    // A file that shrank after its size was taken gives a short read and counts as unreadable.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
    return bytes;
}

}  // namespace

Surface* spriteSurface(Sprite sprite)
{
    const auto& surfaces = table().surfaces;
    // The sign test comes first because the cast would turn a negative handle into a huge index.
    // With two sprites, 1 and 2 pass; 0 and 3 give nullptr.
    if (sprite < 1 || static_cast<std::size_t>(sprite) > surfaces.size()) return nullptr;
    return surfaces[static_cast<std::size_t>(sprite) - 1].get();
}

std::unique_ptr<Surface> createBlankSurface(int width, int height)
{
    // The product is taken in 64 bits: 65536 x 65536 would overflow an int before the limit could
    // refuse it.
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxImagePixels) return nullptr;
    try {
        auto surface = std::make_unique<Surface>();
        surface->width = width;
        surface->height = height;
        surface->pixels.assign(static_cast<std::size_t>(width) * height, 0);
        return surface;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Picture pictureFromSurface(const Surface* surface)
{
    Picture picture;
    if (!surface) return picture;
    picture.width = surface->width;
    picture.height = surface->height;
    picture.pixels.resize(surface->pixels.size());
    std::transform(surface->pixels.begin(), surface->pixels.end(), picture.pixels.begin(), colourFromPixel);
    return picture;
}

bool StartSprites()
{
    return true;
}

Sprite LoadSpriteImage(const std::string& path)
{
    try {
        const std::vector<std::uint8_t> bytes = readWholeFile(path);
        std::optional<DecodedBmp> decoded = decodeBmp(bytes.data(), bytes.size());
        if (!decoded) return 0;
        auto surface = std::make_unique<Surface>();
        surface->width = decoded->width;
        surface->height = decoded->height;
        surface->pixels = std::move(decoded->pixels);
        return addSprite(std::move(surface));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

Sprite CreateSprite(int width, int height)
{
    std::unique_ptr<Surface> surface = createBlankSurface(width, height);
    if (!surface) return 0;
    try {
        return addSprite(std::move(surface));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

bool SpriteExists(Sprite sprite)
{
    return spriteSurface(sprite) != nullptr;
}

int GetSpriteWidth(Sprite sprite)
{
    const Surface* surface = spriteSurface(sprite);
    return surface ? surface->width : 0;
}

int GetSpriteHeight(Sprite sprite)
{
    const Surface* surface = spriteSurface(sprite);
    return surface ? surface->height : 0;
}

void BeginPixelAccess(Sprite sprite)
{
    Surface* surface = spriteSurface(sprite);
    if (!surface) {
        // A bad handle also closes the sprite open before, so later writes cannot land in the
        // wrong one.
        EndPixelAccess();
        return;
    }
    // Writes go straight into the surface, so ending access has nothing to copy back.
    openPixels = {surface->pixels.data(), surface->width, surface->height, surface->width};
}

void EndPixelAccess()
{
    openPixels = {};
}

Picture SpritePicture(Sprite sprite)
{
    return pictureFromSurface(spriteSurface(sprite));
}

bool SaveSpriteBmp(Sprite sprite, const std::string& path)
{
    const Surface* surface = spriteSurface(sprite);
    if (!surface) return false;
    try {
        return writeFileBytes(path, encodeBmp24(surface->width, surface->height, surface->pixels.data()));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void ReleaseSprites()
{
    table().surfaces.clear();
    // Without this, openPixels would still point into freed memory.
    EndPixelAccess();
}
