// Video memory: rows x 80 cells of {CP437 code, PC attribute}.
//
// Coordinates: (row, column), both from 1. The attribute is the PC's byte: bits 0-3 foreground,
// bits 4-6 background, bit 7 blink.
#pragma once

#include <array>
#include <cstdint>

struct Cell {
    uint8_t code = 0;
    uint8_t attr = 0;
    bool operator==(const Cell&) const = default;
    int Foreground() const { return attr & 0x0F; }
    int Background() const { return (attr >> 4) & 0x07; }
    bool Blinks() const { return (attr & 0x80) != 0; }
};

inline constexpr int kColumns = 80;
inline constexpr int kMaxRows = 50;

struct VideoMemory {
    int rows = 25;
    std::array<Cell, kMaxRows * kColumns> cells{};

    Cell& At(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
    const Cell& At(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }
    // Whether a cell in the rows in force blinks visibly (a blinking blank looks the same in
    // both phases).
    bool HasBlinkingCell() const;
};

// The attribute byte for SetColors (foreground 0..31, background 0..7).
inline uint8_t MakeAttribute(int foreground, int background) {
    return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                ((foreground & 0x10) ? 0x80 : 0));
}
