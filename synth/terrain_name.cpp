/*
 * Checks a text against the rule for names, or rewrites it to fit. Both walks step through
 * utf8CharacterAt, where length 0 marks a byte that is not UTF-8, and both hold to heldByNames, so
 * what asTerrainName returns passes terrainNameFault.
 */
#include "synth/terrain_name.h"

#include <cstdio>

#include "platform/utf8.h"

namespace {

// The C0 controls, DEL and the C1 controls (U+0080 to U+009F, which a line break may hide in).
bool control(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool heldByNames(char32_t code)
{
    return !control(code) && code != 0xFFFE && code != 0xFFFF;
}

std::string codePoint(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

std::optional<std::string> terrainNameFault(std::string_view name)
{
    for (std::size_t i = 0; i < name.size();) {
        const Utf8Character character = utf8CharacterAt(name, i);
        if (character.length == 0) {
            char byte[8];
            // Where char is signed, a byte such as 0xFF would print as 0xFFFFFFFF without the
            // cast.
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(name[i]));
            return std::string("must be UTF-8, which the byte ") + byte + " at byte " + std::to_string(i + 1) + " is not";
        }
        const char32_t code = character.code;
        // Tested ahead of heldByNames, which refuses controls too, so that they get a message of
        // their own.
        if (control(code)) {
            const char* known = code == '\t' ? ", a tab" : code == '\n' || code == '\r' ? ", a line break" : "";
            return "must not hold a control character (" + codePoint(code) + known + ")";
        }
        if (!heldByNames(code)) return "must not hold " + codePoint(code) + ", which XML files cannot hold";
        i += character.length;
    }
    return std::nullopt;
}

std::string asTerrainName(std::string_view text)
{
    std::string name;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = utf8CharacterAt(text, i);
        const bool kept = character.length > 0 && heldByNames(character.code);
        if (kept)
            name.append(text.substr(i, character.length));
        else
            name += kReplacementCharacter;
        // A bad byte is stepped over alone: each gets its own replacement, and the loop moves on
        // even at length 0.
        i += character.length > 0 ? character.length : 1;
    }
    return name;
}
