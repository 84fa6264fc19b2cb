/*
 * Turns what a reader or decoder found wrong with an image file into short text. The builders each
 * return a Failure holding a bare cause, worded to follow "is"; imageReason later joins such a
 * cause to the file's name. The two share the cause constants, which imageReason recognises by
 * their text, so a cause altered on the way falls through to the general wording.
 */
#include "image/image_failure.h"

#include <array>
#include <string_view>

#include "image/decoded_image.h"

namespace {

// Image files artists keep beside their tiles, by the bytes they start with.
struct FileKind {
    std::size_t offset;
    std::string_view magic;
    const char* name;
};
using namespace std::string_view_literals;
// The sv suffix keeps the zero bytes inside a magic: "II*\0"sv has length 4, where a plain C
// string would end after 3. The first match in table order wins.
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

constexpr const char* kPixelLimit = "the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many)";
static_assert(kMaxImagePixels == std::int64_t{8192} * 8192, "kPixelLimit names the limit");

}  // namespace

Failure unreadImage(const std::string& path, const FileNotRead& why)
{
    // Must come before the switch, since path.back() needs a non-empty path.
    if (path.empty()) return {kEmptyImageName};
    switch (why.what) {
    case UnreadFile::missing: return {path.back() == ' ' ? kImageNameEndsInSpaces : kNoSuchImage};
    case UnreadFile::folder: return {"a folder, not an image file"};
    case UnreadFile::notAPlainFile: return {"not a plain file"};
    case UnreadFile::empty: return {"an empty file"};
    case UnreadFile::tooLong: return {std::string("longer than any image within ") + kPixelLimit};
    case UnreadFile::failed: break;
    }
    return {"not readable: " + why.reason};
}

Failure notAnImage(const std::uint8_t* bytes, std::size_t size)
{
    // A null pointer is fine with size 0: the view is empty and no kind matches.
    const std::string_view start(reinterpret_cast<const char*>(bytes), size);
    // The length test comes first because substr throws when the offset lies past the end; WebP,
    // for example, needs 8 + 4 = 12 bytes.
    for (const FileKind& kind : kOtherImageKinds)
        if (start.size() >= kind.offset + kind.magic.size() && start.substr(kind.offset, kind.magic.size()) == kind.magic)
            return {std::string("not a PNG or BMP file (it looks like ") + kind.name + ")"};
    return {"not a PNG or BMP file"};
}

Failure overPixelLimit(std::int64_t width, std::int64_t height)
{
    return {std::string("larger than ") + kPixelLimit + ": it is " + std::to_string(width) + " x " + std::to_string(height)};
}

Failure damagedImage(const char* format, const std::string& what)
{
    return {std::string("a damaged ") + format + " file: " + what};
}

std::string imageReason(const std::string& cause, const std::string& shown)
{
    const std::string name = "'" + shown + "'";
    // These causes don't read after "is", so they get their own sentence.
    if (cause == kNoSuchImage || cause == kEmptyImageName) return "no such file " + name;
    if (cause == kImageNameEndsInSpaces) return "no such file " + name + ": " + cause;
    return name + " is " + cause;
}
