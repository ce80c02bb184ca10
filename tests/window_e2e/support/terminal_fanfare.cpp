// The fanfare in the terminal: the real game in a tmux pane, its sound recorded by SDL's disk
// audio driver.
#include "tests/e2e/support/game_driver.h"
#include "tests/window_e2e/support/recorded_fanfare.h"

testing::AssertionResult TerminalFanfareUnderLoad(const std::string& file) {
    GameDriver game({}, "", Shell::Plain, "xterm-256color", DiskAudio(file));
    if (auto r = game.TitleToOptions(); !r) return r;
    if (auto r = game.PlayFromOptions(true); !r) return r;
    if (auto r = game.AnswerMouseQuestion(false); !r) return r;
    if (auto r = game.EnterNames("ANN", "BOB", false); !r) return r;
    if (auto r = game.PlayAll("ABABAB", Choose::Keys); !r) return r;
    BusyProcessors busy;
    game.Keys({"a", "Enter"});
    if (auto r = game.WaitForWinner("ANN"); !r) return r;
    if (!WaitForRecordingToEnd(file)) {
        return testing::AssertionFailure() << "the recording in " << file << " did not end";
    }
    return testing::AssertionSuccess();
}
