#pragma once
// Reading our XML files back as a strict XML reader would: pugixml parses them, and since it
// takes any byte, the characters are checked here too.
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/files.h"

namespace xml_checks {

// Whether XML 1.0 holds the code point (its Char production).
inline bool xmlCharacter(std::uint32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Why the text is not an XML document a strict reader takes, or "" when it is one and pugixml
// has parsed it into `document`: it must be UTF-8 (written here without the program's decoder),
// and every character and every character reference ("&#1;") one that XML holds.
inline std::string loadXml(pugi::xml_document& document, const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t n) { return i + n < text.size() ? static_cast<unsigned char>(text[i + n]) : 0u; };
        const unsigned lead = byte(0);
        const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (int n = 1; n < length; ++n) {
            if ((byte(n) & 0xC0) != 0x80) return "not UTF-8 at byte " + std::to_string(i);
            code = code << 6 | (byte(n) & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (length == 0 || code < least[length] || (code >= 0xD800 && code <= 0xDFFF)) return "not UTF-8 at byte " + std::to_string(i);
        if (!xmlCharacter(code)) return "U+" + std::to_string(code) + " (decimal), which XML cannot hold, at byte " + std::to_string(i);
        i += static_cast<std::size_t>(length);
    }
    for (std::size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 2)) {
        const bool hex = at + 2 < text.size() && text[at + 2] == 'x';
        const unsigned long code = std::strtoul(text.c_str() + at + (hex ? 3 : 2), nullptr, hex ? 16 : 10);
        if (!xmlCharacter(static_cast<std::uint32_t>(code))) return "a reference to a character XML cannot hold at byte " + std::to_string(at);
    }
    const pugi::xml_parse_result parsed = document.load_string(text.c_str());
    return parsed ? "" : std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
}

inline std::string loadXmlFile(pugi::xml_document& document, const std::string& path)
{
    return loadXml(document, fixtures::readFile(path));
}

}  // namespace xml_checks
