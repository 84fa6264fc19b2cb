#pragma once
// A small reader of Godot's text format (the .tres and .tscn files), for tests that read the
// Godot files back: each section with its attributes and properties in file order, strings
// read as Godot's own reader reads them, and the atlas source's tiles by coordinates.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace godot_reader {

// One "[tag key=value ...]" header and the "key = value" lines under it, in file order.
struct Section {
    std::string tag;
    std::map<std::string, std::string> attributes;  // string values unquoted
    std::vector<std::pair<std::string, std::string>> properties;  // values as written
};

struct GodotText {
    std::vector<Section> sections;
    std::string problem;  // empty when the text read as Godot's text format
};

// A quoted string at text[at], read as Godot 4's text reader reads a file's string; at moves past
// the closing quote. Godot takes each byte as a character, applies the escapes (\b \t \n \f \r,
// \u and four or \U and six hex digits, a UTF-16 pair of them joined, any other character after a
// backslash as itself), then reads the result as UTF-8. Nothing where Godot would fail, or
// where its string would differ from the text meant: a character past U+00FF escaped (Godot
// makes it a space), the result not UTF-8 (Godot puts U+FFFD in), a zero character, or a line
// break (Godot reads one in a string; our files never write one there).
inline std::optional<std::string> readQuoted(const std::string& text, std::size_t& at)
{
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    std::vector<std::uint32_t> characters;
    std::uint32_t lead = 0;  // a UTF-16 lead surrogate waiting for its pair
    for (++at;; ++at) {
        if (at >= text.size() || text[at] == '\n' || text[at] == '\0') return std::nullopt;
        const char c = text[at];
        if (c == '"') break;
        if (c != '\\') {
            if (lead) return std::nullopt;
            characters.push_back(static_cast<unsigned char>(c));
            continue;
        }
        if (++at == text.size()) return std::nullopt;
        std::uint32_t code = static_cast<unsigned char>(text[at]);
        switch (text[at]) {
        case 'b': code = 8; break;
        case 't': code = 9; break;
        case 'n': code = 10; break;
        case 'f': code = 12; break;
        case 'r': code = 13; break;
        case 'u':
        case 'U': {
            const std::size_t digits = text[at] == 'U' ? 6 : 4;
            if (at + digits >= text.size()) return std::nullopt;
            const std::string hex = text.substr(at + 1, digits);
            if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
            code = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
            at += digits;
            break;
        }
        default: break;
        }
        if ((code & 0xFFFFFC00) == 0xD800) {
            if (lead) return std::nullopt;
            lead = code;
            continue;
        }
        if ((code & 0xFFFFFC00) == 0xDC00) {
            if (!lead) return std::nullopt;
            code = (lead << 10) + code - ((0xD800u << 10) + 0xDC00 - 0x10000);
            lead = 0;
        }
        if (lead) return std::nullopt;
        characters.push_back(code);
    }
    ++at;
    if (lead) return std::nullopt;
    // The characters as Latin-1 bytes, then those bytes as UTF-8.
    std::string bytes;
    for (const std::uint32_t code : characters) {
        if (code == 0 || code > 0xFF) return std::nullopt;
        bytes += static_cast<char>(code);
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = [&](std::size_t n) { return i + n < bytes.size() ? static_cast<unsigned char>(bytes[i + n]) : 0u; };
        const unsigned first = byte(0);
        const std::size_t length = first < 0x80 ? 1 : first >= 0xC2 && first < 0xE0 ? 2 : first >= 0xE0 && first < 0xF0 ? 3 : first >= 0xF0 && first < 0xF5 ? 4 : 0;
        if (length == 0) return std::nullopt;
        std::uint32_t code = length == 1 ? first : first & (0x7F >> length);
        for (std::size_t n = 1; n < length; ++n) {
            if ((byte(n) & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (byte(n) & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
        i += length;
    }
    return bytes;
}

inline std::optional<std::string> unquoted(const std::string& value)
{
    std::size_t at = 0;
    std::optional<std::string> text = readQuoted(value, at);
    return at == value.size() ? text : std::nullopt;
}

inline GodotText readGodotText(const std::string& text)
{
    GodotText read;
    std::stringstream lines(text);
    int number = 0;
    const auto fail = [&](const std::string& why) {
        read.problem = "line " + std::to_string(number) + ": " + why;
        return read;
    };
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail("a header without ]");
            Section section;
            std::size_t at = 1;
            while (at < line.size() - 1 && line[at] != ' ') section.tag += line[at++];
            while (at < line.size() - 1) {
                if (line[at++] != ' ') return fail("no space before an attribute");
                const std::size_t equals = line.find('=', at);
                if (equals == std::string::npos) return fail("an attribute without =");
                const std::string key = line.substr(at, equals - at);
                at = equals + 1;
                std::optional<std::string> value;
                if (line[at] == '"') {
                    value = readQuoted(line, at);
                } else {
                    value = "";
                    while (at < line.size() - 1 && line[at] != ' ') *value += line[at++];
                }
                if (!value || key.empty() || section.attributes.count(key)) return fail("a bad attribute " + key);
                section.attributes[key] = *value;
            }
            read.sections.push_back(section);
            continue;
        }
        const std::size_t equals = line.find(" = ");
        if (equals == std::string::npos || equals == 0) return fail("not key = value");
        if (read.sections.empty()) return fail("a property before any header");
        const std::string key = line.substr(0, equals), value = line.substr(equals + 3);
        if (key.find(' ') != std::string::npos || value.empty()) return fail("a bad property " + key);
        if (value.front() == '"' && !unquoted(value)) return fail("a bad string in " + key);
        read.sections.back().properties.emplace_back(key, value);
    }
    return read;
}

// What any of our Godot files must be: the header first, format 3, no uid, no res:// path, and
// every ExtResource and SubResource naming one declared above it.
inline void expectLoadableText(const GodotText& read, const char* headerTag, const std::string& name)
{
    ASSERT_EQ(read.problem, "") << name;
    ASSERT_FALSE(read.sections.empty()) << name;
    EXPECT_EQ(read.sections[0].tag, headerTag) << name;
    EXPECT_EQ(read.sections[0].attributes.at("format"), "3") << name;
    std::set<std::string> ext, sub;
    const std::regex reference(R"re((ExtResource|SubResource)\("([^"]*)"\))re");
    for (const Section& s : read.sections) {
        EXPECT_EQ(s.attributes.count("uid"), 0u) << name << ", [" << s.tag << "]";
        for (const auto& [key, value] : s.attributes) EXPECT_EQ(value.find("res://"), std::string::npos) << name << ", " << key;
        for (const auto& [key, value] : s.properties) {
            for (std::sregex_iterator r(value.begin(), value.end(), reference), end; r != end; ++r) {
                const std::set<std::string>& declared = (*r)[1] == "ExtResource" ? ext : sub;
                EXPECT_EQ(declared.count((*r)[2]), 1u) << name << ": " << key << " = " << value;
            }
        }
        if (s.tag == "ext_resource" || s.tag == "sub_resource") {
            EXPECT_EQ(s.attributes.count("type"), 1u) << name << ", [" << s.tag << "]";
            EXPECT_TRUE((s.tag == "ext_resource" ? ext : sub).insert(s.attributes.at("id")).second) << name;
        }
        if (s.tag == "ext_resource") {
            EXPECT_EQ(s.attributes.count("path"), 1u) << name;
        }
    }
}

inline std::string valueOf(const Section& s, const std::string& key)
{
    for (const auto& [k, v] : s.properties)
        if (k == key) return v;
    return "(missing " + key + ")";
}

inline std::vector<int> numbers(const std::string& list)
{
    std::vector<int> values;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::stoi(item));
    return values;
}

struct GodotTile {
    std::string alternativeLine;
    std::map<std::string, std::string> properties;  // after "X:Y/ALT/"
    std::vector<std::string> order;
};

// The atlas source's tiles by (x, y, alternative), each as its properties in file order.
inline std::map<std::tuple<int, int, int>, GodotTile> tilesOf(const Section& source)
{
    std::map<std::tuple<int, int, int>, GodotTile> tiles;
    const std::regex tileKey(R"((\d+):(\d+)/(\d+)(/(.*))?)");
    for (const auto& [key, value] : source.properties) {
        std::smatch m;
        if (!std::regex_match(key, m, tileKey)) continue;
        GodotTile& tile = tiles[{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])}];
        if (!m[4].matched) {
            EXPECT_TRUE(tile.order.empty()) << key << " after its properties";
            tile.alternativeLine = value;
            tile.order.push_back("");
            continue;
        }
        tile.properties[m[5]] = value;
        tile.order.push_back(m[5]);
    }
    return tiles;
}

}  // namespace godot_reader
