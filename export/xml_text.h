#pragma once
// Text inside the XML files a set is written to (tileset.tsx, sample.tmx, map.tmx).
#include <string>
#include <string_view>

// The text for an XML attribute value or element text, in either kind of quotes: & < > " ' as
// entities; tab, line feed and carriage return as character references, which an attribute
// keeps (as they are, XML reads them as spaces); each character XML 1.0 cannot hold (the other
// control characters, U+FFFE and U+FFFF) and each byte that is not UTF-8 as U+FFFD.
std::string xmlEscaped(std::string_view text);
