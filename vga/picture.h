// The picture a VGA shows in text mode: 720 x 400 pixels for both screen sizes, 9 x 16 cells
// for 80 x 25 and 9 x 8 cells for 80 x 50, in the VGA's 16 colours. Each cell is drawn from the
// glyph atlas with the blink phase, the pointer and the cursor's scan lines applied; the
// line-drawing codes 0xC0..0xDF repeat their 8th pixel column in the 9th. A picture can be saved
// as a BMP (SavePicture).
//
// Coordinates: pixels (x, y) from (0, 0) at the top left, row-major, 0x00RRGGBB; screen cells
// (row, column) from 1 as in device.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/device.h"
#include "console/vga_palette.h"
#include "vga/glyph_atlas.h"

inline constexpr int kPictureWidth = 720;
inline constexpr int kPictureHeight = 400;
inline constexpr int kCellWidth = 9;

// A rectangle of pixels: of the picture, or of the window (the picture's place in it).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Pixel rows of a cell on a screen of `rows` rows: 16 for 25 rows, 8 for 50.
inline int CellHeight(int rows) {
    return rows > 25 ? 8 : 16;
}

// What one cell shows, with the blink phase, the pointer and the cursor applied; two cells
// that look the same compare equal (a cell showing only its background has code 0).
struct CellLook {
    uint8_t code = 0;
    uint8_t attr = 0;    // blink bit cleared; pointer inversion applied
    bool glyph = false;  // the character is drawn (false: background only, a blink-off phase)
    bool cursor = false;
    bool operator==(const CellLook&) const = default;
};
CellLook LookOf(const Frame& frame, bool cursorPhaseOn, int row, int column);

// Draws one cell as it looks into a 720 x 400 picture.
void RenderCell(const CellLook& look, const GlyphAtlas& atlas, int rows, int row, int column,
                uint32_t* pixels);

// Draws into a 720 x 400 picture the cells of the frame whose look differs from the one `shown`
// holds for them (every cell when `all`), and keeps their new looks there (`shown`: a look for
// each of the frame's rows x 80 cells, or more). The changed cells' rectangle of the picture;
// width 0 when no cell changed.
PixelRect RenderChangedCells(const Frame& frame, const GlyphAtlas& atlas, bool cursorPhaseOn,
                             bool all, CellLook* shown, uint32_t* pixels);

// The VGA picture of a frame: 720 x 400 pixels. `cursorPhaseOn`: the text cursor, when the frame
// shows one, is in the lit half of its cycle.
void RenderFrame(const Frame& frame, const GlyphAtlas& atlas, bool cursorPhaseOn, uint32_t* pixels);

// Writes a 720 x 400 picture as a 24-bit BMP file (ImageMagick turns it into a PNG). False,
// with the reason, when the file cannot be written.
bool SavePicture(const uint32_t* pixels, const std::string& path, std::string& error);

// The cursor's cycle: twice the rate of blinking text (the VGA's 16 frames against 32), on the
// same device clock, so its edges fall on the text's edges.
inline constexpr double kCursorHalfPeriod = kBlinkHalfPeriod / 2;
bool CursorPhaseOn(double seconds);
// The first cursor edge after `seconds`.
double NextCursorToggle(double seconds);
