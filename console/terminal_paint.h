// What the terminal is sent to show a frame: the PC colours in the terminal's colours, each
// code as its CP437 glyph, and only the cells that differ from what the terminal shows now.
//
// Coordinates: screen cells (row, column) from 1; the terminal's own cells are also counted
// from 1, and the 80-column screen sits centred in them (Top() and Left() are the offsets).
// The bytes are ECMA-48 sequences (cursor position, SGR colours); nothing here touches the tty.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device.h"

// How the terminal can show colour.
enum class ColourDepth {
    Palette256,  // the 256-colour palette: each PC colour exactly
    Ansi16,      // the 16 ANSI colours: normal and bright
    Ansi8,       // 8 ANSI colours, bold for the bright foregrounds
    Mono,        // no colour: bold for bright, reverse video for a coloured background
};

// The SGR parameters that select a PC foreground (0-15) or background (0-7) colour, e.g.
// "38;5;130" for brown in the 256-colour palette, or "31" for red among the ANSI colours.
std::string ForegroundSgr(ColourDepth depth, int pcColour);
std::string BackgroundSgr(ColourDepth depth, int pcColour);

// The attribute of the cell under the mouse pointer: colours inverted, blink kept.
inline uint8_t PointerAttribute(uint8_t attr) {
    return static_cast<uint8_t>(((attr & 0x77) ^ 0x77) | (attr & 0x80));
}

class ScreenPainter {
  public:
    ScreenPainter(ColourDepth depth, bool utf8) : depth_(depth), utf8_(utf8) {}

    // The terminal now has this size and shows nothing we know of: the next Paint clears it and
    // draws every cell.
    void Resize(int terminalRows, int terminalColumns);
    void Forget();

    // Whether a screen of this many rows fits in the terminal.
    bool Fits(int rows) const { return rows <= terminalRows_ && kColumns <= terminalColumns_; }
    // Offsets of the centred screen: screen row r is terminal row Top() + r.
    int Top() const { return top_; }
    int Left() const { return left_; }

    // The bytes that turn what the terminal shows into the frame (which must fit): nothing for
    // an unchanged frame.
    std::string Paint(const Frame& frame);

    // The message of a terminal too small for a screen of `rows` rows; written once for each
    // size (nothing while neither changes).
    std::string TooSmall(int rows);

    // The terminal's cursor stands in an unknown place (text was written behind our back).
    void LoseCursor() { cursorRow_ = -1; }

  private:
    struct Shown {
        uint8_t code = 0;
        uint8_t attr = 0;
        bool valid = false;
    };
    // A cell as the terminal shows it: blink phase and pointer applied.
    Shown Visible(const Frame& frame, int row, int column) const;
    void MoveTo(std::string& out, int row, int column);
    void SetColours(std::string& out, const Shown& cell);
    void Glyph(std::string& out, uint8_t code);
    void PaintCursor(std::string& out, const Frame& frame);

    ColourDepth depth_;
    bool utf8_;
    int terminalRows_ = 0, terminalColumns_ = 0;
    int top_ = 0, left_ = 0;
    int rows_ = 0;  // rows of the screen shown; 0 after Resize
    std::array<Shown, kMaxRows * kColumns> shown_{};
    int penForeground_ = -1, penBackground_ = -1;  // -1: unknown
    int cursorRow_ = -1, cursorColumn_ = -1;       // where the terminal's cursor is; -1 unknown
    bool cursorShown_ = false;
    int messageRows_ = 0, messageTerminalRows_ = 0, messageTerminalColumns_ = 0;
};
