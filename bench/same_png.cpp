// Whether two PNG files decode to the same 8-bit RGBA pixels (libspng, palette and tRNS
// applied, no gamma), for images of any size ImageMagick's resource limits refuse. Exit status 0
// when they do, 1 when they differ (the first differing pixel is printed), 2 when one cannot be
// decoded.
// Usage: same_png A.png B.png
#include <spng.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Rgba {
    std::uint32_t width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

std::optional<Rgba> decode(const char* path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return std::nullopt;
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(0), spng_ctx_free);
    spng_ctx* c = context.get();
    spng_ihdr header{};
    std::size_t size = 0;
    if (!c || spng_set_image_limits(c, 1 << 16, 1 << 16) != 0 || spng_set_png_file(c, file.get()) != 0 ||
        spng_get_ihdr(c, &header) != 0 || spng_decoded_image_size(c, SPNG_FMT_RGBA8, &size) != 0)
        return std::nullopt;
    Rgba image{header.width, header.height, std::vector<unsigned char>(size)};
    if (spng_decode_image(c, image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return std::nullopt;
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: same_png A.png B.png\n", stderr);
        return 2;
    }
    const std::optional<Rgba> a = decode(argv[1]), b = decode(argv[2]);
    if (!a || !b) {
        std::fprintf(stderr, "same_png: cannot decode %s\n", !a ? argv[1] : argv[2]);
        return 2;
    }
    if (a->width != b->width || a->height != b->height) {
        std::printf("sizes differ: %u x %u, %u x %u\n", a->width, a->height, b->width, b->height);
        return 1;
    }
    for (std::size_t i = 0; i < a->pixels.size(); ++i)
        if (a->pixels[i] != b->pixels[i]) {
            const std::size_t pixel = i / 4;
            std::printf("first difference at %zu, %zu\n", pixel % a->width, pixel / a->width);
            return 1;
        }
    return 0;
}
