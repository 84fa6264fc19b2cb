#include "image/unreadable_image.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "image/decoded_image.h"
#include "image/png_read.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/folders.h"

namespace {

// Image files artists keep beside their tiles, by the bytes they start with.
struct FileKind {
    std::size_t offset;
    std::string_view magic;
    const char* name;
};
using namespace std::string_view_literals;
constexpr std::array kOtherImageKinds = {
    FileKind{0, "\xFF\xD8\xFF"sv, "JPEG"},
    FileKind{0, "GIF8"sv, "GIF"},
    FileKind{8, "WEBP"sv, "WebP"},
    FileKind{0, "II*\0"sv, "TIFF"},
    FileKind{0, "MM\0*"sv, "TIFF"},
    FileKind{0, "8BPS"sv, "a layered image of a paint program"},
    FileKind{0, "gimp xcf"sv, "a layered image of a paint program"},
    FileKind{0, "qoif"sv, "QOI"},
    FileKind{0, "\0\0\1\0"sv, "an icon file"},
    FileKind{4, "ftypavif"sv, "AVIF"},
    FileKind{4, "ftyphei"sv, "HEIF"},
    FileKind{0, "\xFF\x0A"sv, "JPEG XL"},
    FileKind{0, "PK\3\4"sv, "a zip archive"},
    FileKind{0, "<"sv, "text (SVG or HTML)"},
};
// Enough of the start for every magic above and for the size a PNG or BMP header claims.
constexpr std::size_t kStartBytes = 30;

bool startsWith(const std::vector<std::uint8_t>& bytes, const FileKind& kind)
{
    if (bytes.size() < kind.offset + kind.magic.size()) return false;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + kind.offset, kind.magic.size()) == kind.magic;
}

std::uint32_t bigEndian32(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}
std::uint32_t littleEndian16(const std::uint8_t* at)
{
    return at[0] | std::uint32_t{at[1]} << 8;
}
std::uint32_t littleEndian32(const std::uint8_t* at)
{
    return littleEndian16(at) | littleEndian16(at + 2) << 16;
}

// What was found, from which the two texts are made.
enum class Found { emptyName, missing, nameEndsInSpaces, folder, emptyFile, unreadable, tooLarge, cutShort, png, bmp, otherKind, unknown };

struct Finding {
    Found what = Found::unknown;
    const char* kind = nullptr;          // otherKind: what the file looks like
    std::int64_t width = 0, height = 0;  // tooLarge: the size the header claims
    bool png = false;                    // tooLarge, cutShort, png, bmp: a PNG file, else a BMP file
};

// A PNG file cut short: its chunks run past the end of the file before IEND.
bool pngCutShort(const std::string& path)
{
    // Files up to the bytes of the pixel limit; a larger one is not looked into.
    const PixelVector<std::uint8_t> bytes = readWholeFile(path, kMaxImagePixels * 4);
    if (bytes.empty()) return false;
    if (bytes.size() < 8) return true;  // shorter now than when the signature was read
    std::size_t at = 8;
    while (true) {
        if (bytes.size() - at < 8) return true;
        const std::uint32_t length = bigEndian32(bytes.data() + at);
        if (length > 0x7FFFFFFFu) return false;  // no chunk is that long: damaged, not short
        if (bytes.size() - at - 8 < std::size_t{length} + 4) return true;
        if (std::string_view(reinterpret_cast<const char*>(bytes.data()) + at + 4, 4) == "IEND") return false;
        at += 12 + std::size_t{length};
    }
}

// A BMP file cut short: shorter than its headers, or than the rows its header places in it (or,
// compressed, than the size its file header gives).
bool bmpCutShort(const std::vector<std::uint8_t>& start, std::int64_t fileSize)
{
    if (start.size() < 18) return true;
    const std::uint32_t headerSize = littleEndian32(start.data() + 14);
    if (fileSize < 14 + std::int64_t{headerSize} || start.size() < 30) return true;
    if (headerSize == 12) return false;  // the core header: rows are checked by the decoder alone
    const std::int64_t width = static_cast<std::int32_t>(littleEndian32(start.data() + 18));
    const std::int64_t height = static_cast<std::int32_t>(littleEndian32(start.data() + 22));
    const std::uint32_t bits = littleEndian16(start.data() + 28);
    if (start.size() >= 34) {
        const std::uint32_t compression = littleEndian32(start.data() + 30);
        if (compression == 1 || compression == 2) return fileSize < std::int64_t{littleEndian32(start.data() + 2)};
    }
    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::int64_t rows = height < 0 ? -height : height;
    if (width <= 0) return false;
    // Rows that no file could hold: the product would not fit in 64 bits.
    const std::int64_t offset = littleEndian32(start.data() + 10);
    if (rows > 0 && rowBytes > (std::numeric_limits<std::int64_t>::max() - offset) / rows) return true;
    return fileSize < offset + rowBytes * rows;
}

// The size a PNG or BMP header claims, when it is over the pixel limit.
std::optional<std::pair<std::int64_t, std::int64_t>> claimedOverLimit(const std::vector<std::uint8_t>& start, bool png)
{
    std::int64_t width = 0, height = 0;
    if (png && start.size() >= 24) {
        width = bigEndian32(start.data() + 16);
        height = bigEndian32(start.data() + 20);
    } else if (!png && start.size() >= 26 && littleEndian32(start.data() + 14) == 12) {
        width = littleEndian16(start.data() + 18);
        height = littleEndian16(start.data() + 20);
    } else if (!png && start.size() >= 26) {
        width = static_cast<std::int32_t>(littleEndian32(start.data() + 18));
        height = static_cast<std::int32_t>(littleEndian32(start.data() + 22));
        if (height < 0) height = -height;
    }
    if (width <= 0 || height <= 0 || width <= kMaxImagePixels / height) return std::nullopt;
    return std::pair{width, height};
}

Finding inspect(const std::string& path)
{
    if (path.empty()) return {Found::emptyName};
    const FileStamp stamp = StampFile(path);
    if (!stamp.exists) return {path.back() == ' ' ? Found::nameEndsInSpaces : Found::missing};
    if (OpenFolderListing(path)) return {Found::folder};
    const std::vector<std::uint8_t> start = readFileStart(path, kStartBytes);
    if (start.empty()) return {stamp.size == 0 ? Found::emptyFile : Found::unreadable};
    const bool png = looksLikePng(start.data(), start.size());
    const bool bmp = start.size() >= 2 && start[0] == 'B' && start[1] == 'M';
    if (png || bmp) {
        if (const auto size = claimedOverLimit(start, png)) return {Found::tooLarge, nullptr, size->first, size->second, png};
        if (png ? pngCutShort(path) : bmpCutShort(start, stamp.size)) return {Found::cutShort, nullptr, 0, 0, png};
        return {png ? Found::png : Found::bmp, nullptr, 0, 0, png};
    }
    for (const FileKind& kind : kOtherImageKinds)
        if (startsWith(start, kind)) return {Found::otherKind, kind.name};
    return {Found::unknown};
}

std::string sizeText(const Finding& found)
{
    return std::to_string(found.width) + " x " + std::to_string(found.height);
}

constexpr const char* kPixelLimit = "the 8192 x 8192 pixel limit";
static_assert(kMaxImagePixels == std::int64_t{8192} * 8192, "kPixelLimit names the limit");

std::string causeOf(const Finding& found)
{
    switch (found.what) {
    case Found::emptyName: return "the name is empty";
    case Found::missing: return "no such file";
    case Found::nameEndsInSpaces: return "the name ends in spaces";
    case Found::folder: return "a folder, not an image file";
    case Found::emptyFile: return "an empty file";
    case Found::unreadable: return "the file can't be read";
    case Found::tooLarge: return std::string("larger than ") + kPixelLimit + " (it is " + sizeText(found) + ")";
    case Found::cutShort: return "cut short";
    case Found::png: return "a PNG file that cannot be read: damaged, or more pixels than memory allows";
    case Found::bmp: return "a BMP file that cannot be read: damaged, of a kind not read, or more pixels than memory allows";
    case Found::otherKind: return std::string("not a PNG or BMP file (it looks like ") + found.kind + ")";
    case Found::unknown: break;
    }
    return "not a PNG or BMP file";
}

}  // namespace

std::string unreadableImageCause(const std::string& path)
{
    return causeOf(inspect(path));
}

std::string unreadableImageReason(const std::string& path, const std::string& shown)
{
    const std::string name = "'" + shown + "'";
    const Finding found = inspect(path);
    switch (found.what) {
    case Found::emptyName:
    case Found::missing: return "no such file " + name;
    case Found::nameEndsInSpaces: return "no such file " + name + ": the name ends in spaces";
    case Found::folder: return name + " is a folder, not an image file";
    case Found::emptyFile: return name + " is empty";
    case Found::unreadable: return "can't read " + name;
    case Found::tooLarge: return name + " is " + sizeText(found) + ", larger than " + kPixelLimit;
    // A file cut short keeps the one-line message that names the kinds of damage together.
    case Found::cutShort:
    case Found::png:
    case Found::bmp:
        return name + (found.png
                           ? " is a PNG file that cannot be read: damaged, cut short, or more pixels than memory allows"
                           : " is a BMP file that cannot be read: damaged, cut short, of a kind not read, or more pixels than memory allows");
    case Found::otherKind:
    case Found::unknown: break;
    }
    return causeOf(found);
}
