// Frames painted into a virtual terminal (libvterm) and read back cell by cell.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/vga_palette.h"
#include "terminal/terminal_paint.h"
#include "tests/support/test_names.h"

namespace {

// A terminal in memory that shows what it is sent.
class VirtualTerminal {
  public:
    VirtualTerminal(int rows, int columns, bool utf8 = true)
        : vt_(vterm_new(rows, columns), vterm_free) {
        vterm_set_utf8(vt_.get(), utf8);
        screen_ = vterm_obtain_screen(vt_.get());
        vterm_screen_reset(screen_, 1);
    }
    void Feed(const std::string& bytes) {
        vterm_input_write(vt_.get(), bytes.data(), bytes.size());
    }
    // The cell at (row, column), both from 1.
    VTermScreenCell At(int row, int column) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    char32_t Glyph(int row, int column) const {
        VTermScreenCell cell = At(row, column);
        return cell.chars[0] == 0 ? U' ' : cell.chars[0];
    }
    VTermPos Cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
        return pos;
    }

  private:
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_;
};

int Index(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// A frame of the given video memory, nothing blinking off, no pointer, no cursor.
Frame FrameOf(const VideoMemory& video) {
    Frame frame;
    frame.video = &video;
    return frame;
}

// Every byte outside escape sequences is printable: no code of video memory became a control.
bool OnlyPrintableOutsideSequences(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

VideoMemory AllCodes() {
    VideoMemory video;
    for (int code = 0; code < 256; ++code) {
        video.At(1 + code / 32, 1 + code % 32) = Cell{static_cast<uint8_t>(code), 0x07};
    }
    return video;
}

TEST(TerminalPaint, EveryCodeShowsItsCp437Glyph) {
    VideoMemory video = AllCodes();
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "utf-8" : "ascii");
        ScreenPainter painter(ColourDepth::Palette256, utf8);
        painter.Resize(25, 80);
        std::string bytes = painter.Paint(FrameOf(video));
        EXPECT_TRUE(OnlyPrintableOutsideSequences(bytes));
        VirtualTerminal term(25, 80, utf8);
        term.Feed(bytes);
        EXPECT_EQ(Index(term.At(1 + 0xDB / 32, 1 + 0xDB % 32).bg), 248);
        for (int code = 0; code < 256; ++code) {
            char32_t want = utf8 ? Cp437Glyph(static_cast<uint8_t>(code))
                                 : static_cast<char32_t>(Cp437Ascii(static_cast<uint8_t>(code)));
            if (want == 0xA0) want = U' ';  // libvterm shows a no-break space as a blank
            if (code == 0xDB) want = U' ';  // the full block: a cell of its colour
            EXPECT_EQ(term.Glyph(1 + code / 32, 1 + code % 32), want) << "code " << code;
        }
    }
}

TEST(TerminalPaint, ColoursInEachDepth) {
    struct Case {
        ColourDepth depth;
        int colour;
        const char* foreground;
        const char* background;
    };
    const Case cases[] = {
        {ColourDepth::Direct, 6, "38;2;170;85;0", "48;2;170;85;0"},  // the VGA's brown
        {ColourDepth::Direct, 1, "38;2;0;0;170", "48;2;0;0;170"},
        {ColourDepth::Direct, 8, "38;2;85;85;85", "48;2;85;85;85"},
        {ColourDepth::Direct, 14, "38;2;255;255;85", "48;2;255;255;85"},
        {ColourDepth::Palette256, 6, "38;5;130", "48;5;130"},  // brown, not dark yellow
        {ColourDepth::Palette256, 1, "38;5;19", "48;5;19"},
        {ColourDepth::Palette256, 14, "38;5;227", "48;5;227"},  // bright: a full block's
        {ColourDepth::Palette256, 15, "38;5;231", "48;5;231"},
        {ColourDepth::Ansi16, 1, "34", "44"},  // PC blue is ANSI 4
        {ColourDepth::Ansi16, 4, "31", "41"},  // PC red is ANSI 1
        {ColourDepth::Ansi16, 12, "91", "101"},
        {ColourDepth::Ansi16, 14, "93", "103"},
        {ColourDepth::Ansi16, 6, "33", "43"},
        {ColourDepth::Ansi8, 9, "1;34", "44"},  // no bright backgrounds: the dark one
        {ColourDepth::Ansi8, 3, "22;36", "46"},
        {ColourDepth::Mono, 15, "1", "7"},
        {ColourDepth::Mono, 0, "22", "27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(ForegroundSgr(c.depth, c.colour), c.foreground);
        EXPECT_EQ(BackgroundSgr(c.depth, c.colour), c.background);
    }
}

TEST(TerminalPaint, CellsCarryTheirColoursInThePalette) {
    VideoMemory video;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) video.At(1 + bg, 1 + fg) = Cell{'X', MakeAttribute(fg, bg)};
    }
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    term.Feed(painter.Paint(FrameOf(video)));
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            VTermScreenCell cell = term.At(1 + bg, 1 + fg);
            EXPECT_EQ("38;5;" + std::to_string(Index(cell.fg)),
                      ForegroundSgr(ColourDepth::Palette256, fg));
            EXPECT_EQ("48;5;" + std::to_string(Index(cell.bg)),
                      BackgroundSgr(ColourDepth::Palette256, bg));
        }
    }
}

// In 24-bit colour every cell has the VGA's own colours, and a full block, bright ones too, is a
// blank of its colour.
TEST(TerminalPaint, CellsCarryTheVgaColoursInDirectColour) {
    VideoMemory video;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) video.At(1 + bg, 1 + fg) = Cell{'X', MakeAttribute(fg, bg)};
    }
    video.At(10, 1) = Cell{0xDB, MakeAttribute(14, 1)};
    ScreenPainter painter(ColourDepth::Direct, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    term.Feed(painter.Paint(FrameOf(video)));
    auto rgb = [](const VTermColor& colour) -> int64_t {
        if (!VTERM_COLOR_IS_RGB(&colour)) return -1;
        return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
    };
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            SCOPED_TRACE(std::to_string(fg) + " on " + std::to_string(bg));
            VTermScreenCell cell = term.At(1 + bg, 1 + fg);
            EXPECT_EQ(rgb(cell.fg), kVgaPalette[fg]);
            EXPECT_EQ(rgb(cell.bg), kVgaPalette[bg]);
        }
    }
    EXPECT_EQ(term.Glyph(10, 1), U' ');
    EXPECT_EQ(rgb(term.At(10, 1).bg), 0xFFFF55);
}

TEST(TerminalPaint, BrightWithoutBrightColoursIsBold) {
    VideoMemory video;
    video.At(1, 1) = Cell{'A', MakeAttribute(12, 1)};
    video.At(1, 2) = Cell{'B', MakeAttribute(4, 1)};
    ScreenPainter painter(ColourDepth::Ansi8, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    term.Feed(painter.Paint(FrameOf(video)));
    EXPECT_TRUE(term.At(1, 1).attrs.bold);
    EXPECT_EQ(Index(term.At(1, 1).fg), 1);  // red
    EXPECT_EQ(Index(term.At(1, 1).bg), 4);  // blue
    EXPECT_FALSE(term.At(1, 2).attrs.bold);
}

TEST(TerminalPaint, OnlyChangedCellsAreWritten) {
    VideoMemory video;
    for (int row = 1; row <= 50; ++row) {
        for (int column = 1; column <= 80; ++column) {
            video.At(row, column) = Cell{static_cast<uint8_t>('A' + (row + column) % 26),
                                         MakeAttribute(row % 16, column % 8)};
        }
    }
    video.rows = 50;
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(50, 80);
    VirtualTerminal term(50, 80);
    term.Feed(painter.Paint(FrameOf(video)));
    EXPECT_EQ(painter.Paint(FrameOf(video)), "");  // unchanged: nothing at all

    Cell& cell = video.At(20, 40);
    cell.code = '#';
    std::string bytes = painter.Paint(FrameOf(video));
    term.Feed(bytes);
    EXPECT_EQ(term.Glyph(20, 40), U'#');
    EXPECT_EQ(term.Glyph(20, 39), static_cast<char32_t>('A' + (20 + 39) % 26));
    EXPECT_LE(bytes.size(), 32u);  // a move, at most both colours, the glyph
    EXPECT_EQ(painter.Paint(FrameOf(video)), "");
}

TEST(TerminalPaint, BlinkingCellsShowOnlyTheirBackgroundInTheOffPhase) {
    VideoMemory video;
    video.At(3, 5) = Cell{'B', MakeAttribute(16 + 14, 1)};
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    Frame frame = FrameOf(video);
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(term.Glyph(3, 5), U'B');
    EXPECT_FALSE(term.At(3, 5).attrs.blink);  // blinking is ours, not the terminal's
    frame.blinkOn = false;
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(term.Glyph(3, 5), U' ');
    EXPECT_EQ(Index(term.At(3, 5).bg), 19);
    frame.blinkOn = true;
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(term.Glyph(3, 5), U'B');
}

TEST(TerminalPaint, PointerInvertsTheColoursOfItsCell) {
    EXPECT_EQ(PointerAttribute(0x1E), 0x61);  // yellow on blue: brown on grey (bright lost)
    EXPECT_EQ(PointerAttribute(0x07), 0x70);
    EXPECT_EQ(PointerAttribute(0x9E), 0xE1);  // blink kept
    VideoMemory video;
    video.At(2, 2) = Cell{'P', 0x07};
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    Frame frame = FrameOf(video);
    frame.pointerVisible = true;
    frame.pointerRow = frame.pointerColumn = 2;
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(Index(term.At(2, 2).bg), 248);
    EXPECT_EQ(Index(term.At(2, 2).fg), 16);
    frame.pointerColumn = 3;
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(Index(term.At(2, 2).bg), 16);
    EXPECT_EQ(Index(term.At(2, 3).bg), 248);
}

TEST(TerminalPaint, ScreenSitsCentredInALargerTerminal) {
    VideoMemory video;
    video.rows = 50;
    video.At(1, 1) = Cell{'1', 0x07};
    video.At(50, 80) = Cell{'2', 0x07};
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(61, 101);
    VirtualTerminal term(61, 101);
    term.Feed(painter.Paint(FrameOf(video)));
    EXPECT_EQ(painter.Top(), 5);
    EXPECT_EQ(painter.Left(), 10);
    EXPECT_EQ(term.Glyph(6, 11), U'1');
    EXPECT_EQ(term.Glyph(55, 90), U'2');
}

TEST(TerminalPaint, TextCursorShowsWhereTheFrameSays) {
    VideoMemory video;
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    Frame frame = FrameOf(video);
    frame.cursorVisible = true;
    frame.cursorRow = 12;
    frame.cursorColumn = 30;
    std::string bytes = painter.Paint(frame);
    term.Feed(bytes);
    EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(term.Cursor().row, 11);
    EXPECT_EQ(term.Cursor().col, 29);
    EXPECT_EQ(painter.Paint(frame), "");
    frame.cursorVisible = false;
    EXPECT_EQ(painter.Paint(frame), "\x1b[?25l");
}

TEST(TerminalPaint, TooSmallTerminalShowsTheSizesOnceThenTheScreenWhenLargeEnough) {
    VideoMemory video;
    video.rows = 50;
    video.At(1, 1) = Cell{'Z', 0x07};
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(24, 70);
    EXPECT_FALSE(painter.Fits(50));
    std::string message = painter.TooSmall(50);
    EXPECT_NE(message.find("80 x 50"), std::string::npos);
    EXPECT_NE(message.find("70 x 24"), std::string::npos);
    EXPECT_EQ(painter.TooSmall(50), "");  // no flicker while nothing changes
    painter.Resize(20, 30);
    VirtualTerminal small(20, 30);
    small.Feed(painter.TooSmall(50));
    std::string shown;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 30; ++column)
            shown += static_cast<char>(small.Glyph(row, column));
        shown += '\n';
    }
    EXPECT_NE(shown.find("80 x 50"), std::string::npos) << shown;
    painter.Resize(50, 80);
    ASSERT_TRUE(painter.Fits(50));
    VirtualTerminal term(50, 80);
    term.Feed(painter.Paint(FrameOf(video)));
    EXPECT_EQ(term.Glyph(1, 1), U'Z');
}

// The too-small message as a person reads it: the terminal's rows, trailing blanks left off.
std::vector<std::string> MessageRows(int rows, int columns, int screenRows, bool window) {
    ScreenPainter painter(ColourDepth::Palette256, true, window);
    painter.Resize(rows, columns);
    VirtualTerminal term(rows, columns);
    term.Feed(painter.TooSmall(screenRows));
    std::vector<std::string> shown;
    for (int row = 1; row <= rows; ++row) {
        std::string line;
        for (int column = 1; column <= columns; ++column) {
            line += static_cast<char>(term.Glyph(row, column));
        }
        line.erase(line.find_last_not_of(' ') + 1);
        shown.push_back(line);
    }
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    return shown;
}

struct TooSmallCase {
    const char* name;
    int rows, columns, screenRows;
    bool window;  // a display is there
    std::vector<std::string> shown;
};

class TooSmallMessage : public testing::TestWithParam<TooSmallCase> {};

// Under the sizes the message says how to go on without a larger window: Ctrl-C ends the game,
// and where a display is there --window plays in a window. Each sentence wraps on its own; a
// terminal too short for all leaves the blank line out, then the last lines.
TEST_P(TooSmallMessage, NamesTheSizesThenTheWaysOn) {
    const TooSmallCase& c = GetParam();
    EXPECT_EQ(MessageRows(c.rows, c.columns, c.screenRows, c.window), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalPaint, TooSmallMessage,
    testing::Values(
        TooSmallCase{"default_terminal_with_a_display",
                     24,
                     80,
                     25,
                     true,
                     {"The screen needs 80 x 25 characters;", "this terminal has 80 x 24.",
                      "Enlarge the window to go on.", "", "Ctrl-C ends the game.",
                      "Started with --window, it plays in a window of its own."}},
        TooSmallCase{"default_terminal_without_a_display",
                     24,
                     80,
                     25,
                     false,
                     {"The screen needs 80 x 25 characters;", "this terminal has 80 x 24.",
                      "Enlarge the window to go on.", "", "Ctrl-C ends the game."}},
        TooSmallCase{"forty_by_ten",
                     10,
                     40,
                     50,
                     true,
                     {"The screen needs 80 x 50 characters;", "this terminal has 40 x 10.",
                      "Enlarge the window to go on.", "", "Ctrl-C ends the game.",
                      "Started with --window, it plays in a", "window of its own."}},
        TooSmallCase{"six_rows_no_blank_line",
                     6,
                     40,
                     25,
                     true,
                     {"The screen needs 80 x 25 characters;", "this terminal has 40 x 6.",
                      "Enlarge the window to go on.", "Ctrl-C ends the game.",
                      "Started with --window, it plays in a", "window of its own."}},
        TooSmallCase{"three_rows_the_sizes_first",
                     3,
                     24,
                     25,
                     true,
                     {"The screen needs 80 x 25", "characters;", "this terminal has 24 x"}}),
    [](const testing::TestParamInfo<TooSmallCase>& p) { return std::string(p.param.name); });

// The colour a cell's foreground shows in a terminal that makes bold text bright (as xterm
// and the Linux console do): the palette index.
int ShownForeground(const VTermScreenCell& cell) {
    int index = Index(cell.fg);
    return cell.attrs.bold && index >= 0 && index < 8 ? index + 8 : index;
}

// Yellow on brown (player 2's pieces on the board, the top ten's frames) and brown next to
// yellow: two colours in every depth that has colours.
struct BrownCase {
    ColourDepth depth;
    const char* name;
    int yellow, brown;  // palette indices as the terminal shows them
};

class BrownAndYellow : public testing::TestWithParam<BrownCase> {};

TEST_P(BrownAndYellow, StayTwoColours) {
    const BrownCase& c = GetParam();
    VideoMemory video;
    video.At(1, 1) = Cell{'P', MakeAttribute(14, 6)};  // yellow on brown
    video.At(1, 2) = Cell{'B', MakeAttribute(6, 0)};   // brown
    video.At(1, 3) = Cell{'Y', MakeAttribute(14, 0)};  // yellow
    ScreenPainter painter(c.depth, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    term.Feed(painter.Paint(FrameOf(video)));
    EXPECT_EQ(ShownForeground(term.At(1, 1)), c.yellow);
    EXPECT_EQ(Index(term.At(1, 1).bg), c.brown);
    EXPECT_EQ(ShownForeground(term.At(1, 2)), c.brown);
    EXPECT_EQ(ShownForeground(term.At(1, 3)), c.yellow);
    EXPECT_NE(c.yellow, c.brown);
}

INSTANTIATE_TEST_SUITE_P(TerminalPaint, BrownAndYellow,
                         testing::Values(BrownCase{ColourDepth::Palette256, "palette", 227, 130},
                                         BrownCase{ColourDepth::Ansi16, "ansi16", 11, 3},
                                         BrownCase{ColourDepth::Ansi8, "ansi8_bold", 11, 3}),
                         [](const testing::TestParamInfo<BrownCase>& p) {
                             return std::string(p.param.name);
                         });

// A full block in each depth and state: what the terminal shows in its cell.
struct BlockCase {
    const char* name;
    ColourDepth depth;
    uint8_t attr;
    bool blinkOn, pointer;
    char32_t glyph;
    int background;  // palette index of the cell's background
    int foreground;  // of a glyph (as shown, bold bright), -1 for a blank
};

class FullBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(FullBlock, IsACellOfItsColourWithoutSeams) {
    const BlockCase& c = GetParam();
    VideoMemory video;
    video.At(4, 7) = Cell{0xDB, c.attr};
    ScreenPainter painter(c.depth, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    Frame frame = FrameOf(video);
    frame.blinkOn = c.blinkOn;
    frame.pointerVisible = c.pointer;
    frame.pointerRow = 4;
    frame.pointerColumn = 7;
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(term.Glyph(4, 7), c.glyph);
    EXPECT_EQ(Index(term.At(4, 7).bg), c.background);
    if (c.foreground >= 0) {
        EXPECT_EQ(ShownForeground(term.At(4, 7)), c.foreground);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TerminalPaint, FullBlock,
    testing::Values(
        BlockCase{"yellow_piece", ColourDepth::Palette256, 0x6E, true, false, U' ', 227, -1},
        BlockCase{"black_hole", ColourDepth::Palette256, 0x60, true, false, U' ', 16, -1},
        BlockCase{"white", ColourDepth::Palette256, 0x0F, true, false, U' ', 231, -1},
        BlockCase{"bright_in_16_colours", ColourDepth::Ansi16, 0x0E, true, false, U' ', 11, -1},
        BlockCase{"brown_in_16_colours", ColourDepth::Ansi16, 0x16, true, false, U' ', 3, -1},
        BlockCase{"dark_in_8_colours", ColourDepth::Ansi8, 0x04, true, false, U' ', 1, -1},
        // Without bright backgrounds a bright block stays a glyph, bold.
        BlockCase{"bright_in_8_colours", ColourDepth::Ansi8, 0x1E, true, false, U'\u2588', 4, 11},
        // Blinking: in the off phase only the cell's own background shows.
        BlockCase{"blinking_on", ColourDepth::Palette256, 0x9E, true, false, U' ', 227, -1},
        BlockCase{"blinking_off", ColourDepth::Palette256, 0x9E, false, false, U' ', 19, -1},
        // The pointer inverts the cell's colours first: white on black becomes black on grey,
        // blue on grey brown on black.
        BlockCase{"pointer_on_white", ColourDepth::Palette256, 0x0F, true, true, U' ', 16, -1},
        BlockCase{"pointer_on_blue", ColourDepth::Palette256, 0x71, true, true, U' ', 130, -1}),
    [](const testing::TestParamInfo<BlockCase>& p) { return std::string(p.param.name); });

// The second player's piece with shapes, a medium shade, is its glyph in every depth (only the
// full block is painted as a cell of its colour), and differs from the first player's piece
// also in ASCII and without colours.
TEST(TerminalPaint, ShadedPieceIsShownAsItsGlyphBesideTheBlock) {
    for (ColourDepth depth :
         {ColourDepth::Palette256, ColourDepth::Ansi16, ColourDepth::Ansi8, ColourDepth::Mono}) {
        for (bool utf8 : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(depth)) + (utf8 ? " UTF-8" : " ASCII"));
            VideoMemory video;
            video.At(4, 7) = Cell{0xDB, 0x0A};
            video.At(4, 11) = Cell{0xB1, 0x0E};
            ScreenPainter painter(depth, utf8);
            painter.Resize(25, 80);
            VirtualTerminal term(25, 80);
            term.Feed(painter.Paint(FrameOf(video)));
            EXPECT_EQ(term.Glyph(4, 11), utf8 ? U'\u2592' : U':');
            EXPECT_NE(term.Glyph(4, 7), term.Glyph(4, 11));
        }
    }
}

// A terminal that erases in its own background, not the current one (no "bce"): the bytes
// of a clear leave the default colour behind, as such a terminal would.
std::string WithoutBackgroundErase(std::string bytes, ColourDepth depth) {
    const std::string clear = "\x1b[2J";
    size_t at = bytes.find(clear);
    if (at != std::string::npos) {
        bytes.replace(at, clear.size(),
                      "\x1b[49m" + clear + "\x1b[" + BackgroundSgr(depth, 0) + "m");
    }
    return bytes;
}

// Every cell around the centred screen is a black blank; the screen's first cell is there.
void ExpectBlackSurroundings(const VirtualTerminal& term, const ScreenPainter& painter, int rows,
                             int terminalRows, int terminalColumns, int black) {
    int outside = 0;
    for (int r = 1; r <= terminalRows; ++r) {
        for (int c = 1; c <= terminalColumns; ++c) {
            bool inside = r > painter.Top() && r <= painter.Top() + rows && c > painter.Left() &&
                          c <= painter.Left() + 80;
            if (inside) continue;
            ++outside;
            ASSERT_EQ(term.Glyph(r, c), U' ') << r << "," << c;
            ASSERT_EQ(Index(term.At(r, c).bg), black) << r << "," << c;
        }
    }
    EXPECT_EQ(outside, terminalRows * terminalColumns - rows * 80);
    EXPECT_EQ(term.Glyph(painter.Top() + 1, painter.Left() + 1), U'S');
}

TEST(TerminalPaint, SurroundingsOfTheScreenAreBlack) {
    for (ColourDepth depth : {ColourDepth::Palette256, ColourDepth::Ansi16}) {
        for (bool bce : {true, false}) {
            SCOPED_TRACE(std::string(depth == ColourDepth::Palette256 ? "palette" : "ansi16") +
                         (bce ? " bce" : " no bce"));
            const int black = depth == ColourDepth::Palette256 ? 16 : 0;
            auto feed = [&](VirtualTerminal& term, const std::string& bytes) {
                term.Feed(bce ? bytes : WithoutBackgroundErase(bytes, depth));
            };
            VideoMemory video;
            video.At(1, 1) = Cell{'S', 0x17};
            ScreenPainter painter(depth, true);
            // An 80 x 25 screen in a larger terminal that shows white: above, below, beside.
            VirtualTerminal term(60, 101);
            term.Feed("\x1b[47m\x1b[2J\x1b[0m");
            painter.Resize(31, 101);
            VirtualTerminal first(31, 101);
            first.Feed("\x1b[47m\x1b[2J\x1b[0m");
            feed(first, painter.Paint(FrameOf(video)));
            ExpectBlackSurroundings(first, painter, 25, 31, 101, black);
            // The window made larger.
            painter.Resize(60, 101);
            feed(term, painter.Paint(FrameOf(video)));
            ExpectBlackSurroundings(term, painter, 25, 60, 101, black);
            // The board's 50 rows, then back to 25: the rows the board left are black again.
            video.rows = 50;
            feed(term, painter.Paint(FrameOf(video)));
            ExpectBlackSurroundings(term, painter, 50, 60, 101, black);
            video.rows = 25;
            feed(term, painter.Paint(FrameOf(video)));
            ExpectBlackSurroundings(term, painter, 25, 60, 101, black);
        }
    }
}

TEST(WindowSize, AsksOnceForWhatTheScreenNeedsAndGivesTheOldSizeBack) {
    WindowSizeRequest request;
    EXPECT_EQ(request.Ask(25, 25, 80), "");  // large enough: nothing asked
    EXPECT_EQ(request.Ask(25, 30, 100), "");
    EXPECT_EQ(request.Ask(25, 24, 80), "\x1b[8;25;80t");
    EXPECT_EQ(request.Ask(25, 24, 80), "");               // ignored: not asked again
    EXPECT_EQ(request.Ask(50, 25, 80), "\x1b[8;50;80t");  // the board needs more
    EXPECT_EQ(request.Ask(50, 40, 80), "");               // made smaller by the user: left so
    EXPECT_EQ(request.GiveBack(50, 80), "\x1b[8;24;80t");
    EXPECT_EQ(request.GiveBack(50, 80), "");
    // After giving back (Ctrl-Z), the next too-small screen asks again.
    EXPECT_EQ(request.Ask(50, 24, 80), "\x1b[8;50;80t");
}

TEST(WindowSize, KeepsWhatIsLargeEnoughAndGivesBackOnlyItsOwnSize) {
    WindowSizeRequest narrow;
    EXPECT_EQ(narrow.Ask(25, 40, 70), "\x1b[8;40;80t");  // rows kept, columns added
    EXPECT_EQ(narrow.GiveBack(40, 70), "");  // the request was ignored: nothing to give back
    WindowSizeRequest resized;
    EXPECT_EQ(resized.Ask(50, 24, 80), "\x1b[8;50;80t");
    EXPECT_EQ(resized.GiveBack(60, 120), "");  // the user chose a size since: it stays
}

}  // namespace
