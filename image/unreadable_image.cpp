#include "image/unreadable_image.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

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
constexpr std::size_t kLongestMagic = 12;

bool startsWith(const std::vector<std::uint8_t>& bytes, const FileKind& kind)
{
    if (bytes.size() < kind.offset + kind.magic.size()) return false;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + kind.offset, kind.magic.size()) == kind.magic;
}

}  // namespace

std::string unreadableImageReason(const std::string& path, const std::string& shown)
{
    const std::string name = "'" + shown + "'";
    if (!StampFile(path).exists) return "no such file " + name;
    if (OpenFolderListing(path)) return name + " is a folder, not an image file";
    const std::vector<std::uint8_t> start = readFileStart(path, kLongestMagic);
    if (start.empty()) return StampFile(path).size == 0 ? name + " is empty" : "can't read " + name;
    if (looksLikePng(start.data(), start.size()))
        return name + " is a PNG file that cannot be read: damaged, cut short, or more pixels than memory allows";
    if (start.size() >= 2 && start[0] == 'B' && start[1] == 'M')
        return name + " is a BMP file that cannot be read: damaged, cut short, of a kind not read, or more pixels than memory allows";
    for (const FileKind& kind : kOtherImageKinds)
        if (startsWith(start, kind)) return std::string("not a PNG or BMP file (it looks like ") + kind.name + ")";
    return "not a PNG or BMP file";
}
