// What the terminal is sent to show a frame: the PC colours in the terminal's colours, each
// code as its CP437 glyph, and only the cells that differ from what the terminal shows now.
// The VGA's own colours in 24-bit colour, else the nearest the terminal has; the pointer and
// blinking text drawn into the cells; the screen centred in black surroundings; a full block
// painted as a cell of its colour; the message that the terminal is too small, and the request
// that its window grow.
//
// Coordinates: screen cells (row, column) from 1; the terminal's own cells are also counted
// from 1, and the 80-column screen sits centred in them (Top() and Left() are the offsets).
// The bytes are ECMA-48 sequences (cursor position, SGR colours); nothing here touches the tty.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/device.h"

// How the terminal can show colour.
enum class ColourDepth {
    Direct,      // 24-bit colour: each PC colour as the VGA shows it
    Palette256,  // the 256-colour palette: the nearest entry to each PC colour
    Ansi16,      // the 16 ANSI colours: normal and bright
    Ansi8,       // 8 ANSI colours, bold for the bright foregrounds
    Mono,        // no colour: bold for bright, reverse video for a coloured background
};

// The depth for a count of colours (terminal_caps.h ChooseColours).
ColourDepth DepthForColours(int colours);

// The SGR parameters that select a PC colour (0-15) as foreground or background, e.g.
// "38;2;170;85;0" for brown in 24-bit colour, "38;5;130" in the 256-colour palette, or "31" for
// red among the ANSI colours. The
// PC's backgrounds are 0-7; a bright background (a full block's colour) exists only where the
// depth has bright colours: 8 colours show it dark.
std::string ForegroundSgr(ColourDepth depth, int pcColour);
std::string BackgroundSgr(ColourDepth depth, int pcColour);

// The attribute of the cell under the mouse pointer: colours inverted, blink kept.
inline uint8_t PointerAttribute(uint8_t attr) {
    return static_cast<uint8_t>(((attr & 0x77) ^ 0x77) | (attr & 0x80));
}

// Whether a full block (code 0xDB) of this foreground is painted as a blank cell of that
// background colour, so that no seam of the cell's background shows through a font's narrower
// block: wherever the depth can show the colour as a background.
bool FullBlockAsBackground(ColourDepth depth, int pcColour);

// The window-size request (CSI 8 ; rows ; columns t): some terminals take it and resize their
// window; others ignore it, and the message that the terminal is too small stays.
class WindowSizeRequest {
  public:
    // The request for a window of at least `rows` x 80 when the terminal is smaller; "" when it
    // is large enough, or when as much was asked for already (the terminal ignored it, or the
    // user made the window smaller again: neither is asked twice).
    std::string Ask(int rows, int terminalRows, int terminalColumns);
    // The request that gives back the size the terminal had before the first Ask; "" when
    // nothing was asked or the window no longer has the size asked for (the request was
    // ignored, or the user resized it since). Asking starts afresh after it.
    std::string GiveBack(int terminalRows, int terminalColumns);

  private:
    int askedRows_ = 0, askedColumns_ = 0;  // 0: nothing asked
    int oldRows_ = 0, oldColumns_ = 0;
};

// The bytes of the window-size request for rows x columns.
std::string WindowSizeBytes(int rows, int columns);

class ScreenPainter {
  public:
    // `windowOffered`: a display is there, so the too-small message also names --window.
    ScreenPainter(ColourDepth depth, bool utf8, bool windowOffered = false)
        : depth_(depth), utf8_(utf8), windowOffered_(windowOffered) {}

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
    // an unchanged frame. After a new terminal size or screen size the terminal is cleared
    // and the cells around the screen are painted black, as the PC's surroundings.
    std::string Paint(const Frame& frame);

    // The message of a terminal too small for a screen of `rows` rows: the sizes, then the ways
    // on without a larger window (Ctrl-C; --window where a display is there). Written once for
    // each size (nothing while neither changes).
    std::string TooSmall(int rows);

    // The terminal's cursor stands in an unknown place (text was written behind our back).
    void LoseCursor() { cursorRow_ = -1; }

  private:
    struct Shown {
        uint8_t code = 0;
        uint8_t foreground = 0, background = 0;  // PC colours 0-15
        bool valid = false;
        bool operator==(const Shown&) const = default;
    };
    // A cell as the terminal shows it: blink phase and pointer applied.
    Shown Visible(const Frame& frame, int row, int column) const;
    void MoveTo(std::string& out, int row, int column);
    void MoveToTerminal(std::string& out, int row, int column);
    void PaintMargins(std::string& out);
    void SetColours(std::string& out, const Shown& cell);
    void Glyph(std::string& out, uint8_t code);
    void PaintCursor(std::string& out, const Frame& frame);

    ColourDepth depth_;
    bool utf8_;
    bool windowOffered_;
    int terminalRows_ = 0, terminalColumns_ = 0;
    int top_ = 0, left_ = 0;
    int rows_ = 0;  // rows of the screen shown; 0 after Resize
    std::array<Shown, kMaxRows * kColumns> shown_{};
    int penForeground_ = -1, penBackground_ = -1;  // -1: unknown
    int cursorRow_ = -1, cursorColumn_ = -1;       // where the terminal's cursor is; -1 unknown
    bool cursorShown_ = false;
    int messageRows_ = 0, messageTerminalRows_ = 0, messageTerminalColumns_ = 0;
};
