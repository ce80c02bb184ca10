// The VGA text picture, drawn cell by cell from the glyph atlas into a pixel buffer.
#include "vga/picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The cursor's scan lines, as the VGA's BIOS sets them for 16-line and 8-line cells.
bool CursorLine(int cellHeight, int line) {
    return cellHeight == 16 ? (line == 13 || line == 14) : (line == 6 || line == 7);
}

// The line-drawing codes: their 8th pixel column is repeated in the 9th, so lines join.
bool RepeatsEighthColumn(uint8_t code) {
    return code >= 0xC0 && code <= 0xDF;
}

}  // namespace

CellLook LookOf(const Frame& frame, bool cursorPhaseOn, int row, int column) {
    const Cell& cell = frame.video->At(row, column);
    CellLook look;
    look.code = cell.code;
    uint8_t attr = cell.attr;
    // The pointer, as the terminal device draws it: colours inverted, blink kept.
    if (frame.pointerVisible && row == frame.pointerRow && column == frame.pointerColumn) {
        attr = static_cast<uint8_t>(((attr & 0x77) ^ 0x77) | (attr & 0x80));
    }
    // The blank codes show only their background, in either blink phase.
    const bool blank = cell.code == 0 || cell.code == ' ' || cell.code == 0xFF;
    look.attr = attr & 0x7F;
    // A glyph in its own background colour shows nothing either: the cell's look is then its
    // background alone, whatever the code and the blink phase, so no blink edge redraws it.
    const bool unseen = (look.attr & 0x0F) == (look.attr >> 4);
    look.glyph = !blank && !unseen && ((attr & 0x80) == 0 || frame.blinkOn);
    if (!look.glyph) look.code = 0;
    look.cursor = frame.cursorVisible && cursorPhaseOn && row == frame.cursorRow &&
                  column == frame.cursorColumn;
    return look;
}

void RenderCell(const CellLook& look, const GlyphAtlas& atlas, int rows, int row, int column,
                uint32_t* pixels) {
    const int height = CellHeight(rows);
    const uint32_t foreground = kVgaPalette[look.attr & 0x0F];
    const uint32_t background = kVgaPalette[(look.attr >> 4) & 0x07];
    const bool ninth = RepeatsEighthColumn(look.code);
    uint32_t* origin = pixels + (row - 1) * height * kPictureWidth + (column - 1) * kCellWidth;
    for (int line = 0; line < height; ++line) {
        uint32_t* out = origin + line * kPictureWidth;
        if (look.cursor && CursorLine(height, line)) {
            for (int x = 0; x < kCellWidth; ++x) out[x] = foreground;
            continue;
        }
        unsigned bits = look.glyph ? atlas.Row(height, look.code, line) : 0;
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80u >> x)) ? foreground : background;
        out[8] = (ninth && (bits & 1u)) ? foreground : background;
    }
}

void RenderFrame(const Frame& frame, const GlyphAtlas& atlas, bool cursorPhaseOn,
                 uint32_t* pixels) {
    const int rows = frame.video->rows;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            RenderCell(LookOf(frame, cursorPhaseOn, row, column), atlas, rows, row, column, pixels);
        }
    }
}

PixelRect RenderChangedCells(const Frame& frame, const GlyphAtlas& atlas, bool cursorPhaseOn,
                             bool all, CellLook* shown, uint32_t* pixels) {
    const int rows = frame.video->rows;
    int top = rows + 1, bottom = 0, left = kColumns + 1, right = 0;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const CellLook look = LookOf(frame, cursorPhaseOn, row, column);
            CellLook& known = shown[(row - 1) * kColumns + (column - 1)];
            if (!all && look == known) continue;
            known = look;
            RenderCell(look, atlas, rows, row, column, pixels);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            left = std::min(left, column);
            right = std::max(right, column);
        }
    }
    if (bottom == 0) return PixelRect{};
    const int height = CellHeight(rows);
    return PixelRect{(left - 1) * kCellWidth, (top - 1) * height, (right - left + 1) * kCellWidth,
                     (bottom - top + 1) * height};
}

bool SavePicture(const uint32_t* pixels, const std::string& path, std::string& error) {
    // A 24-bit BMP, bottom row first; 720 pixels of 3 bytes fill whole 4-byte rows.
    constexpr uint32_t kHeader = 54;
    constexpr uint32_t kData = kPictureWidth * kPictureHeight * 3;
    std::vector<uint8_t> bytes(kHeader + kData, 0);
    auto put = [&bytes](std::size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, kHeader + kData, 4);
    put(10, kHeader, 4);
    put(14, 40, 4);
    put(18, kPictureWidth, 4);
    put(22, kPictureHeight, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, kData, 4);
    std::size_t at = kHeader;
    for (int y = kPictureHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kPictureWidth; ++x, at += 3) put(at, pixels[y * kPictureWidth + x], 3);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool saved =
        file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0) saved = false;
    if (!saved) error = "cannot write " + path + ": " + std::strerror(errno);
    return saved;
}

bool CursorPhaseOn(double seconds) {
    return BlinkPhaseOn(seconds, kCursorHalfPeriod);
}

double NextCursorToggle(double seconds) {
    return NextBlinkEdge(seconds, kCursorHalfPeriod);
}
