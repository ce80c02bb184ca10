// The real program in its window on a virtual X server: a whole game by real keys and clicks
// from the title to the closing screen, each screen compared with its offscreen rendering; the
// files on disk; closing the window mid-game; the desktop entry's data directory.
#include "tests/window_e2e/support/window_game.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/end_signals.h"
#include "tests/support/test_names.h"
#include "tests/window_e2e/support/desktop_entry.h"
#include "tests/window_e2e/support/x_display.h"

namespace {

constexpr int kBoard = 50, kMenu = 25;  // rows of the two screen sizes

// The pictured game: the first player's diagonal D1 E2 F3 G4 at move 11.
const char kMoves[] = "DEEFFGFGGCG";

// The cell of a column's letter, where a click chooses the column.
constexpr int kLetterRow = 7;
int LetterColumn(char letter) {
    return 34 + 4 * (letter - 'A');
}

std::string Slurp(const std::string& path) {
    return FileBytes(path).value_or("(missing)");
}

class WindowGame : public WindowGameTest {};

TEST_F(WindowGame, AWholeGameByKeysAndClicksFromTheTitleToTheClosingScreen) {
    ASSERT_NO_FATAL_FAILURE(Start({"--window"}));
    EXPECT_EQ(x->WindowName(window), "MORVANTA");
    // The opening size on a 1024 x 768 desktop: the picture once, at the monitor's 4:3.
    const Geometry g = x->WindowGeometry(window);
    EXPECT_EQ(g.width, 720);
    EXPECT_EQ(g.height, 540);
    ASSERT_NO_FATAL_FAILURE(ToOptions());
    ASSERT_NO_FATAL_FAILURE(ToFirstTurn());
    const std::string moves = kMoves;
    for (size_t i = 0; i < moves.size(); ++i) {
        Click(kBoard, kLetterRow, LetterColumn(moves[i]));
        ASSERT_TRUE(Shows(i + 1 == moves.size() ? "the winner banner"
                                                : "the move in column " + moves.substr(i, 1)));
    }
    // The banner waits for a key, the end-of-game menu for a choice: QUIT clicked.
    Key("space", " ");
    ASSERT_TRUE(Shows("the end-of-game menu"));
    Click(kBoard, 42, 10);
    ASSERT_TRUE(Shows("the top ten with ANN's 11 moves"));
    // ANN's 11 moves first, nine empty places after.
    std::string scores = "11,\"ANN\"";
    for (int k = 1; k < 10; ++k) scores += ",0,\"\"";
    scores += "\r\n";
    EXPECT_EQ(Slurp(directory + "/TOPSCORE.DAT"), scores);
    Click(kMenu, 22, 77);
    ASSERT_TRUE(Shows("the closing screen"));
    Click(kMenu, 24, 40);
    ASSERT_TRUE(EndsWith(0));
    EXPECT_EQ(Slurp(directory + "/SOUND.DAT"), "0,0\r\n");
    EXPECT_EQ(Slurp(directory + "/TOPSCORE.DAT"), scores);
}

// How the window goes: its close button (the window manager's WM_DELETE_WINDOW message),
// destroyed by another client (xdotool windowclose), or the program sent a signal that ends it.
enum class Closed { Button, Destroyed, Signalled };

// Where and how the window is closed.
struct CloseCase {
    std::string name;
    int moves;  // moves made before (-1: at the options menu)
    // Closed once the last move's screen shows (the next turn waits, or the banner's fanfare
    // plays), or right after its click, while the piece falls.
    bool afterScreen;
    Closed how = Closed::Button;
    int signal = SIGTERM;  // Closed::Signalled
};

class WindowClose : public WindowGameTest, public ::testing::WithParamInterface<CloseCase> {};

// Data files of an earlier run: the sound off after three switches, a top ten of one entry.
const char kSoundFile[] = "-1,3\r\n";
const char kScoreFile[] =
    "7,\"EVE\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n";

TEST_P(WindowClose, LeavesTheFilesAsTheyWereAndEnds) {
    const CloseCase& c = GetParam();
    SeedFile("SOUND.DAT", kSoundFile);
    SeedFile("TOPSCORE.DAT", kScoreFile);
    ASSERT_NO_FATAL_FAILURE(Start({"--window", "--square-pixels"}));
    // Square pixels: the picture once, 720 x 400.
    EXPECT_EQ(x->WindowGeometry(window).height, 400);
    ASSERT_NO_FATAL_FAILURE(ToOptions());
    if (c.moves >= 0) {
        ASSERT_NO_FATAL_FAILURE(ToFirstTurn());
        for (int i = 0; i < c.moves; ++i) {
            Click(kBoard, kLetterRow, LetterColumn(kMoves[i]));
            if (i + 1 < c.moves || c.afterScreen) {
                ASSERT_TRUE(Shows(std::string("the move in column ") + kMoves[i]));
            }
        }
    }
    if (c.how == Closed::Button) {
        ASSERT_TRUE(x->AskToClose(window));
        // As Esc between turns: exit status 0.
        ASSERT_TRUE(EndsWith(0));
    } else if (c.how == Closed::Signalled) {
        kill(program->Pid(), c.signal);
        // Caught and ended as the game ends, not by the signal's own action.
        ASSERT_TRUE(EndsWith(128 + c.signal));
        EXPECT_FALSE(program->EndedBySignal());
    } else {
        x->Xdotool({"windowclose", std::to_string(window)});
        // The window is gone under the program: it ends as by the close button, saying
        // nothing (no Xlib error report).
        ASSERT_TRUE(EndsWith(0));
        EXPECT_EQ(program->Output().find("X Error"), std::string::npos) << program->Output();
    }
    EXPECT_EQ(Slurp(directory + "/SOUND.DAT"), kSoundFile);
    EXPECT_EQ(Slurp(directory + "/TOPSCORE.DAT"), kScoreFile);
    // Nothing half-written left beside them.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        count += entry.path().filename().string().front() != '.';
    }
    EXPECT_EQ(count, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WindowClose,
    ::testing::Values(CloseCase{"options menu", -1, true}, CloseCase{"a turn", 3, true},
                      CloseCase{"a falling piece", 3, false},
                      CloseCase{"the winner fanfare", 11, true},
                      CloseCase{"destroyed in a turn", 3, true, Closed::Destroyed},
                      CloseCase{"terminated in a turn", 3, true, Closed::Signalled}),
    CaseName());

// Every signal whose default would end the program, sent at the options menu.
std::vector<CloseCase> SignalCases() {
    std::vector<CloseCase> cases;
    for (int signal : kEndingSignals) {
        cases.push_back(CloseCase{sigabbrev_np(signal), -1, true, Closed::Signalled, signal});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowClose, ::testing::ValuesIn(SignalCases()), CaseName());

// How the desktop entry starts the game: the Exec line's arguments, in a directory of no
// importance, with the user's data directory given by the environment.
struct DesktopCase {
    std::string name;
    std::string variable;  // "XDG_DATA_HOME" or "HOME"
    std::string under;     // the data directory below that variable's folder
};

class DesktopStart : public WindowGameTest, public ::testing::WithParamInterface<DesktopCase> {};

// The arguments of the entry's Exec line (after the program's name).
std::vector<std::string> ExecArguments() {
    std::vector<std::string> words = ExecWords(SourceDesktopEntry()["Desktop Entry"]["Exec"]);
    if (!words.empty()) words.erase(words.begin());
    return words;
}

TEST_P(DesktopStart, KeepsTheDataFilesInTheUsersDataDirectory) {
    const DesktopCase& c = GetParam();
    const std::vector<std::string> args = ExecArguments();
    ASSERT_FALSE(args.empty());
    const std::string started = directory + "/started-here";
    std::filesystem::create_directory(started);
    const std::string base = directory + "/base";  // not there yet: made by the program
    std::vector<std::string> environment = {c.variable + "=" + base};
    if (c.variable == "HOME") environment.push_back("XDG_DATA_HOME=");
    ASSERT_NO_FATAL_FAILURE(Start(args, started, environment));
    ASSERT_NO_FATAL_FAILURE(ToOptions());
    Click(kMenu, 18, 28);  // D: exit
    ASSERT_TRUE(Shows("the closing screen"));
    Key("Return", "\r");
    ASSERT_TRUE(EndsWith(0));
    EXPECT_EQ(Slurp(base + c.under + "/SOUND.DAT"), "0,0\r\n");
    EXPECT_FALSE(std::filesystem::exists(started + "/SOUND.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Variables, DesktopStart,
                         ::testing::Values(DesktopCase{"XDG_DATA_HOME", "XDG_DATA_HOME",
                                                       "/morvanta"},
                                           DesktopCase{"HOME", "HOME", "/.local/share/morvanta"}),
                         CaseName());

}  // namespace
