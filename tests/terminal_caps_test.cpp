// What the terminal device learns of a terminal from its name and terminfo entry.
#include "terminal_caps.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalCaps, XtermCompatibleNamesReportTheMouse) {
    for (const char* term : {"xterm", "xterm-256color", "screen.xterm-256color", "tmux-256color",
                             "rxvt-unicode", "alacritty", "kitty", "foot-extra", "wezterm",
                             "vte-256color", "gnome-256color", "konsole-direct"}) {
        EXPECT_TRUE(XtermLikeMouse(term)) << term;
    }
    for (const char* term : {"vt100", "linux", "dumb", "ansi", "alacritty-direct", ""}) {
        EXPECT_FALSE(XtermLikeMouse(term)) << term;
    }
}

TEST(TerminalCaps, TerminfoGivesColoursMouseAndAlternateScreen) {
    TerminalCaps xterm = ReadTerminalCaps("xterm-256color");
    EXPECT_EQ(xterm.colours, 256);
    EXPECT_TRUE(xterm.mouse);
    EXPECT_NE(xterm.enterAlternate.find("\x1b[?1049h"), std::string::npos);
    TerminalCaps linux = ReadTerminalCaps("linux");  // kmous, but no xterm name
    EXPECT_EQ(linux.colours, 8);
    EXPECT_TRUE(linux.mouse);
    TerminalCaps vt100 = ReadTerminalCaps("vt100");
    EXPECT_EQ(vt100.colours, 0);
    EXPECT_FALSE(vt100.mouse);
    EXPECT_EQ(vt100.hideCursor, "\x1b[?25l");  // not in its entry: the common sequence
    TerminalCaps unknown = ReadTerminalCaps("no-such-terminal");
    EXPECT_EQ(unknown.colours, 8);
    EXPECT_TRUE(unknown.enterAlternate.empty());
    EXPECT_FALSE(ReadTerminalCaps(nullptr).mouse);
}

}  // namespace
