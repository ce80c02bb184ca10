// Every screen that waits for the player acts on a click at once, also when the terminal sends
// the click's motion report and its press in reads of their own.
#include <functional>
#include <string>

#include "console/console.h"
#include "src/draw.h"
#include "src/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_names.h"

namespace {

enum class Ends { Returned, Waits, Program };

struct WaitingScreen {
    const char* name;
    std::function<void(HeadlessDevice&)> before;  // the script up to the screen
    std::function<void()> routine;
    int row, column;  // the click that answers the screen
    Ends end;         // how the routine ends once it has acted on the click
    std::function<bool()> acted;
};

void Nothing(HeadlessDevice&) {}
bool Always() {
    return true;
}

const WaitingScreen kScreens[] = {
    {"title", [](HeadlessDevice& d) { d.Type(" "); }, ShowTitle, 24, 30, Ends::Waits,
     [] { return RowCodes(6, 19, 35) == "P R O F E S S I O"; }},
    {"shareware page", Nothing, ShowSharewarePage, 23, 40, Ends::Returned, Always},
    {"information page", Nothing, ShowInformationPage, 23, 40, Ends::Returned, Always},
    {"options menu", Nothing, ShowOptionsMenu, 9, 29, Ends::Returned, Always},
    {"top ten", Nothing, [] { ShowTopTen(0); }, 23, 77, Ends::Returned, Always},
    {"mouse offer", Nothing,
     [] {
         SetScreenSize(80, 50);
         PlayGame();
     },
     44, 5, Ends::Waits, [] { return Game().useMouse == "Y"; }},
    {"column entry with the mouse", Nothing,
     [] {
         SetScreenSize(80, 50);
         ReadColumnWithMouse(Game().columnChoice);
     },
     7, 38, Ends::Returned, [] { return Game().columnChoice == "B"; }},
    {"end-of-game menu", Nothing,
     [] {
         SetScreenSize(80, 50);
         AskEndOfGame();
     },
     42, 8, Ends::Returned, [] { return Game().endChoice == "Q"; }},
    {"closing screen", Nothing, QuitProgram, 24, 40, Ends::Program, Always},
};

class SplitClick : public GameTest, public ::testing::WithParamInterface<WaitingScreen> {};

// The press comes with the pump of a poll that follows the one that woke for the motion: it must
// be acted on then, not after the next thing the player does (the script has nothing more, so
// a screen still waiting ends the run unanswered).
TEST_P(SplitClick, IsActedOnAtOnce) {
    const WaitingScreen& screen = GetParam();
    Game().playerName = {"", "ANN", "BOB"};
    Game().currentPlayer = 1;
    screen.before(device);
    device.SplitClick(screen.row, screen.column);
    const End expected = screen.end == Ends::Returned ? End::Returned
                         : screen.end == Ends::Waits  ? End::ScriptEnded
                                                      : End::ProgramEnded;
    EXPECT_EQ(Run(screen.routine), expected);
    EXPECT_TRUE(device.ScriptDone());
    EXPECT_TRUE(screen.acted());
}

INSTANTIATE_TEST_SUITE_P(WaitingScreens, SplitClick, ::testing::ValuesIn(kScreens), CaseName());

// A hundred in a row on a menu that stays: each one acts (the sound switched each time, its
// switch count going round 0..9).
TEST_F(GameTest, HundredSplitClicksOnTheOptionsMenuAllAct) {
    WriteFile("SOUND.DAT", "0,0\r\n");
    for (int k = 0; k < 100; ++k) {
        device.SplitClick(12, 29);
        ASSERT_EQ(Run(ShowOptionsMenu), End::ScriptEnded);
        const int count = (k + 1) % 10;
        ASSERT_EQ(FileBytes("SOUND.DAT"),
                  (count % 2 ? "-1," : "0,") + std::to_string(count) + "\r\n")
            << "click " << k + 1;
    }
}

}  // namespace
