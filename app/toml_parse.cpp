#include "app/toml_parse.h"

#include "platform/utf8.h"

namespace {

// toml++ up to 3.4.0 (Debian has 3.3) asks of some characters whether they are whitespace through
// a generated lookup that reaches an unreachable branch for many code points (U+00A1 to U+0499
// among them): undefined behaviour. It asks that of a character outside strings and comments, also
// while it reads ahead over what may be a number or a date, quotes and all, and in a multi-line
// basic string of the one after a backslash and the first one past the whitespace a line-ending
// backslash drops; never of one in a comment. So a text with non-ASCII characters only in comments
// is parsed as it is, once. Any other is parsed first with each non-ASCII character as '@', which
// TOML allows only where the character itself is safe: its first error is then the text's, and
// only a valid text, with no such character after a backslash, is parsed again as it is. The
// lookup answers false upstream after 3.4.0; with such a version every text can be parsed once, as
// it is.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kStandIn = '@';
constexpr std::string_view kOutsideQuotes = "a character that TOML allows only in quotes and comments";
constexpr std::string_view kAfterBackslash =
    "a line-ending backslash must be followed by an ASCII character; write this one as \\u and its code";

struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

bool nonAscii(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

std::size_t textStart(std::string_view text)
{
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// The text with every well-formed non-ASCII character, but a leading byte-order mark, as one
// stand-in; toml++ counts columns in characters, so every position stays. Malformed bytes stay
// for the parser to report.
std::string withStandIns(std::string_view text)
{
    std::string standIns(text.substr(0, textStart(text)));
    for (std::size_t i = standIns.size(); i < text.size();) {
        const Utf8Character character = utf8CharacterAt(text, i);
        const bool replaced = character.length > 1;
        standIns += replaced ? kStandIn : text[i];
        i += replaced ? character.length : 1;
    }
    return standIns;
}

// Whether the character at the position, counted as toml++ counts, is a well-formed non-ASCII
// one (bytes that are not UTF-8 are left to the parser's own words).
bool nonAsciiAt(std::string_view text, Position at)
{
    Position here;
    for (std::size_t i = textStart(text); i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;
        if (here.line == at.line && here.column == at.column) return byte >= 0x80 && utf8CharacterAt(text, i).length > 1;
        if (byte == '\n') {
            ++here.line;
            here.column = 1;
        } else {
            ++here.column;
        }
    }
    return false;
}

// What a scan of strings and comments finds: whether a non-ASCII character stands outside
// comments, and the first one after a backslash in a multi-line basic string (past the
// whitespace and line breaks after it), which only counts in a valid text.
struct Scan {
    bool nonAsciiOutsideComments = false;
    std::optional<Position> afterBackslash;
};

Scan scanned(std::string_view text)
{
    enum class In { toml, comment, basic, literal, multiLineBasic, multiLineLiteral } in = In::toml;
    Scan scan;
    Position at;
    std::size_t i = textStart(text);
    const auto next = [&] {
        if (i == text.size()) return;
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++at.column;
        }
        ++i;
    };
    const auto opens = [&](std::string_view quotes) { return text.substr(i).starts_with(quotes); };
    const auto close = [&](char quote) {
        // A closing triple may be followed by up to two quotes that belong to the string.
        for (int n = 0; n < 5 && i < text.size() && text[i] == quote; ++n) next();
        in = In::toml;
    };
    const auto asciiSpace = [&] { return i < text.size() && std::string_view(" \t\n\v\f\r").find(text[i]) != std::string_view::npos; };
    const auto noteAfterBackslash = [&] {
        if (i < text.size() && nonAscii(text[i]) && !scan.afterBackslash) scan.afterBackslash = at;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (nonAscii(c) && in != In::comment) scan.nonAsciiOutsideComments = true;
        switch (in) {
        case In::toml:
            if (c == '#') in = In::comment;
            if (c == '"') in = opens("\"\"\"") ? In::multiLineBasic : In::basic;
            if (c == '\'') in = opens("\'\'\'") ? In::multiLineLiteral : In::literal;
            if (in == In::multiLineBasic || in == In::multiLineLiteral) {
                next();
                next();
            }
            break;
        case In::comment:
            if (c == '\n') in = In::toml;
            break;
        case In::basic:
            if (c == '\\') next();
            if (c == '"') in = In::toml;
            break;
        case In::literal:
            if (c == '\'') in = In::toml;
            break;
        case In::multiLineBasic:
            if (c == '\\') {
                next();
                if (asciiSpace()) {
                    // A line-ending backslash drops the whitespace and line breaks after it.
                    while (asciiSpace()) next();
                    noteAfterBackslash();
                    continue;
                }
                noteAfterBackslash();
            } else if (opens("\"\"\"")) {
                close('"');
                continue;
            }
            break;
        case In::multiLineLiteral:
            if (opens("\'\'\'")) {
                close('\'');
                continue;
            }
            break;
        }
        next();
    }
    return scan;
}

ParsedToml syntaxError(Position at, std::string problem)
{
    return {std::nullopt, at.line, at.column, std::move(problem)};
}

// The text parsed; a syntax error at a non-ASCII character of `original` (the text itself, which
// `text` may hold with stand-ins) is one outside quotes and comments.
ParsedToml parsed(std::string_view text, std::string_view original)
{
    try {
        return {toml::parse(text), 0, 0, {}};
    } catch (const toml::parse_error& error) {
        const Position where{error.source().begin.line, error.source().begin.column};
        return syntaxError(where, nonAsciiAt(original, where) ? std::string(kOutsideQuotes) : std::string(error.description()));
    }
}

}  // namespace

ParsedToml parseToml(std::string_view text)
{
    const Scan scan = scanned(text);
    if (!scan.nonAsciiOutsideComments) return parsed(text, text);
    const ParsedToml standIns = parsed(withStandIns(text), text);
    if (!standIns.table) return standIns;
    if (scan.afterBackslash) return syntaxError(*scan.afterBackslash, std::string(kAfterBackslash));
    return parsed(text, text);
}
