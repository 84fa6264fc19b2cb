#pragma once
// What a terrain's name may hold. A name goes into every file a set is written to (tileset.tsx,
// tileset.tres, a TOML job) and into messages, each of which must read it back as it was.
#include <optional>
#include <string>
#include <string_view>

// Why the text cannot be a terrain's name, as the end of a message ("must not hold a control
// character (U+0001)"), or nothing when it can. A name is UTF-8 without control characters
// (U+0000 to U+001F, the tab and the line breaks among them, U+007F and U+0080 to U+009F, the
// next line U+0085 among them), which no message line
// or XML attribute keeps as they are, and without U+FFFE and U+FFFF, which XML cannot hold.
std::optional<std::string> terrainNameFault(std::string_view name);

// The text made a name by that rule: each byte that is not UTF-8 and each character a name may
// not hold as U+FFFD. For names taken from file names, which may hold anything.
std::string asTerrainName(std::string_view text);
