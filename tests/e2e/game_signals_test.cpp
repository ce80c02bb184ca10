// Signals sent to the real game in a tmux pane at three moments (a menu, a piece falling, the
// fanfare): each ends the game with 128 + its number and the terminal as the shell had it, or,
// for Ctrl-Z, hands the terminal back while stopped and goes on where it was. And the window
// shrunk below the screen while a name is typed: the keys typed meanwhile are not the game's.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/game_driver.h"

namespace {

enum class Moment { Menu, Fall, Fanfare };
// Ends: the signal ends the game. StopThenContinue: stopped under a shell with job control,
// then `fg`. StopDiscarded: Ctrl-Z where nothing could continue the game.
enum class Effect { Ends, StopThenContinue, StopDiscarded };

struct SignalAtMoment {
    int signal;
    const char* name;
    Effect effect;
    Moment moment;
};
void PrintTo(const SignalAtMoment& c, std::ostream* os) {
    *os << "SIG" << c.name;
}

// Brings the game to the moment; true once it is there.
testing::AssertionResult Reach(GameDriver& game, Moment moment) {
    if (auto r = game.TitleToOptions(); !r || moment == Moment::Menu) return r;
    if (auto r = game.PlayFromOptions(true); !r) return r;
    if (auto r = game.AnswerMouseQuestion(false); !r) return r;
    if (auto r = game.EnterNames("ANN", "BOB", false); !r) return r;
    if (moment == Moment::Fanfare) {
        if (auto r = game.PlayAll("ABABAB", Choose::Keys); !r) return r;
        game.Keys({"a", "Enter"});
        return game.WaitForWinner("ANN");  // the fanfare plays for some six seconds from here
    }
    game.Keys({"a", "Enter"});
    game.board.Drop(0);
    game.board.player = 2;
    // The piece is on its way down column A (it lands on row 43).
    return game.WaitFor(kBoardScreen, "the piece falling", [](const GameScreen& s) {
        for (int row = 11; row < 43; row += 4) {
            if (s.Coloured(row, 34, 1, kLightGreen, kBlack)) return true;
        }
        return false;
    });
}

// The game goes on from the moment as if nothing had happened.
testing::AssertionResult GoesOn(GameDriver& game, Moment moment) {
    switch (moment) {
        case Moment::Menu:
            if (auto r = game.WaitForOptions(); !r) return r;
            // A key acts at once: the terminal is back in the game's modes, not a shell's line.
            game.Keys({"b"});
            return game.WaitForText(kMenuScreen, 12, 33, "SOUND IS TURNED OFF");
        case Moment::Fall:
            return game.WaitForTurn();
        case Moment::Fanfare:
            return game.WaitForWinner("ANN");
    }
    return testing::AssertionFailure();
}

class SignalToTheGame : public testing::TestWithParam<SignalAtMoment> {};

TEST_P(SignalToTheGame, EndsOrStopsWithTheTerminalAsTheShellHadIt) {
    const SignalAtMoment& c = GetParam();
    GameDriver game({}, "",
                    c.effect == Effect::StopThenContinue ? Shell::JobControl : Shell::Plain);
    ASSERT_TRUE(Reach(game, c.moment));
    const int pid = game.pane.ProgramPid();
    ASSERT_GT(pid, 0);
    kill(pid, c.signal);
    if (c.effect == Effect::Ends) {
        EXPECT_TRUE(game.EndsWith(128 + c.signal));
        return;
    }
    if (c.effect == Effect::StopThenContinue) {
        ASSERT_TRUE(game.pane.WaitFor([&] { return !game.pane.SttyWhileStopped().empty(); }))
            << "the game did not stop";
        EXPECT_EQ(game.pane.ProgramState(), 'T');
        const std::string stopped = game.pane.SttyWhileStopped();
        EXPECT_EQ(game.pane.Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
        game.pane.Foreground();
        ASSERT_TRUE(GoesOn(game, c.moment));
        kill(pid, SIGTERM);
        Outcome outcome;
        EXPECT_TRUE(game.EndsWith(128 + SIGTERM));
        ASSERT_TRUE(game.pane.WaitForEnd(outcome));
        EXPECT_EQ(stopped, outcome.sttyBefore) << "the modes while the game was stopped";
        return;
    }
    // A person looks up before typing on: keys typed in the very instant of Ctrl-Z go with the
    // modes the game hands back, as they would if the stop had happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(GoesOn(game, c.moment));
    EXPECT_NE(game.pane.ProgramState(), 'T');
    EXPECT_EQ(game.pane.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
    kill(pid, SIGTERM);
    EXPECT_TRUE(game.EndsWith(128 + SIGTERM));
}

std::vector<SignalAtMoment> Cases() {
    const struct {
        int signal;
        const char* name;
        Effect effect;
    } signals[] = {
        {SIGINT, "INT", Effect::Ends},
        {SIGTERM, "TERM", Effect::Ends},
        {SIGHUP, "HUP", Effect::Ends},
        {SIGQUIT, "QUIT", Effect::Ends},
        {SIGPIPE, "PIPE", Effect::Ends},
        {SIGUSR1, "USR1", Effect::Ends},
        {SIGALRM, "ALRM", Effect::Ends},
        {SIGTSTP, "TSTP_then_CONT", Effect::StopThenContinue},
        {SIGTSTP, "TSTP_without_job_control", Effect::StopDiscarded},
    };
    std::vector<SignalAtMoment> cases;
    for (Moment moment : {Moment::Menu, Moment::Fall, Moment::Fanfare}) {
        for (const auto& s : signals) cases.push_back({s.signal, s.name, s.effect, moment});
    }
    return cases;
}

std::string CaseTestName(const testing::TestParamInfo<SignalAtMoment>& param) {
    static const char* const kMoments[] = {"AtAMenu", "DuringAFall", "DuringTheFanfare"};
    return std::string(param.param.name) + "_" + kMoments[static_cast<int>(param.param.moment)];
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalToTheGame, testing::ValuesIn(Cases()), CaseTestName);

TEST(WindowShrinks, KeysTypedWhileTheSizeMessageShowsNeverReachTheNameField) {
    GameDriver game;
    ASSERT_TRUE(game.TitleToOptions());
    ASSERT_TRUE(game.PlayFromOptions(true));
    ASSERT_TRUE(game.AnswerMouseQuestion(false));
    ASSERT_TRUE(game.WaitForText(kBoardScreen, 34, 3, "   1ST PLAYER'S NAME   "));
    game.pane.Resize(kPaneColumns, 40);
    ASSERT_TRUE(game.pane.WaitForText("80 x 50"));
    game.Type("Z");
    game.Reports({MousePress(0, 7, 34), MouseRelease(0, 7, 34)});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.Type("Q");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.pane.Resize(kPaneColumns, kPaneRows);
    ASSERT_TRUE(game.WaitForText(kBoardScreen, 34, 3, "   1ST PLAYER'S NAME   "));
    game.Type("ANN");
    game.Keys({"Enter"});
    ASSERT_TRUE(game.WaitForText(kBoardScreen, 41, 3, "   2ND PLAYER'S NAME   "));
    game.Type("BOB");
    game.Keys({"Enter"});
    game.board.names = {"", "ANN", "BOB"};
    EXPECT_TRUE(game.WaitForTurn());
    kill(game.pane.ProgramPid(), SIGTERM);
    EXPECT_TRUE(game.EndsWith(128 + SIGTERM));
}

}  // namespace
