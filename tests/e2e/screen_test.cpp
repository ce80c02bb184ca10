// The probe's picture read back from tmux: glyphs, colours in each kind of terminal, blinking,
// a screen centred in a larger window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "console/cp437.h"
#include "console/vga_palette.h"
#include "tests/e2e/support/probe_pane.h"

namespace {

// The PC colours in the 256-colour palette (the nearest entries of the colour cube and the
// grey ramp; brown is 130, not the dark yellow of colour 3).
constexpr std::array<int, 16> kPalette = {16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};
// PC colour (blue 1, green 2, red 4) to ANSI colour (red 1, green 2, blue 4).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

const PaneCell& At(const PaneScreen& screen, int row, int column) {
    return screen.at(row - 1).at(column - 1);
}

TEST(TerminalScreen, EveryCodeShowsItsGlyph) {
    // en_US.UTF-8 is not installed here: the C library falls back to ASCII, the terminal
    // still takes UTF-8.
    for (const char* lang : {"C.UTF-8", "C", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        bool utf8 = std::string(lang) != "C";
        TmuxPane pane(Probe(), 80, 25, "xterm-256color", lang);
        ASSERT_TRUE(ProbeReady(pane));
        PaneScreen screen = pane.Cells();
        for (int code = 0; code < 256; ++code) {
            uint8_t c = static_cast<uint8_t>(code);
            std::string want = utf8 ? Cp437Utf8(c) : std::string(1, Cp437Ascii(c));
            if (want == "\u00a0") want = " ";  // tmux keeps a no-break space as a blank
            if (code == 0xDB) want = " ";      // the full block: a cell of its colour
            EXPECT_EQ(At(screen, 2 + code / 32, 1 + code % 32).glyph, want) << "code " << code;
        }
        EXPECT_EQ(At(screen, 2 + 0xDB / 32, 1 + 0xDB % 32).background, kPalette[7]);
    }
}

TEST(TerminalScreen, PcColoursThroughThe256ColourPalette) {
    TmuxPane pane(Probe(), 80, 25, "xterm-256color");
    ASSERT_TRUE(ProbeReady(pane));
    PaneScreen screen = pane.Cells();
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            const PaneCell& cell = At(screen, 11 + bg, 1 + fg);
            EXPECT_EQ(cell.glyph, std::string(1, "0123456789ABCDEF"[fg]));
            EXPECT_EQ(cell.foreground, kPalette[fg]) << fg << " on " << bg;
            EXPECT_EQ(cell.background, kPalette[bg]) << fg << " on " << bg;
        }
    }
}

// Where COLORTERM says the terminal shows 24-bit colour, each PC colour is the VGA's own.
TEST(TerminalScreen, PcColoursInTheVgaColoursWhereTheTerminalShows24BitColour) {
    for (const char* colorterm : {"truecolor", "24bit"}) {
        SCOPED_TRACE(colorterm);
        std::vector<std::string> command = Probe();
        command.insert(command.begin(), {"env", std::string("COLORTERM=") + colorterm});
        TmuxPane pane(command, 80, 25, "xterm-256color");
        ASSERT_TRUE(ProbeReady(pane));
        PaneScreen screen = pane.Cells();
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 16; ++fg) {
                const PaneCell& cell = At(screen, 11 + bg, 1 + fg);
                EXPECT_EQ(cell.foreground, kDirectColour + static_cast<int>(kVgaPalette[fg]))
                    << fg << " on " << bg;
                EXPECT_EQ(cell.background, kDirectColour + static_cast<int>(kVgaPalette[bg]))
                    << fg << " on " << bg;
            }
        }
        EXPECT_EQ(At(screen, 17, 15).background, kDirectColour + 0xAA5500);  // brown
    }
}

TEST(TerminalScreen, EightColourTerminalShowsBrightAsBoldWithRedAndBlueSwapped) {
    // The Linux console's entry: 8 colours, and a console that is not asked for more.
    TmuxPane pane(Probe(), 80, 25, "linux");
    ASSERT_TRUE(ProbeReady(pane));
    PaneScreen screen = pane.Cells();
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            const PaneCell& cell = At(screen, 11 + bg, 1 + fg);
            EXPECT_EQ(cell.foreground, kAnsi[fg & 7]) << fg << " on " << bg;
            EXPECT_EQ(cell.bold, fg >= 8) << fg << " on " << bg;
            EXPECT_EQ(cell.background, kAnsi[bg]) << fg << " on " << bg;
        }
    }
}

TEST(TerminalScreen, TerminalThatShowsMoreThanItsEntryIsAskedAndItsAnswersAreNoKeys) {
    // TERM=xterm's entry says 8 colours; asked, tmux answers as a terminal of 256.
    TmuxPane pane(Probe(), 80, 25, "xterm");
    ASSERT_TRUE(ProbeReady(pane));
    PaneScreen screen = pane.Cells();
    for (int fg : {6, 14}) {
        EXPECT_EQ(At(screen, 11, 1 + fg).foreground, kPalette[fg]) << fg;  // brown, yellow
    }
    EXPECT_EQ(At(screen, 17, 15).background, kPalette[6]);  // yellow on brown
    EXPECT_EQ(At(screen, 17, 15).foreground, kPalette[14]);
    EXPECT_TRUE(pane.WaitForText("MOUSE YES"));
    usleep(300 * 1000);
    std::string keyRow = pane.Text().at(kKeyRow - 1);
    EXPECT_EQ(keyRow.substr(0, keyRow.find_last_not_of(' ') + 1), "KEY 0");  // no answer typed
    pane.SendKeys({"x"});
    EXPECT_TRUE(pane.WaitForRow(kKeyRow, "KEY 1 78"));
}

TEST(TerminalScreen, LinuxConsoleIsNotOfferedTheMouse) {
    TmuxPane pane(Probe(), 80, 25, "linux");
    ASSERT_TRUE(ProbeReady(pane));
    EXPECT_TRUE(pane.WaitForText("MOUSE NO"));
    EXPECT_EQ(pane.Format("mouse=#{mouse_any_flag} sgr=#{mouse_sgr_flag}"), "mouse=0 sgr=0");
}

// Every pane cell outside the centred screen of `rows` rows is a black blank.
testing::AssertionResult SurroundingsBlack(TmuxPane& pane, int columns, int paneRows, int rows) {
    const int top = (paneRows - rows) / 2, left = (columns - 80) / 2;
    PaneScreen screen = pane.Cells();
    if (static_cast<int>(screen.size()) < paneRows) return testing::AssertionFailure() << "rows";
    for (int r = 1; r <= paneRows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (r > top && r <= top + rows && c > left && c <= left + 80) continue;
            const PaneCell& cell = At(screen, r, c);
            if (cell.glyph != " " || cell.background != kPalette[0]) {
                return testing::AssertionFailure() << "cell " << r << "," << c << " '" << cell.glyph
                                                   << "' on " << cell.background;
            }
        }
    }
    if (At(screen, top + 1, left + 1).glyph != "P") {
        return testing::AssertionFailure() << "no screen at " << top + 1 << "," << left + 1;
    }
    return testing::AssertionSuccess();
}

TEST(TerminalScreen, SurroundingsOfASmallerScreenAreBlackAfterResizesAndSizeChanges) {
    TmuxPane pane(Probe(), 100, 60, "xterm-256color");
    ASSERT_TRUE(ProbeReady(pane));
    EXPECT_TRUE(SurroundingsBlack(pane, 100, 60, 25));
    pane.Resize(111, 64);
    ASSERT_TRUE(pane.WaitFor([&] { return SurroundingsBlack(pane, 111, 64, 25); }, 5))
        << SurroundingsBlack(pane, 111, 64, 25).message();
    pane.SendKeys({"r"});  // the 50-row screen, then 25 rows again
    ASSERT_TRUE(pane.WaitForText("PROBE 50"));
    EXPECT_TRUE(SurroundingsBlack(pane, 111, 64, 50));
    pane.SendKeys({"r"});
    ASSERT_TRUE(pane.WaitForText("PROBE 25"));
    ASSERT_TRUE(pane.WaitFor([&] { return SurroundingsBlack(pane, 111, 64, 25); }, 5))
        << SurroundingsBlack(pane, 111, 64, 25).message();
}

TEST(TerminalScreen, TerminalWithoutColoursUsesBoldAndReverse) {
    TmuxPane pane(Probe(), 80, 25, "vt100");
    ASSERT_TRUE(ProbeReady(pane));
    PaneScreen screen = pane.Cells();
    EXPECT_TRUE(At(screen, 11, 16).bold);  // white on black
    EXPECT_FALSE(At(screen, 11, 16).reverse);
    EXPECT_FALSE(At(screen, 11, 8).bold);       // light grey on black
    EXPECT_TRUE(At(screen, 12, 1).reverse);     // black on blue
    EXPECT_TRUE(pane.WaitForText("MOUSE NO"));  // no mouse reports from a vt100
}

TEST(TerminalScreen, BlinkingCellAlternatesCharacterAndBackground) {
    TmuxPane pane(Probe(), 80, 25, "xterm-256color");
    ASSERT_TRUE(ProbeReady(pane));
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (const char* glyph : {"B", " "}) {
            ASSERT_TRUE(pane.WaitFor(
                [&] {
                    PaneScreen screen = pane.Cells();
                    const PaneCell& cell = At(screen, 20, 1);
                    return cell.glyph == glyph && cell.background == kPalette[1] && !cell.blink;
                },
                3))
                << "blink phase " << glyph;
        }
    }
    PaneScreen screen = pane.Cells();
    EXPECT_EQ(At(screen, 20, 2).glyph, " ");
}

TEST(TerminalScreen, ScreenSitsCentredInALargerWindowAndClicksAreRelativeToIt) {
    TmuxPane pane(Probe(), 100, 60, "xterm-256color");
    ASSERT_TRUE(ProbeReady(pane));
    // 25 rows in 60: 17 rows above; 80 columns in 100: 10 columns to the left.
    std::vector<std::string> rows = pane.Text();
    ASSERT_GE(rows.size(), 18u);
    EXPECT_EQ(rows[17].substr(10, 8), "PROBE 25");
    EXPECT_EQ(rows[16].find_first_not_of(' '), std::string::npos);
    pane.SendMouse({"\x1b[<0;44;21M", "\x1b[<0;44;21m"});
    EXPECT_TRUE(pane.WaitForRow(18 + kLeftRow - 1, "LEFT 1 4,34"));
}

TEST(TerminalScreen, FiftyRowScreenFillsAnEightyByFiftyWindow) {
    TmuxPane pane(Probe({"--rows", "50"}), 80, 50, "xterm-256color");
    ASSERT_TRUE(ProbeReady(pane));
    std::vector<std::string> rows = pane.Text();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0].substr(0, 8), "PROBE 50");
    EXPECT_EQ(rows[49].substr(77, 3), "END");
}

}  // namespace
