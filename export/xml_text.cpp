/*
 * Walks through the text one UTF-8 character at a time and copies it, replacing what XML would
 * read as markup or cannot hold.
 */
#include "export/xml_text.h"

#include "platform/utf8.h"

std::string xmlEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = utf8CharacterAt(text, i);
        const char32_t code = character.code;
        // An invalid byte has length 0 but must still move i by one, or the loop would never end.
        i += character.length > 0 ? character.length : 1;
        if (character.length == 0 || (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF) {
            escaped += kReplacementCharacter;
            continue;
        }
        switch (code) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        case '\t': escaped += "&#9;"; break;
        case '\n': escaped += "&#10;"; break;
        case '\r': escaped += "&#13;"; break;
        // i already stands past the character, so its start is i - length.
        default: escaped.append(text.substr(i - character.length, character.length));
        }
    }
    return escaped;
}
