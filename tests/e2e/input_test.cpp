// Keys and mouse reports typed into tmux arrive at the probe as PC keys and driver positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/support/probe_pane.h"

namespace {

struct KeyCase {
    std::vector<std::string> tmuxKeys;  // empty: send `text` as it is
    std::string text;
    std::string hex;  // what the probe shows
};

const std::vector<KeyCase> kKeys = {
    {{"a"}, "", "61"},        {{"Z"}, "", "5A"},        {{"7"}, "", "37"},
    {{}, ";", "3B"},          {{"Enter"}, "", "0D"},    {{"BSpace"}, "", "08"},
    {{"C-h"}, "", "08"},      {{"Tab"}, "", "09"},      {{"Escape"}, "", "1B"},
    {{"Up"}, "", "00 48"},    {{"Down"}, "", "00 50"},  {{"Left"}, "", "00 4B"},
    {{"Right"}, "", "00 4D"}, {{"Home"}, "", "00 47"},  {{"End"}, "", "00 4F"},
    {{"PPage"}, "", "00 49"}, {{"NPage"}, "", "00 51"}, {{"IC"}, "", "00 52"},
    {{"DC"}, "", "00 53"},    {{"F1"}, "", "00 3B"},    {{"F5"}, "", "00 3F"},
    {{"F10"}, "", "00 44"},   {{"F11"}, "", "00 85"},   {{"F12"}, "", "00 86"},
    {{}, "\xc3\xa9", "82"},    // é typed: its CP437 code
    {{}, "\xe2\x82\xac", ""},  // € has none: dropped
    {{"Escape"}, "", "1B"},    // a lone Esc after a dropped key
};

TEST(TerminalInput, KeysArriveAsPcKeys) {
    TmuxPane pane(Probe());
    ASSERT_TRUE(ProbeReady(pane));
    int count = 0;
    for (const KeyCase& k : kKeys) {
        SCOPED_TRACE(k.tmuxKeys.empty() ? k.text : k.tmuxKeys[0]);
        if (k.tmuxKeys.empty()) {
            pane.SendText(k.text);
        } else {
            pane.SendKeys(k.tmuxKeys);
        }
        if (k.hex.empty()) continue;
        std::string want = "KEY " + std::to_string(++count) + " " + k.hex;
        ASSERT_TRUE(pane.WaitForRow(kKeyRow, want)) << pane.Text()[kKeyRow - 1];
        EXPECT_EQ(pane.Text()[kKeyRow - 1], want);  // nothing more (capture trims blanks)
    }
}

TEST(TerminalInput, MouseReportsBecomeDriverPressesAndPointerMoves) {
    TmuxPane pane(Probe({"--rows", "50"}), 80, 50);
    ASSERT_TRUE(ProbeReady(pane));
    pane.SendMouse({"\x1b[<0;34;7M", "\x1b[<0;34;7m"});
    EXPECT_TRUE(pane.WaitForRow(kLeftRow, "LEFT 1 7,34"));
    pane.SendMouse({"\x1b[<2;10;45M", "\x1b[<2;10;45m"});
    EXPECT_TRUE(pane.WaitForRow(kRightRow, "RIGHT 1 45,10"));
    // The wheel is no press; a press and release sent at once both count.
    pane.SendMouse({"\x1b[<64;5;5M", "\x1b[<65;5;5M"});
    pane.SendText("\x1b[<0;80;50M\x1b[<0;80;50m\x1b[<0;1;1M\x1b[<0;1;1m");
    EXPECT_TRUE(pane.WaitForRow(kLeftRow, "LEFT 3 1,1"));
    // Any motion moves the pointer: its cell shows inverted colours (grey on black: black
    // on grey).
    pane.SendMouse({"\x1b[<35;40;30M"});
    EXPECT_TRUE(pane.WaitFor([&] {
        PaneScreen screen = pane.Cells();
        return screen[29][39].background == 248 && screen[0][0].background == 19;
    }));
}

TEST(TerminalInput, WithoutMouseNoTrackingAndNoDriver) {
    TmuxPane pane(Probe({"--no-mouse"}));
    ASSERT_TRUE(ProbeReady(pane));
    EXPECT_TRUE(pane.WaitForText("MOUSE NO"));
    EXPECT_EQ(pane.Format("#{mouse_any_flag}"), "0");
    TmuxPane tracked(Probe());
    ASSERT_TRUE(ProbeReady(tracked));
    EXPECT_TRUE(tracked.WaitForText("MOUSE YES"));
    EXPECT_EQ(tracked.Format("#{mouse_any_flag} #{mouse_sgr_flag}"), "1 1");
}

}  // namespace
