#pragma once
// toml++ behind one call, with the one workaround it needs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

// A TOML text parsed: its table, or where its first syntax error is and what it is.
struct ParsedToml {
    std::optional<toml::table> table;
    std::uint32_t line = 0;    // from 1
    std::uint32_t column = 0;  // from 1, in characters
    std::string problem;       // toml++'s words, or ours for what the workaround refuses
};

// The text parsed: once, as it is, when its non-ASCII characters are all in comments, as most
// job files are; else a second time (toml_parse.cpp says why). A non-ASCII character where TOML
// takes none (outside quotes and comments) is "a character that TOML allows only in quotes and
// comments" at its place.
ParsedToml parseToml(std::string_view text);
