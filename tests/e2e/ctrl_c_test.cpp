// Ctrl-C typed to the real game ends it with 130 and the terminal given back, on the game's
// controlling terminal and on a pseudo-terminal that is only its input and output (a program
// started by another program, with no session around it, where the terminal raises no signal).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2e/support/game_driver.h"
#include "tests/e2e/support/pty_game.h"
#include "tests/support/test_names.h"

namespace {

struct TtyCase {
    const char* name;
    PtyKind kind;
};

class CtrlC : public testing::TestWithParam<TtyCase> {};

TEST_P(CtrlC, EndsTheGameWith130AndTheTerminalGivenBack) {
    TempDirectory directory;
    PtyGame game(directory.Path(), 25, 80, GetParam().kind);
    ASSERT_TRUE(game.Started());
    const termios before = game.ModesBefore();
    ASSERT_TRUE(game.ReadUntil(ShowsText(game, "R O R A Z U V I"))) << game.Dump();
    game.Send("\x03");
    EXPECT_EQ(game.WaitForEnd(5), 130) << "-1: still running after 5 s";
    const termios after = game.Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cc[VINTR], before.c_cc[VINTR]);
    // The screen was cleared on the way out.
    game.Drain();
    EXPECT_FALSE(game.Shows("R O R A Z U V I")) << game.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CtrlC,
    testing::Values(TtyCase{"ControllingTerminal", PtyKind::Controlling},
                    TtyCase{"NotTheControllingTerminal", PtyKind::NotControlling}),
    [](const testing::TestParamInfo<TtyCase>& p) { return std::string(p.param.name); });

}  // namespace
