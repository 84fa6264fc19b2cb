/*
 * Builds a quoted Godot string by decoding one UTF-8 character at a time, then replacing, escaping
 * or copying it.
 */
#include "export/godot_text.h"

#include <cstdio>

#include "platform/utf8.h"

std::string godotString(std::string_view text)
{
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = utf8CharacterAt(text, i);
        const char32_t code = character.code;
        // An undecodable byte has length 0; stepping by 1 keeps the loop moving past it.
        i += character.length > 0 ? character.length : 1;
        if (character.length == 0 || code == 0) {
            quoted += kReplacementCharacter;
            continue;
        }
        switch (code) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (code < 0x20 || code == 0x7F) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(code));
                quoted += escaped;
            } else {
                // The index is already past the character, so its bytes start one length back.
                quoted.append(text.substr(i - character.length, character.length));
            }
        }
    }
    return quoted + "\"";
}
