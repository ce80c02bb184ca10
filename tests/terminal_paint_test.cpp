// Frames painted into a virtual terminal (libvterm) and read back cell by cell.
#include "terminal_paint.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <string>

#include "cp437.h"

namespace {

// A terminal in memory that shows what it is sent.
class VirtualTerminal {
  public:
    // The painter's encoding and this terminal's must agree, so a test that paints plain ASCII
    // passes utf8 as false here too. The screen is obtained from vt_ and goes when vterm_free
    // releases the terminal, so it is kept as a plain pointer.
    VirtualTerminal(int rows, int columns, bool utf8 = true)
        : vt_(vterm_new(rows, columns), vterm_free) {
        vterm_set_utf8(vt_.get(), utf8);
        screen_ = vterm_obtain_screen(vt_.get());
        // libvterm wants the screen reset before its first use; the 1 asks for a hard reset, so
        // each test starts from blank cells.
        vterm_screen_reset(screen_, 1);
    }
    void Feed(const std::string& bytes) {
        vterm_input_write(vt_.get(), bytes.data(), bytes.size());
    }
    // The cell at (row, column), both from 1.
    VTermScreenCell At(int row, int column) const {
        VTermScreenCell cell;
        // libvterm counts from 0, so (1, 1) here is its {0, 0}.
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    char32_t Glyph(int row, int column) const {
        VTermScreenCell cell = At(row, column);
        // A cell that holds no character reports 0. Turning that into a space lets a test expect a
        // blank without caring whether the painter wrote one or left the cell erased.
        return cell.chars[0] == 0 ? U' ' : cell.chars[0];
    }
    VTermPos Cursor() const {
        VTermPos pos;
        // Unlike At(), this position counts from 0: a cursor at row 12, column 30 of the frame is
        // read back as 11 and 29.
        vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
        return pos;
    }

  private:
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_;
};

int Index(const VTermColor& colour) {
    // An RGB colour gives -1, which matches no palette index, so it fails a comparison instead of
    // passing by chance.
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// A frame of the given video memory, nothing blinking off, no pointer, no cursor.
Frame FrameOf(const VideoMemory& video) {
    // The frame only points at the video memory, so the memory must outlive it, and a later change
    // to a cell shows in frames already built.
    Frame frame;
    frame.video = &video;
    return frame;
}

// Every byte outside escape sequences is printable: no code of video memory became a control.
bool OnlyPrintableOutsideSequences(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        // As a signed char a UTF-8 byte such as 0xE2 would be negative and would be taken for a
        // control below.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Skips one sequence. In "\x1b[1;34mA" the index goes from 0 to 2, runs over the
        // parameters and stops at the final byte 'm'; the loop's own step then lands on 'A'. An
        // escape without '[' after it falls through and counts as a control.
        if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
            continue;
        }
        // Carriage return and line feed fail too, so the painter has to move the cursor with
        // sequences.
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Lays the codes out 32 to a row from the top left: code 33 is at row 2, column 2, and code 255 at
// row 8, column 32. The tests find them again with the same arithmetic.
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
        // A new painter for each encoding, since one that had already painted these cells would
        // send nothing the second time.
        ScreenPainter painter(ColourDepth::Palette256, utf8);
        painter.Resize(25, 80);
        std::string bytes = painter.Paint(FrameOf(video));
        EXPECT_TRUE(OnlyPrintableOutsideSequences(bytes));
        VirtualTerminal term(25, 80, utf8);
        term.Feed(bytes);
        for (int code = 0; code < 256; ++code) {
            char32_t want = utf8 ? Cp437Glyph(static_cast<uint8_t>(code))
                                 : static_cast<char32_t>(Cp437Ascii(static_cast<uint8_t>(code)));
            if (want == 0xA0) want = U' ';  // libvterm shows a no-break space as a blank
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
    // Each colour is tried as foreground and as background, but a background keeps only its low
    // three bits: 14 becomes 6 and gives 130, 12 becomes 4 and gives "41". With eight colours,
    // brightness is sent as bold, and "22" takes back the bold a previous cell may have left. Mono
    // has only bold and reverse video.
    const Case cases[] = {
        {ColourDepth::Palette256, 6, "38;5;130", "48;5;130"},  // brown, not dark yellow
        {ColourDepth::Palette256, 1, "38;5;19", "48;5;19"},
        {ColourDepth::Palette256, 14, "38;5;227", "48;5;130"},
        {ColourDepth::Palette256, 15, "38;5;231", "48;5;248"},
        {ColourDepth::Ansi16, 1, "34", "44"},  // PC blue is ANSI 4
        {ColourDepth::Ansi16, 4, "31", "41"},  // PC red is ANSI 1
        {ColourDepth::Ansi16, 12, "91", "41"},
        {ColourDepth::Ansi16, 6, "33", "43"},
        {ColourDepth::Ansi8, 9, "1;34", "44"},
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
    // Only eight backgrounds, because the attribute's top bit is blinking. Neighbours in a row
    // differ in foreground, so a colour change that is not sent shows up in the next cell.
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
            // Rebuilds the sequence from the index the terminal ended up with, which ties the
            // colour strings to the cells they were meant for.
            EXPECT_EQ("38;5;" + std::to_string(Index(cell.fg)),
                      ForegroundSgr(ColourDepth::Palette256, fg));
            EXPECT_EQ("48;5;" + std::to_string(Index(cell.bg)),
                      BackgroundSgr(ColourDepth::Palette256, bg));
        }
    }
}

TEST(TerminalPaint, BrightWithoutBrightColoursIsBold) {
    VideoMemory video;
    video.At(1, 1) = Cell{'A', MakeAttribute(12, 1)};
    // Same red and same background as its neighbour, only without the bright bit (12 is 8 + 4), so
    // bold must be switched off between the two.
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

    // The cell held 'I', as (20 + 40) % 26 is 8. Only its code changes, through a reference into
    // the memory the next frame points at.
    Cell& cell = video.At(20, 40);
    cell.code = '#';
    std::string bytes = painter.Paint(FrameOf(video));
    term.Feed(bytes);
    EXPECT_EQ(term.Glyph(20, 40), U'#');
    EXPECT_EQ(term.Glyph(20, 39), static_cast<char32_t>('A' + (20 + 39) % 26));
    // At the widest, "\x1b[20;40H" takes 8 bytes, one sequence with two three-digit palette
    // colours 20, and the glyph 1: 29 in all.
    EXPECT_LE(bytes.size(), 32u);  // a move, at most both colours, the glyph
    EXPECT_EQ(painter.Paint(FrameOf(video)), "");
}

TEST(TerminalPaint, BlinkingCellsShowOnlyTheirBackgroundInTheOffPhase) {
    VideoMemory video;
    // Adding 16 to the foreground asks for blinking, so this is bright 14 on 1 with the blink bit
    // set.
    video.At(3, 5) = Cell{'B', MakeAttribute(16 + 14, 1)};
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(25, 80);
    VirtualTerminal term(25, 80);
    Frame frame = FrameOf(video);
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(term.Glyph(3, 5), U'B');
    EXPECT_FALSE(term.At(3, 5).attrs.blink);  // blinking is ours, not the terminal's
    // The video memory stays the same here, so the painter must compare what a cell shows, not
    // only what it stores.
    frame.blinkOn = false;
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(term.Glyph(3, 5), U' ');
    EXPECT_EQ(Index(term.At(3, 5).bg), 19);
    frame.blinkOn = true;
    term.Feed(painter.Paint(frame));
    EXPECT_EQ(term.Glyph(3, 5), U'B');
}

TEST(TerminalPaint, PointerInvertsTheColoursOfItsCell) {
    // The three colour bits of each half are complemented and the bright bit is dropped: in 0x1E
    // background 1 becomes 6 and foreground 14, whose low bits are 6, becomes 1, giving 0x61.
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
    // No cell changes, yet two must be sent: the one the pointer leaves gets its own colours back
    // and the one it enters is inverted.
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
    // Half of what is left over, rounded down: (61 - 50) / 2 is 5 and (101 - 80) / 2 is 10. The
    // odd row and column go to the bottom and the right, and cell (1, 1) lands at (6, 11).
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
    // Writing glyphs moves the terminal's cursor, so its final position has to be set after the
    // last cell.
    EXPECT_EQ(term.Cursor().row, 11);
    EXPECT_EQ(term.Cursor().col, 29);
    EXPECT_EQ(painter.Paint(frame), "");
    frame.cursorVisible = false;
    // Hiding sends this sequence alone, with no move and no repainted cell.
    EXPECT_EQ(painter.Paint(frame), "\x1b[?25l");
}

TEST(TerminalPaint, TooSmallTerminalShowsTheSizesOnceThenTheScreenWhenLargeEnough) {
    VideoMemory video;
    video.rows = 50;
    video.At(1, 1) = Cell{'Z', 0x07};
    ScreenPainter painter(ColourDepth::Palette256, true);
    // Resize takes rows before columns, while the message puts columns first: "70 x 24".
    painter.Resize(24, 70);
    EXPECT_FALSE(painter.Fits(50));
    std::string message = painter.TooSmall(50);
    EXPECT_NE(message.find("80 x 50"), std::string::npos);
    EXPECT_NE(message.find("70 x 24"), std::string::npos);
    EXPECT_EQ(painter.TooSmall(50), "");  // no flicker while nothing changes
    // Still too small, but a new size has to bring the message back even though it was already
    // shown.
    painter.Resize(20, 30);
    VirtualTerminal small(20, 30);
    small.Feed(painter.TooSmall(50));
    std::string shown;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 30; ++column)
            shown += static_cast<char>(small.Glyph(row, column));
        // The line break keeps text at the end of one row from joining the next, so "80 x 50" must
        // stand whole within a row of 30 columns.
        shown += '\n';
    }
    EXPECT_NE(shown.find("80 x 50"), std::string::npos) << shown;
    painter.Resize(50, 80);
    ASSERT_TRUE(painter.Fits(50));
    VirtualTerminal term(50, 80);
    // The terminal is new and blank, so this passes only if the painter sends the cell after the
    // message instead of taking it as already shown.
    term.Feed(painter.Paint(FrameOf(video)));
    EXPECT_EQ(term.Glyph(1, 1), U'Z');
}

}  // namespace
