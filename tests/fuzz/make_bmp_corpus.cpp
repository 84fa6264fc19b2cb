// Writes the seed corpus of the image fuzz target: one small BMP of each bit depth and header
// kind, in red, green and black like masks, square and tile-shaped.
// Usage: make_bmp_corpus FOLDER
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/bmp_write.h"
#include "tests/support/bmp_builder.h"

using namespace bmp_builder;

namespace {

// These are packed as 0xRRGGBB, with red on top, so one value serves as a 24-bit pixel, as a
// 32-bit pixel and as a palette entry.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0;

// Red left, green right, black in one corner: index 0, 1, 2.
std::uint32_t pattern(int x, int row, int width)
{
    // The corner has to be tested first, because x 0 also lies in the left half and would come
    // back as red. Row counts stored rows, so the black corner is bottom left in a bottom-up file
    // and top left in a top-down one.
    if (x == 0 && row == 0) return 2;
    return x < width / 2 ? 0 : 1;
}

}  // namespace

// Writes 14 files for each of the two sizes, 28 in all. The exit code is 2 for wrong usage and 1
// when a file cannot be written; the files saved before that stay in the folder.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_bmp_corpus FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::uint32_t colours[3] = {kRed, kGreen, kBlack};
    int written = 0;
    auto save = [&](const std::string& name, const Spec& spec) {
        if (!writeFileBytes(folder + "/" + name + ".bmp", build(spec))) std::exit(1);
        ++written;
    };
    for (const auto& [width, height] : {std::pair{4, 4}, std::pair{8, 4}}) {
        const int w = width, h = height;  // lambdas cannot capture structured bindings in C++20
        const std::string size = std::to_string(w) + "x" + std::to_string(h) + "-";
        auto rgbAt = [&](int x, int row) { return colours[pattern(x, row, w)]; };
        for (std::uint32_t header : {12u, 40u, 124u}) {
            Spec s{.headerSize = header, .width = w, .height = h};
            s.pixelData = rows(w, h, 24, rgbAt);
            save(size + "24-header" + std::to_string(header), s);
        }
        // A negative height marks rows stored from the top. It goes into the header alone: rows()
        // still gets the positive h.
        Spec topDown{.width = w, .height = -h};
        topDown.pixelData = rows(w, h, 24, rgbAt);
        save(size + "24-top-down", topDown);
        Spec x32{.width = w, .height = h, .bitsPerPixel = 32};
        x32.pixelData = rows(w, h, 32, rgbAt);
        save(size + "32", x32);
        // The 108-byte header has room for a fourth mask, the alpha one. Each pixel is made opaque
        // by setting the top byte.
        Spec alpha{.headerSize = 108, .width = w, .height = h, .bitsPerPixel = 32, .compression = kBitfields};
        alpha.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        alpha.pixelData = rows(w, h, 32, [&](int x, int row) { return rgbAt(x, row) | 0xFF000000; });
        save(size + "32-alpha", alpha);
        Spec x555{.width = w, .height = h, .bitsPerPixel = 16};
        x555.pixelData = rows(w, h, 16, [&](int x, int row) {
            // 16 bits without masks means 5 bits a channel: 0x7C00 is 31 << 10, full red, and
            // 0x03E0 is 31 << 5, full green.
            const std::uint32_t c[3] = {0x7C00, 0x03E0, 0};
            return c[pattern(x, row, w)];
        });
        save(size + "16-555", x555);
        Spec x565{.width = w, .height = h, .bitsPerPixel = 16, .compression = kBitfields};
        x565.masks = {0xF800, 0x07E0, 0x001F};
        x565.pixelData = rows(w, h, 16, [&](int x, int row) {
            // Green has 6 bits here, so full green is 63 << 5 = 0x07E0 and red starts one bit
            // higher than in 555.
            const std::uint32_t c[3] = {0xF800, 0x07E0, 0};
            return c[pattern(x, row, w)];
        });
        save(size + "16-565", x565);
        for (int bits : {1, 4, 8}) {
            Spec p{.width = w, .height = h, .bitsPerPixel = static_cast<std::uint16_t>(bits)};
            p.palette = bits == 1 ? std::vector<std::uint32_t>{kRed, kGreen} : std::vector<std::uint32_t>{kRed, kGreen, kBlack};
            // A palette shorter than 2^bits has to be announced, or a reader takes the entries up
            // to 2^bits from the pixel data.
            p.coloursUsed = static_cast<std::uint32_t>(p.palette.size());
            // With 1 bit, index 2 does not exist: 2 % 2 = 0 turns the black corner red. With 4 and
            // 8 bits, 2 % 3 leaves it at index 2.
            p.pixelData = rows(w, h, bits, [&](int x, int row) { return pattern(x, row, w) % (bits == 1 ? 2 : 3); });
            save(size + std::to_string(bits) + "-palette", p);
        }
        Spec core8{.headerSize = 12, .width = w, .height = h, .bitsPerPixel = 8};
        // The 12-byte header has no field for the number of colours, so the palette must have its
        // full 256 entries.
        core8.palette.assign(256, kBlack);
        core8.palette[0] = kRed;
        core8.palette[1] = kGreen;
        core8.pixelData = rows(w, h, 8, [&](int x, int row) { return pattern(x, row, w); });
        save(size + "8-core-palette", core8);
        // Run lengths: each row a run of red, a run of green; the first row in absolute mode.
        Spec rle8{.width = w, .height = h, .bitsPerPixel = 8, .compression = kRle8};
        rle8.palette = {kRed, kGreen, kBlack};
        rle8.coloursUsed = 3;
        // Copied before any runs are added, so rle4 takes over the size and palette but starts
        // with no pixel data.
        Spec rle4 = rle8;
        rle4.bitsPerPixel = 4;
        rle4.compression = kRle4;
        for (int row = 0; row < h; ++row) {
            if (row == 0) {
                // A zero and a count open an absolute run, followed by one index per pixel. For
                // width 4 the row is 0, 4, 2, 0, 1, 1. Such runs are padded to an even length;
                // both widths are even, so no padding byte is written.
                rle8.pixelData.insert(rle8.pixelData.end(), {0, static_cast<std::uint8_t>(w)});
                for (int x = 0; x < w; ++x) rle8.pixelData.push_back(static_cast<std::uint8_t>(pattern(x, row, w)));
            } else {
                rle8.pixelData.insert(rle8.pixelData.end(), {static_cast<std::uint8_t>(w / 2), 0, static_cast<std::uint8_t>(w / 2), 1});
            }
            rle8.pixelData.insert(rle8.pixelData.end(), {0, 0});
            // An RLE4 byte holds two indices that alternate along the run, so 0x11 paints index 1
            // throughout. Row 0 gets the same runs as the others, which leaves this file without a
            // black corner.
            rle4.pixelData.insert(rle4.pixelData.end(), {static_cast<std::uint8_t>(w / 2), 0x00,
                                                         static_cast<std::uint8_t>(w / 2), 0x11, 0, 0});
        }
        // 0, 1 ends the bitmap, where 0, 0 ended a row.
        rle8.pixelData.insert(rle8.pixelData.end(), {0, 1});
        rle4.pixelData.insert(rle4.pixelData.end(), {0, 1});
        save(size + "rle8", rle8);
        save(size + "rle4", rle4);
    }
    std::printf("%d files\n", written);
    return 0;
}
