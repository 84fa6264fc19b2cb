#include "platform/png_write.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// zlib level and row filter: measured on tiles and atlases against the sizes ImageMagick's
// default gives for the same pixels (bench/README.md).
constexpr int kCompressionLevel = 3;
constexpr int kFilters = SPNG_FILTER_CHOICE_NONE;

}  // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::uint32_t* rows, const std::vector<bool>& opaque)
{
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        if (!opaque[i]) continue;  // transparent black, as the vector was made
        const std::uint32_t p = rows[i];
        rgba[4 * i] = (p >> 16) & 0xFF;
        rgba[4 * i + 1] = (p >> 8) & 0xFF;
        rgba[4 * i + 2] = p & 0xFF;
        rgba[4 * i + 3] = 0xFF;
    }
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ctx* c = context.get();
    if (!c) return {};
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1) != 0 || spng_set_ihdr(c, &header) != 0 ||
        spng_set_option(c, SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel) != 0 ||
        spng_set_option(c, SPNG_FILTER_CHOICE, kFilters) != 0 ||
        spng_encode_image(c, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
        return {};
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(c, &length, &error);
    if (!buffer || error != 0) {
        std::free(buffer);
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    std::free(buffer);
    return bytes;
}
