// Frames to terminal output: colours, glyphs, and the cells that changed since the last frame.
#include "terminal/terminal_paint.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/vga_palette.h"
#include "terminal/terminal_caps.h"

namespace {

// The PC colours in the 256-colour palette: the nearest entries of its colour cube and grey
// ramp to the PC's own (brown is the PC's dark orange, not the dark yellow of ANSI colour 3).
constexpr std::array<int, 16> kPalette256 = {
    16,   // black
    19,   // blue
    34,   // green
    37,   // cyan
    124,  // red
    127,  // magenta
    130,  // brown
    248,  // light grey
    240,  // dark grey
    63,   // light blue
    83,   // light green
    87,   // light cyan
    203,  // light red
    207,  // light magenta
    227,  // yellow
    231,  // white
};

// PC colour number (bits: 1 blue, 2 green, 4 red) to ANSI colour number (1 red, 2 green, 4 blue).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kClear = "\x1b[0m\x1b[H\x1b[2J";
constexpr uint8_t kFullBlock = 0xDB;

bool IsBlank(uint8_t code) {
    return code == 0x00 || code == 0x20 || code == 0xFF;
}

// The pen as the terminal sees it: PC colours that look the same in this depth count as one.
int PenForeground(ColourDepth depth, int colour) {
    return depth == ColourDepth::Mono ? (colour & 8) : colour;
}
int PenBackground(ColourDepth depth, int colour) {
    if (depth == ColourDepth::Mono) return colour != 0;
    return depth == ColourDepth::Ansi8 ? (colour & 7) : colour;
}

// The words of `text` in lines of at most `width` characters (longer words are cut).
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line, word;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.find(' ', at), text.size());
        word = text.substr(at, end - at);
        at = end + 1;
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// ";R;G;B" of a PC colour as the VGA shows it.
std::string DirectRgb(int pcColour) {
    const uint32_t rgb = kVgaPalette[static_cast<size_t>(pcColour)];
    return ";" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
           std::to_string(rgb & 0xFF);
}

}  // namespace

ColourDepth DepthForColours(int colours) {
    if (colours >= kDirectColours) return ColourDepth::Direct;
    if (colours >= 256) return ColourDepth::Palette256;
    if (colours >= 16) return ColourDepth::Ansi16;
    if (colours >= 8) return ColourDepth::Ansi8;
    return ColourDepth::Mono;
}

std::string ForegroundSgr(ColourDepth depth, int pcColour) {
    pcColour &= 15;
    bool bright = pcColour >= 8;
    int ansi = kAnsi[pcColour & 7];
    switch (depth) {
        case ColourDepth::Direct:
            return "38;2" + DirectRgb(pcColour);
        case ColourDepth::Palette256:
            return "38;5;" + std::to_string(kPalette256[pcColour]);
        case ColourDepth::Ansi16:
            return std::to_string((bright ? 90 : 30) + ansi);
        case ColourDepth::Ansi8:
            return (bright ? "1;" : "22;") + std::to_string(30 + ansi);
        case ColourDepth::Mono:
            return bright ? "1" : "22";
    }
    return "";
}

std::string BackgroundSgr(ColourDepth depth, int pcColour) {
    pcColour &= 15;
    bool bright = pcColour >= 8;
    int ansi = kAnsi[pcColour & 7];
    switch (depth) {
        case ColourDepth::Direct:
            return "48;2" + DirectRgb(pcColour);
        case ColourDepth::Palette256:
            return "48;5;" + std::to_string(kPalette256[pcColour]);
        case ColourDepth::Ansi16:
            return std::to_string((bright ? 100 : 40) + ansi);
        case ColourDepth::Ansi8:
            return std::to_string(40 + ansi);
        case ColourDepth::Mono:
            return pcColour != 0 ? "7" : "27";
    }
    return "";
}

bool FullBlockAsBackground(ColourDepth depth, int pcColour) {
    // Without bright colours a bright block keeps its glyph (drawn bold): as a background it
    // would turn dark.
    return depth == ColourDepth::Direct || depth == ColourDepth::Palette256 ||
           depth == ColourDepth::Ansi16 || pcColour < 8;
}

std::string WindowSizeBytes(int rows, int columns) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

std::string WindowSizeRequest::Ask(int rows, int terminalRows, int terminalColumns) {
    int wantRows = std::max(rows, terminalRows), wantColumns = std::max(kColumns, terminalColumns);
    if (wantRows == terminalRows && wantColumns == terminalColumns) return "";
    if (askedRows_ != 0 && askedRows_ >= wantRows && askedColumns_ >= wantColumns) return "";
    if (askedRows_ == 0) {
        oldRows_ = terminalRows;
        oldColumns_ = terminalColumns;
    }
    askedRows_ = std::max(askedRows_, wantRows);
    askedColumns_ = std::max(askedColumns_, wantColumns);
    return WindowSizeBytes(askedRows_, askedColumns_);
}

std::string WindowSizeRequest::GiveBack(int terminalRows, int terminalColumns) {
    bool ours = askedRows_ != 0 && terminalRows == askedRows_ && terminalColumns == askedColumns_;
    askedRows_ = askedColumns_ = 0;
    return ours ? WindowSizeBytes(oldRows_, oldColumns_) : "";
}

void ScreenPainter::Resize(int terminalRows, int terminalColumns) {
    terminalRows_ = terminalRows;
    terminalColumns_ = terminalColumns;
    messageRows_ = 0;
    Forget();
}

void ScreenPainter::Forget() {
    rows_ = 0;
    penForeground_ = penBackground_ = -1;
    cursorRow_ = -1;
    cursorShown_ = false;
}

ScreenPainter::Shown ScreenPainter::Visible(const Frame& frame, int row, int column) const {
    Cell cell = frame.video->At(row, column);
    if (frame.pointerVisible && row == frame.pointerRow && column == frame.pointerColumn) {
        cell.attr = PointerAttribute(cell.attr);
    }
    if (cell.Blinks() && !frame.blinkOn) cell.code = 0x20;
    uint8_t foreground = cell.attr & 0x0F, background = (cell.attr >> 4) & 0x07;
    if (cell.code == kFullBlock && FullBlockAsBackground(depth_, foreground)) {
        return Shown{0x20, 0, foreground, true};
    }
    // A blank shows only its background: its foreground may be anything.
    if (IsBlank(cell.code)) return Shown{0x20, 0, background, true};
    return Shown{cell.code, foreground, background, true};
}

std::string ScreenPainter::Paint(const Frame& frame) {
    std::string out;
    int rows = frame.video->rows;
    if (rows != rows_) {
        // Cleared in black where the terminal erases in the current background; the margins
        // are then written over for those that erase in their own.
        out += "\x1b[0;" + BackgroundSgr(depth_, 0) + "m\x1b[H\x1b[2J";
        rows_ = rows;
        top_ = (terminalRows_ - rows) / 2;
        left_ = (terminalColumns_ - kColumns) / 2;
        for (Shown& s : shown_) s.valid = false;
        penForeground_ = -1;
        penBackground_ = PenBackground(depth_, 0);
        cursorRow_ = -1;
        messageRows_ = 0;
        PaintMargins(out);
    }
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            Shown cell = Visible(frame, row, column);
            Shown& was = shown_[(row - 1) * kColumns + (column - 1)];
            if (was == cell) continue;
            MoveTo(out, row, column);
            SetColours(out, cell);
            Glyph(out, cell.code);
            was = cell;
        }
    }
    PaintCursor(out, frame);
    return out;
}

void ScreenPainter::MoveTo(std::string& out, int row, int column) {
    MoveToTerminal(out, top_ + row, left_ + column);
}

// The rows above and below the screen, and the columns beside it, in black (the pen is black).
void ScreenPainter::PaintMargins(std::string& out) {
    for (int r = 1; r <= terminalRows_; ++r) {
        bool beside = r > top_ && r <= top_ + rows_;
        int right = left_ + kColumns + 1;
        if (!beside || left_ > 0) {
            MoveToTerminal(out, r, 1);
            int count = beside ? left_ : terminalColumns_;
            out.append(static_cast<size_t>(count), ' ');
            cursorColumn_ += count;
        }
        if (beside && right <= terminalColumns_) {
            MoveToTerminal(out, r, right);
            out.append(static_cast<size_t>(terminalColumns_ - right + 1), ' ');
            cursorColumn_ += terminalColumns_ - right + 1;
        }
        if (cursorColumn_ > terminalColumns_) cursorRow_ = -1;
    }
}

void ScreenPainter::MoveToTerminal(std::string& out, int r, int c) {
    if (r == cursorRow_ && c == cursorColumn_) return;
    char buffer[32];
    if (r == cursorRow_) {
        std::snprintf(buffer, sizeof buffer, "\x1b[%dG", c);
    } else if (c == 1) {
        std::snprintf(buffer, sizeof buffer, "\x1b[%dH", r);
    } else {
        std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", r, c);
    }
    out += buffer;
    cursorRow_ = r;
    cursorColumn_ = c;
}

void ScreenPainter::SetColours(std::string& out, const Shown& cell) {
    int penFg = PenForeground(depth_, cell.foreground);
    int penBg = PenBackground(depth_, cell.background);
    bool fgChanged = penFg != penForeground_ && !IsBlank(cell.code);
    bool bgChanged = penBg != penBackground_;
    if (!fgChanged && !bgChanged) return;
    std::string sgr;
    if (fgChanged) sgr = ForegroundSgr(depth_, cell.foreground);
    if (bgChanged) {
        if (!sgr.empty()) sgr += ';';
        sgr += BackgroundSgr(depth_, cell.background);
    }
    out += "\x1b[" + sgr + "m";
    if (fgChanged) penForeground_ = penFg;
    penBackground_ = penBg;
}

void ScreenPainter::Glyph(std::string& out, uint8_t code) {
    if (utf8_) {
        out += Cp437Utf8(code);
    } else {
        out += Cp437Ascii(code);
    }
    // Past the last column the terminal's cursor waits to wrap: its place is unknown.
    if (++cursorColumn_ > terminalColumns_) cursorRow_ = -1;
}

void ScreenPainter::PaintCursor(std::string& out, const Frame& frame) {
    if (frame.cursorVisible) {
        MoveTo(out, frame.cursorRow, frame.cursorColumn);
        if (!cursorShown_) out += "\x1b[?25h";
        cursorShown_ = true;
    } else if (cursorShown_) {
        out += "\x1b[?25l";
        cursorShown_ = false;
    }
}

std::string ScreenPainter::TooSmall(int rows) {
    if (rows == messageRows_ && terminalRows_ == messageTerminalRows_ &&
        terminalColumns_ == messageTerminalColumns_) {
        return "";
    }
    std::string out(kClear);
    if (cursorShown_) out += "\x1b[?25l";
    Forget();
    messageRows_ = rows;
    messageTerminalRows_ = terminalRows_;
    messageTerminalColumns_ = terminalColumns_;
    // One sentence a line, each wrapped on its own, so that a size is never split.
    const std::string text[] = {
        "The screen needs " + std::to_string(kColumns) + " x " + std::to_string(rows) +
            " characters;",
        "this terminal has " + std::to_string(terminalColumns_) + " x " +
            std::to_string(terminalRows_) + ".",
        "Enlarge the window to go on.",
    };
    std::vector<std::string> ways = {"Ctrl-C ends the game."};
    if (windowOffered_) ways.push_back("Started with --window, it plays in a window of its own.");
    size_t width = terminalColumns_ > 1 ? static_cast<size_t>(terminalColumns_) : 1;
    std::vector<std::string> lines, wayLines;
    for (const std::string& sentence : text) {
        for (std::string& line : Wrap(sentence, width)) lines.push_back(std::move(line));
    }
    for (const std::string& sentence : ways) {
        for (std::string& line : Wrap(sentence, width)) wayLines.push_back(std::move(line));
    }
    // The ways on stand apart from the sizes where the terminal has a row to spare for that;
    // rows that do not fit are left off from the bottom.
    if (lines.size() + 1 + wayLines.size() <= static_cast<size_t>(terminalRows_)) {
        lines.emplace_back();
    }
    lines.insert(lines.end(), wayLines.begin(), wayLines.end());
    for (int i = 0; i < static_cast<int>(lines.size()) && i < terminalRows_; ++i) {
        std::string line = lines[i];
        // Nothing in the bottom-right cell: some terminals scroll when it is written.
        if (i == terminalRows_ - 1 && line.size() >= width) line.resize(width - 1);
        out += "\x1b[" + std::to_string(i + 1) + "H" + line;
    }
    return out;
}
