#pragma once
#include <string>
#include <string_view>

// Message texts end their lines with CR LF, as the boxes of the first version showed them.
// The same text with each CR LF made one LF, for a terminal or a toolkit that breaks lines at
// LF alone; any other CR stays.
inline std::string withLineFeeds(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') folded.push_back(text[i]);
    return folded;
}
