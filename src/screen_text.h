// A line of a screen table and the small pieces the screens are written with.
//
// Coordinates: (row, column), both from 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// One text of a screen table: where it stands, its colours, its characters.
struct ScreenText {
    int16_t row;
    int16_t column;
    int16_t foreground;
    int16_t background;
    std::string text;
};

// `count` copies of the character `code` (none for a count below 1).
inline std::string Repeat(int code, int count) {
    return std::string(static_cast<size_t>(std::max(count, 0)), static_cast<char>(code));
}

// Writes one table text: cursor, colours, then the text with WriteLine, or with WriteText
// (the cursor left just after it) when not `lineEnd`.
void WriteScreenText(const ScreenText& item, bool lineEnd = true);
