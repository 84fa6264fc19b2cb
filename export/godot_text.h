#pragma once
// Strings inside the files of Godot's text format a set is written to (tileset.tres, sample.tscn).
#include <string>
#include <string_view>

// The text as a string of Godot's text format, in double quotes: backslash and double quote
// escaped, and control characters as \n, \r, \t or \u and four hex digits, so that a string
// stays on its line. Other characters stay as they are: Godot reads a file's string byte by
// byte, applies the escapes, then reads the result as UTF-8, so a \u escape of a character past
// U+007F would come back as something else. Each byte that is not UTF-8, and a zero character
// (which ends Godot's string), as U+FFFD.
std::string godotString(std::string_view text);
