// Start and end of the terminal device: the command line, a window too small, signals,
// Ctrl-Z, and the terminal left as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/probe_pane.h"
#include "tests/support/test_names.h"

namespace {

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
    Finished help = RunCommand({MORVANTA_BINARY, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: morvanta"), std::string::npos);
    EXPECT_NE(help.out.find("--no-mouse"), std::string::npos);
    EXPECT_EQ(help.err, "");
    Finished version = RunCommand({MORVANTA_BINARY, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("morvanta ", 0), 0u);
}

// -h is --help; the help tells how to get out of the game.
TEST(CommandLine, ShortHelpIsTheHelpAndSaysHowToQuit) {
    Finished help = RunCommand({MORVANTA_BINARY, "--help"});
    Finished shortHelp = RunCommand({MORVANTA_BINARY, "-h"});
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.out, help.out);
    EXPECT_EQ(shortHelp.err, "");
    for (const char* way :
         {"EXIT THIS PROGRAM", "Q (QUIT)", "Q in place of a column", "Esc", "Ctrl-C"}) {
        EXPECT_NE(help.out.find(way), std::string::npos) << way;
    }
}

struct WriteFailureCase {
    const char* argument;
    const char* redirection;  // of standard output, in sh
    const char* name;
};

class FailedWrite : public testing::TestWithParam<WriteFailureCase> {};

// A help or version text that does not reach its reader is a failure, with the reason.
TEST_P(FailedWrite, ExitsOneWithTheReason) {
    if (std::string(GetParam().redirection).find("/dev/full") != std::string::npos &&
        access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no writable /dev/full here";
    }
    Finished run =
        RunCommand({"/bin/sh", "-c", std::string("exec \"$0\" \"$1\" ") + GetParam().redirection,
                    MORVANTA_BINARY, GetParam().argument});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("morvanta: cannot write the ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FailedWrite,
    testing::Values(WriteFailureCase{"--help", ">/dev/full", "HelpToAFullDevice"},
                    WriteFailureCase{"-h", ">/dev/full", "ShortHelpToAFullDevice"},
                    WriteFailureCase{"--version", ">/dev/full", "VersionToAFullDevice"},
                    WriteFailureCase{"--help", ">&-", "HelpToAClosedOutput"},
                    WriteFailureCase{"--version", ">&-", "VersionToAClosedOutput"}),
    [](const testing::TestParamInfo<WriteFailureCase>& param) {
        return std::string(param.param.name);
    });

TEST(CommandLine, UnknownArgumentPrintsUsageAndExitsTwo) {
    Finished bad = RunCommand({MORVANTA_BINARY, "--colour"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("Usage: morvanta"), std::string::npos);
}

TEST(CommandLine, WithoutATerminalExplainsAndExitsOne) {
    Finished piped = RunCommand({MORVANTA_BINARY});
    EXPECT_EQ(piped.status, 1);
    EXPECT_NE(piped.err.find("terminal"), std::string::npos);
}

TEST(Lifecycle, GameLeavesTheTerminalAsItFoundIt) {
    TmuxPane pane({MORVANTA_BINARY});
    Outcome outcome;
    // The game may end at once or wait on its first screen; a TERM ends it there.
    if (!pane.WaitForEnd(outcome, 1.0)) {
        int pid = pane.ProgramPid();
        ASSERT_GT(pid, 0);
        kill(pid, SIGTERM);
        ASSERT_TRUE(pane.WaitForEnd(outcome));
        EXPECT_EQ(outcome.status, 128 + SIGTERM);
    } else {
        EXPECT_EQ(outcome.status, 0);
    }
    EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
}

TEST(Lifecycle, TooSmallWindowNamesTheSizesAndRedrawsWhenLargeEnough) {
    TmuxPane pane(Probe({"--rows", "50"}), 80, 24);
    ASSERT_TRUE(pane.WaitForText("80 x 50"));
    EXPECT_TRUE(pane.WaitForText("80 x 24"));
    // The window was asked to grow; tmux ignores the request, and the message stays.
    usleep(300 * 1000);
    EXPECT_EQ(pane.Format("#{pane_width}x#{pane_height}"), "80x24");
    EXPECT_TRUE(pane.WaitForText("80 x 24"));
    pane.Resize(79, 50);
    EXPECT_TRUE(pane.WaitForText("79 x 50"));
    pane.Resize(80, 50);
    ASSERT_TRUE(pane.WaitForRow(1, "PROBE 50"));
    EXPECT_TRUE(pane.WaitForRow(50, "END"));
    // Shrinking and growing again at any moment: the picture comes back whole.
    for (int rows : {30, 49, 60, 50}) pane.Resize(80, rows);
    ASSERT_TRUE(pane.WaitForRow(1, "PROBE 50"));
    pane.SendKeys({"x"});
    EXPECT_TRUE(pane.WaitForRow(kKeyRow, "KEY 1 78"));
    EXPECT_TRUE(pane.WaitForRow(9, "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"));
}

struct DisplayCase {
    const char* name;
    std::vector<std::string> env;  // the game started through env with these
    bool window;                   // the message names --window
};

class DefaultTerminal : public testing::TestWithParam<DisplayCase> {};

// The game itself in a terminal of the common default size, one row short of its first
// screen: under the sizes the message says how to go on (Ctrl-C, and where a display is there
// --window), and Ctrl-C ends the game there with the terminal as the shell had it.
TEST_P(DefaultTerminal, TooSmallMessageSaysHowToGoOn) {
    std::vector<std::string> command = {"env"};
    command.insert(command.end(), GetParam().env.begin(), GetParam().env.end());
    command.push_back(MORVANTA_BINARY);
    TmuxPane pane(command, 80, 24);
    ASSERT_TRUE(pane.WaitForText("Ctrl-C ends the game."));
    std::vector<std::string> want = {"The screen needs 80 x 25 characters;",
                                     "this terminal has 80 x 24.", "Enlarge the window to go on.",
                                     "", "Ctrl-C ends the game."};
    if (GetParam().window)
        want.push_back("Started with --window, it plays in a window of its own.");
    want.push_back("");
    std::vector<std::string> rows = pane.Text();
    ASSERT_GE(rows.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        std::string row = rows[i];
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, want[i]) << "row " << i + 1;
    }
    pane.SendKeys({"C-c"});
    Outcome outcome;
    ASSERT_TRUE(pane.WaitForEnd(outcome));
    EXPECT_EQ(outcome.status, 128 + SIGINT);
    EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, DefaultTerminal,
    testing::Values(
        DisplayCase{"WithADisplay", {"-u", "WAYLAND_DISPLAY", "DISPLAY=:0"}, true},
        DisplayCase{"WithAWaylandDisplay", {"-u", "DISPLAY", "WAYLAND_DISPLAY=wayland-0"}, true},
        DisplayCase{"WithoutADisplay", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}, false}),
    [](const testing::TestParamInfo<DisplayCase>& p) { return std::string(p.param.name); });

TEST(Lifecycle, TerminalThatCannotPlaceItsCursorIsRefusedBeforeAnythingIsSent) {
    for (const char* term : {"dumb", ""}) {
        SCOPED_TRACE(term);
        TmuxPane pane({MORVANTA_BINARY}, 80, 25, term);
        Outcome outcome;
        ASSERT_TRUE(pane.WaitForEnd(outcome));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
        EXPECT_EQ(TerminalFlags(pane), kShellFlags);
        int lines = 0;
        for (const std::string& row : pane.Text()) {
            if (row.find_first_not_of(' ') == std::string::npos) continue;
            ++lines;
            EXPECT_EQ(row.rfind("morvanta: ", 0), 0u) << row;
            EXPECT_NE(row.find("cursor"), std::string::npos) << row;
        }
        EXPECT_EQ(lines, 1);
    }
}

struct SignalCase {
    int signal;
    const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << "SIG" << c.name;
}

class EndsOnSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndsOnSignal, WithStatusAndTheTerminalRestored) {
    TmuxPane pane(Probe());
    ASSERT_TRUE(ProbeReady(pane));
    ASSERT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
    int pid = pane.ProgramPid();
    ASSERT_GT(pid, 0);
    kill(pid, GetParam().signal);
    Outcome outcome;
    ASSERT_TRUE(pane.WaitForEnd(outcome));
    EXPECT_EQ(outcome.status, 128 + GetParam().signal);
    EXPECT_FALSE(outcome.sttyBefore.empty());
    EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, EndsOnSignal,
                         testing::Values(SignalCase{SIGINT, "INT"}, SignalCase{SIGTERM, "TERM"},
                                         SignalCase{SIGHUP, "HUP"}, SignalCase{SIGQUIT, "QUIT"},
                                         SignalCase{SIGPIPE, "PIPE"}, SignalCase{SIGUSR1, "USR1"},
                                         SignalCase{SIGUSR2, "USR2"}, SignalCase{SIGALRM, "ALRM"},
                                         SignalCase{SIGVTALRM, "VTALRM"},
                                         SignalCase{SIGPROF, "PROF"}, SignalCase{SIGXCPU, "XCPU"},
                                         SignalCase{SIGXFSZ, "XFSZ"}, SignalCase{SIGSEGV, "SEGV"},
                                         SignalCase{SIGABRT, "ABRT"}),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(Lifecycle, CtrlCTypedEndsLikeSigint) {
    TmuxPane pane(Probe());
    ASSERT_TRUE(ProbeReady(pane));
    pane.SendKeys({"C-c"});
    Outcome outcome;
    ASSERT_TRUE(pane.WaitForEnd(outcome));
    EXPECT_EQ(outcome.status, 130);
    EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
}

TEST(Lifecycle, QuitKeyEndsWithTheScreenCleared) {
    TmuxPane pane(Probe());
    ASSERT_TRUE(ProbeReady(pane));
    pane.SendKeys({"q"});
    Outcome outcome;
    ASSERT_TRUE(pane.WaitForEnd(outcome));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
    EXPECT_FALSE(pane.WaitForText("PROBE", 0.2));
}

TEST(Lifecycle, SuspendGivesTheTerminalBackAndResumeRedraws) {
    TmuxPane pane(Probe(), 80, 25, "xterm-256color", "C.UTF-8", "", Shell::JobControl);
    ASSERT_TRUE(ProbeReady(pane));
    pane.SendKeys({"k"});
    ASSERT_TRUE(pane.WaitForRow(kKeyRow, "KEY 1 6B"));
    pane.SendKeys({"C-z"});
    ASSERT_TRUE(pane.WaitFor([&] { return !pane.SttyWhileStopped().empty(); }));
    EXPECT_EQ(pane.ProgramState(), 'T');
    const std::string stopped = pane.SttyWhileStopped();
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
    pane.Foreground();
    EXPECT_TRUE(
        pane.WaitFor([&] { return pane.Format("#{alternate_on} #{mouse_any_flag}") == "1 1"; }));
    EXPECT_TRUE(pane.WaitForRow(1, "PROBE 25"));
    EXPECT_TRUE(pane.WaitForRow(kKeyRow, "KEY 1 6B"));
    pane.SendKeys({"m"});
    EXPECT_TRUE(pane.WaitForRow(kKeyRow, "KEY 2 6D"));
    pane.SendKeys({"q"});
    Outcome outcome;
    ASSERT_TRUE(pane.WaitForEnd(outcome));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(stopped, outcome.sttyBefore) << "the modes the shell had while the game stopped";
    EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
}

// Without job control (a pane's own command, `xterm -e`) nothing could continue a stopped
// program, so the kernel discards the stop: the program takes the terminal back at once and
// reads keys one by one again, never a line in the shell's cooked mode.
TEST(Lifecycle, CtrlZWithoutJobControlTakesTheTerminalBackAtOnce) {
    TmuxPane pane(Probe());
    ASSERT_TRUE(ProbeReady(pane));
    pane.SendKeys({"C-z"});
    // A person looks up before typing on: keys typed in the very instant of Ctrl-Z go with the
    // modes the program hands back, as they would if the stop had happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pane.SendKeys({"k"});
    EXPECT_TRUE(pane.WaitForRow(kKeyRow, "KEY 1 6B"));
    EXPECT_NE(pane.ProgramState(), 'T');
    EXPECT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
    EXPECT_TRUE(pane.WaitForRow(1, "PROBE 25"));
    int pid = pane.ProgramPid();
    kill(pid, SIGTSTP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pane.SendKeys({"m"});
    EXPECT_TRUE(pane.WaitForRow(kKeyRow, "KEY 2 6D"));
    pane.SendKeys({"q"});
    Outcome outcome;
    ASSERT_TRUE(pane.WaitForEnd(outcome));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.sttyAfter, outcome.sttyBefore);
    EXPECT_EQ(TerminalFlags(pane), kShellFlags);
}

TEST(Lifecycle, TonesKeepTheirTimeWithOrWithoutAnAudioDevice) {
    // "dummy" plays into nothing; "alsa" finds no sound card here and complains on stderr,
    // which must not reach the screen.
    for (const char* driver : {"SDL_AUDIODRIVER=dummy", "SDL_AUDIODRIVER=alsa"}) {
        SCOPED_TRACE(driver);
        TmuxPane pane({"env", driver, PROBE_BINARY});
        ASSERT_TRUE(ProbeReady(pane));
        pane.SendKeys({"t", "k"});
        EXPECT_TRUE(pane.WaitForRow(kKeyRow, "KEY 2 6B"));
        std::vector<std::string> rows = pane.Text();
        EXPECT_EQ(rows[0], "PROBE 25");
        for (const std::string& row : rows) EXPECT_EQ(row.find("ALSA"), std::string::npos) << row;
    }
}

}  // namespace
