#include "platform/sprites.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/bmp_check.h"
#include "platform/bmp_write.h"
#include "platform/surfaces.h"

namespace {

struct SpriteTable {
    std::vector<SDL_Surface*> surfaces;  // handle n is entry n - 1; freed entries are nullptr
};

SpriteTable& table()
{
    static SpriteTable state;
    return state;
}

Sprite addSprite(SDL_Surface* surface)
{
    SDL_SetColorKey(surface, SDL_TRUE, 0);
    table().surfaces.push_back(surface);
    return static_cast<Sprite>(table().surfaces.size());
}

// The whole file in memory, or empty when it cannot be read; refuses files that could not
// hold the largest image we accept anyway.
std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const auto limit = 64 + kMaxImagePixels * 4 + 1024 * 4;
    if (info.st_size <= 0 || info.st_size > limit) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
    return bytes;
}

}  // namespace

SDL_Surface* spriteSurface(Sprite sprite)
{
    const auto& surfaces = table().surfaces;
    if (sprite < 1 || static_cast<std::size_t>(sprite) > surfaces.size()) return nullptr;
    return surfaces[static_cast<std::size_t>(sprite) - 1];
}

SDL_Surface* createBlankSurface(int width, int height)
{
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxImagePixels) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kSurfaceFormat);
    if (surface) SDL_FillRect(surface, nullptr, 0);
    return surface;
}

Picture pictureFromSurface(SDL_Surface* surface)
{
    Picture picture;
    if (!surface) return picture;
    picture.width = surface->w;
    picture.height = surface->h;
    picture.pixels.resize(static_cast<std::size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::size_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            picture.pixels[static_cast<std::size_t>(y) * surface->w + x] = colourFromPixel(row[x]);
    }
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
        // SDL's decoder trusts the header's size: check it against the file first.
        if (!bmpHeaderIsSafe(bytes.data(), bytes.size())) return 0;
        SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!stream) return 0;
        SDL_Surface* decoded = SDL_LoadBMP_RW(stream, 1);
        if (!decoded) return 0;
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(decoded, kSurfaceFormat, 0);
        SDL_FreeSurface(decoded);
        if (!surface) return 0;
        if (surface->w < 1 || surface->h < 1) {
            SDL_FreeSurface(surface);
            return 0;
        }
        // Some of SDL's conversions set the unused top byte; black must read as 0.
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                  static_cast<std::size_t>(y) * surface->pitch);
            for (int x = 0; x < surface->w; ++x) row[x] &= 0x00FFFFFF;
        }
        return addSprite(surface);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

Sprite CreateSprite(int width, int height)
{
    SDL_Surface* surface = createBlankSurface(width, height);
    if (!surface) return 0;
    try {
        return addSprite(surface);
    } catch (const std::bad_alloc&) {
        SDL_FreeSurface(surface);
        return 0;
    }
}

bool SpriteExists(Sprite sprite)
{
    return spriteSurface(sprite) != nullptr;
}

int GetSpriteWidth(Sprite sprite)
{
    const SDL_Surface* surface = spriteSurface(sprite);
    return surface ? surface->w : 0;
}

int GetSpriteHeight(Sprite sprite)
{
    const SDL_Surface* surface = spriteSurface(sprite);
    return surface ? surface->h : 0;
}

void BeginPixelAccess(Sprite sprite)
{
    SDL_Surface* surface = spriteSurface(sprite);
    if (!surface) {
        EndPixelAccess();
        return;
    }
    openPixels = {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                  surface->pitch / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t))};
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
    if (!SpriteExists(sprite)) return false;
    try {
        return writeFileBytes(path, encodeBmp24(SpritePicture(sprite)));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void ReleaseSprites()
{
    for (SDL_Surface*& surface : table().surfaces) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    table().surfaces.clear();
    EndPixelAccess();
}
