// The real program started oddly: arguments, the end of options, values out of range, outside
// text with escapes in every message that quotes it, and --desktop where no device can be had.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/support/game_driver.h"
#include "tests/e2e/support/tmux.h"
#include "tests/support/test_names.h"

namespace {

// A case's name as a test name: letters and digits kept, any other run of characters one '_'.
struct CaseName {
    // A template, so that one functor serves the three case structs here; all it asks of a case is
    // a member called name. GoogleTest wants names that are unique within the suite, so two case
    // names must not differ only in their punctuation.
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name;
        for (char c : info.param.name) {
            const bool word =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (word) {
                name += c;
            } else if (name.empty() || name.back() != '_') {
                // Added only when the name does not already end in '_', which folds a run into
                // one: "level zero joined" becomes level_zero_joined, and XDG_DATA_HOME comes
                // through unchanged because its own underscores take this path.
                name += '_';
            }
        }
        return name;
    }
};

// The program run without a terminal in an environment of only these variables (and no
// display unless one is given).
Finished RunClean(const std::vector<std::string>& environment,
                  const std::vector<std::string>& args) {
    // The order matters to env: options, then NAME=value pairs, then the program and its
    // arguments. With -i nothing is inherited, so a DISPLAY or HOME of the machine running the
    // tests cannot change a result. The caller's variables come after the fixed ones, so a later
    // value for the same name wins.
    std::vector<std::string> argv = {"env", "-i", "PATH=/usr/bin:/bin", kQuietAudio};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(MORVANTA_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

// The program run in a terminal (tmux) with these variables added; its standard error, kept
// in a file, and its exit status.
Finished RunInTerminal(const std::vector<std::string>& environment,
                       const std::vector<std::string>& args, const std::string& term) {
    // Declared before the pane, so it is destroyed after it: the folder is the program's working
    // directory and holds its standard error.
    TempDirectory work;
    std::vector<std::string> argv = {"env"};
    // These follow env directly, so a case may also pass env's own options, such as -u with a
    // name. Unlike RunClean, the rest of the environment is inherited.
    argv.insert(argv.end(), environment.begin(), environment.end());
    // The binary becomes $0 and the arguments "$@", so bytes such as escapes reach the program
    // without being parsed by the shell. The exec puts the program in the shell's place, which
    // makes the pane's exit status the program's own. The relative stderr.txt lands in the pane's
    // working directory.
    argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" \"$@\" 2>stderr.txt", MORVANTA_BINARY});
    argv.insert(argv.end(), args.begin(), args.end());
    TmuxPane pane(argv, 80, 25, term, "C.UTF-8", work.Path());
    Outcome outcome;
    Finished run;
    // When the wait fails the result goes back as it was constructed, with neither status nor
    // error text filled in.
    if (!pane.WaitForEnd(outcome)) return run;
    run.status = outcome.status;
    run.err = ReadBytes(work.Path() + "/stderr.txt").value_or("");
    return run;
}

// The lines of standard error that are the program's own messages (the usage aside).
std::vector<std::string> Messages(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. "Usage: morvanta" does not pass it.
        if (line.rfind("morvanta: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// A byte a terminal would act on: C0 (but the line end), DEL, or a C1 control in UTF-8.
bool HasControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Where plain char is signed, 0xC2 would be -62 and count as less than 0x20, so ordinary
        // UTF-8 text would be taken for control bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        // U+0080 to U+009F are written in UTF-8 as C2 followed by 80 to 9F. From C2 A0 on the
        // characters are no longer controls, and the length test keeps a C2 at the very end from
        // reading past the text.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            return true;
        }
    }
    return false;
}

// ---- Arguments ------------------------------------------------------------------------------

struct ArgumentCase {
    std::string name;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    // In these cases 0 is for help, 1 for a valid command line that finds no terminal or display,
    // and 2 for a refused argument.
    int status;
    std::string message;  // the program's one message ("" for none)
    // Cases that leave this out compare the full line. The two with a display nobody serves set it
    // false, so that only the part naming the display is fixed.
    bool whole = true;    // false: the message contains this
};

class Arguments : public testing::TestWithParam<ArgumentCase> {};

// Each command line ends with one message saying what was wrong, and its exit status; a
// refused argument shows the usage after the message.
TEST_P(Arguments, EndWithTheirMessageAndStatus) {
    const ArgumentCase& c = GetParam();
    const Finished run = RunClean(c.environment, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::vector<std::string> messages = Messages(run.err);
    if (c.message.empty()) {
        EXPECT_TRUE(messages.empty()) << run.err;
    } else {
        // Fatal, because messages[0] is read next and must exist.
        ASSERT_EQ(messages.size(), 1u) << run.err;
        if (c.whole) {
            EXPECT_EQ(messages[0], c.message);
        } else {
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        }
    }
    // Checked in both directions: status 2 must bring the usage on standard error, and any other
    // status must not. Help passes with status 0 because its text goes to standard output.
    EXPECT_EQ(run.err.find("Usage: morvanta") != std::string::npos, c.status == 2) << run.err;
}

// RunClean gives the program no terminal, so this message also shows that the options were
// accepted: a bad one would have been refused first with status 2.
const char kNoTerminal[] = "morvanta: standard input and output must be a terminal";
// Shared by the "takes" message for a bad value and the "needs" message for a missing one, so the
// two must word the range alike.
const char kLevels[] = "a level from 1 to 5";
// The upper limit is 2^63 - 1, the largest signed 64-bit number.
const char kSeeds[] = "a whole number from 0 to 9223372036854775807";

// After the first "--" whatever follows is an operand, even "--help" or another "--", and operands
// are refused. Before it, --help still takes effect. The missing font folder is reported although
// there is no display either, so the arguments are checked before a window is tried.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Arguments,
    testing::Values(
        ArgumentCase{"end of options alone", {}, {"--"}, 1, kNoTerminal},
        ArgumentCase{
            "end of options after options", {}, {"--no-mouse", "--shapes", "--"}, 1, kNoTerminal},
        ArgumentCase{"help before the end of options", {}, {"--help", "--"}, 0, ""},
        ArgumentCase{"an option after the end of options",
                     {},
                     {"--", "--help"},
                     2,
                     "morvanta: unexpected operand '--help': the game takes none"},
        ArgumentCase{"a second end of options",
                     {},
                     {"--", "--"},
                     2,
                     "morvanta: unexpected operand '--': the game takes none"},
        ArgumentCase{"an operand",
                     {},
                     {"scores"},
                     2,
                     "morvanta: unexpected operand 'scores': the game takes none"},
        ArgumentCase{
            "an unknown option", {}, {"--colour"}, 2, "morvanta: unknown argument '--colour'"},
        ArgumentCase{"level too high",
                     {},
                     {"--level", "9"},
                     2,
                     std::string("morvanta: --level takes ") + kLevels + ", not '9'"},
        ArgumentCase{"level zero joined",
                     {},
                     {"--level=0"},
                     2,
                     std::string("morvanta: --level takes ") + kLevels + ", not '0'"},
        ArgumentCase{
            "level missing", {}, {"--level"}, 2, std::string("morvanta: --level needs ") + kLevels},
        ArgumentCase{"seed negative",
                     {},
                     {"--seed", "-1"},
                     2,
                     std::string("morvanta: --seed takes ") + kSeeds + ", not '-1'"},
        ArgumentCase{
            "seed missing", {}, {"--seed"}, 2, std::string("morvanta: --seed needs ") + kSeeds},
        ArgumentCase{"font folder missing",
                     {},
                     {"--window", "--font-dir"},
                     2,
                     "morvanta: --font-dir needs a folder"},
        ArgumentCase{"window without a display",
                     {},
                     {"--window"},
                     1,
                     "morvanta: no display to open a window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set)"},
        ArgumentCase{"window on a display nobody serves",
                     {"DISPLAY=:9876"},
                     {"--window"},
                     1,
                     " the X display ':9876'",
                     false},
        ArgumentCase{"window on a Wayland display nobody serves",
                     {"WAYLAND_DISPLAY=morvanta-none"},
                     {"--window"},
                     1,
                     " the Wayland display 'morvanta-none'",
                     false}),
    CaseName());

TEST(CommandLine, HelpAndUsageListTheShapesAndTheEndOfOptions) {
    const Finished help = RunClean({}, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("[--shapes]"), std::string::npos) << help.out;
    // The two spaces on either side tie the match to the list of options; the "[--shapes]" of the
    // synopsis would not satisfy it. In the same way "  --  " cannot match the start of a longer
    // option.
    EXPECT_NE(help.out.find("  --shapes  "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("  --  "), std::string::npos) << help.out;
}

// ---- Outside text with escapes ---------------------------------------------------------------

const char kEscapes[] = "\x1b]0;T\a\x1b[2J";  // a window title and a cleared screen
// One '?' stands for each control byte (ESC, BEL and ESC), while the printable characters between
// them stay as they were.
const char kShown[] = "?]0;T??[2J";

// The cases are built when the tests are registered, before a scratch folder exists. So make is a
// function that the test calls with the folder's path, and shown holds a placeholder for it.
struct EscapeCase {
    std::string name;
    // The data directory cases need this: with no terminal, --desktop refuses before it gets as
    // far as the directory.
    bool inTerminal;  // the message comes once a device has started
    // The environment and arguments for a scratch folder of the test's own.
    std::function<void(const std::string& root, std::vector<std::string>& environment,
                       std::vector<std::string>& args)>
        make;
    std::string shown;  // what the message shows, the scratch folder written ROOT
    int status;
};

class EscapesInMessages : public testing::TestWithParam<EscapeCase> {};

// Whatever a message quotes reaches the terminal with no control byte, printably.
TEST_P(EscapesInMessages, AreShownPrintably) {
    const EscapeCase& c = GetParam();
    TempDirectory scratch;
    std::vector<std::string> environment, args;
    // Must come before the run, since it may create the files the program is to trip over as well
    // as fill in the two lists.
    c.make(scratch.Path(), environment, args);
    const Finished run = c.inTerminal ? RunInTerminal(environment, args, "xterm-256color")
                                      : RunClean(environment, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Looks at the whole of standard error, usage included. A failure prints it as hex, so the
    // test's own output does not pass the escapes on to a terminal.
    EXPECT_FALSE(HasControl(run.err)) << Hex(run.err);
    std::string shown = c.shown;
    // Cases that involve no path have no placeholder and are compared as they stand.
    if (size_t at = shown.find("ROOT"); at != std::string::npos) {
        shown.replace(at, 4, scratch.Path());
    }
    const std::vector<std::string> messages = Messages(run.err);
    ASSERT_EQ(messages.size(), 1u) << run.err;
    EXPECT_NE(messages[0].find(shown), std::string::npos) << messages[0];
}

INSTANTIATE_TEST_SUITE_P(
    Sources, EscapesInMessages,
    testing::Values(
        EscapeCase{"XDG_DATA_HOME", true,
                   [](const std::string& root, auto& environment, auto& args) {
                       // The escape text has no slash, so it can be part of a single file name. An
                       // ordinary file where a folder is expected makes creating "morvanta" below
                       // it fail, even for a user whom permissions would not stop.
                       const std::string file = root + "/in" + kEscapes;
                       WriteBytes(file, "");
                       environment = {"XDG_DATA_HOME=" + file};
                       args = {"--desktop"};
                   },
                   std::string("cannot make the data directory ROOT/in") + kShown + "/morvanta", 1},
        EscapeCase{"HOME", true,
                   [](const std::string& root, auto& environment, auto& args) {
                       const std::string file = root + "/home" + kEscapes;
                       WriteBytes(file, "");
                       // The terminal run inherits its environment, and a set XDG_DATA_HOME would
                       // be used in place of HOME, so env is told to drop it.
                       environment = {"-u", "XDG_DATA_HOME", "HOME=" + file};
                       args = {"--desktop"};
                   },
                   std::string("cannot make the data directory ROOT/home") + kShown + "/.local", 1},
        EscapeCase{"a file in the way of the data directory", true,
                   [](const std::string& root, auto& environment, auto& args) {
                       const std::string folder = root + "/d" + kEscapes;
                       std::filesystem::create_directory(folder);
                       // The parent is a real folder this time and the name below it is taken by a
                       // file, so the failure comes on entering the directory, with a message of
                       // its own.
                       WriteBytes(folder + "/morvanta", "not a directory");
                       environment = {"XDG_DATA_HOME=" + folder};
                       args = {"--desktop"};
                   },
                   std::string("cannot enter the data directory ROOT/d") + kShown + "/morvanta", 1},
        EscapeCase{
            "an unknown argument", false,
            [](const std::string&, auto&, auto& args) { args = {std::string("--x") + kEscapes}; },
            std::string("unknown argument '--x") + kShown + "'", 2},
        EscapeCase{"a level", false,
                   [](const std::string&, auto&, auto& args) {
                       args = {"--level", kEscapes};
                   },
                   std::string("not '") + kShown + "'", 2},
        EscapeCase{"an operand", false,
                   [](const std::string&, auto& environment, auto& args) {
                       environment = {"LC_ALL=C.UTF-8"};  // a C1 control, as UTF-8 has it
                       // The literal is split because a hex escape takes in every hex digit that
                       // follows: "\x9b2J" would be read as \x9b2 and then J. The two bytes C2 9B
                       // are one character, so the message shows one '?' for them.
                       args = {"--", std::string("\xc2\x9b") + "2J"};
                   },
                   "unexpected operand '?2J'", 2},
        EscapeCase{"a font folder", false,
                   [](const std::string& root, auto&, auto& args) {
                       // The folder is not created, and no display is set either. The message
                       // expected is about the font, so the fonts are looked for before the
                       // display.
                       args = {"--window", "--font-dir", root + "/f" + kEscapes};
                   },
                   std::string("is not in ROOT/f") + kShown, 1},
        EscapeCase{"DISPLAY", false,
                   [](const std::string&, auto& environment, auto& args) {
                       // The value is quoted whole in the message, escapes included, though no X
                       // server can be reached under it.
                       environment = {std::string("DISPLAY=:9") + kEscapes};
                       args = {"--window"};
                   },
                   std::string("the X display ':9") + kShown + "'", 1}),
    CaseName());

// ---- --desktop where no device can be had ------------------------------------------------------

struct NoDeviceCase {
    std::string name;
    std::string variable;  // XDG_DATA_HOME or HOME, set to a folder below the scratch one
    std::vector<std::string> args;
    std::string message;
};

class DesktopWithoutADevice : public testing::TestWithParam<NoDeviceCase> {};

// No terminal and no display: the refusal comes before anything is made.
TEST_P(DesktopWithoutADevice, MakesNothingAndRefusesInOneLine) {
    const NoDeviceCase& c = GetParam();
    TempDirectory scratch;
    // Neither fresh nor data exists, so creating even the first level of the path would leave an
    // entry in the scratch folder.
    const Finished run = RunClean({c.variable + "=" + scratch.Path() + "/fresh/data"}, c.args);
    EXPECT_EQ(run.status, 1);
    // An exact comparison of all of standard error: one line, with no usage and no second message
    // after it.
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

// The HOME case works because RunClean leaves XDG_DATA_HOME unset. Adding --window changes the
// refusal to the one about a display, since a terminal is then not what was asked for.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, DesktopWithoutADevice,
    testing::Values(NoDeviceCase{"data home", "XDG_DATA_HOME", {"--desktop"}, kNoTerminal},
                    NoDeviceCase{"home", "HOME", {"--desktop"}, kNoTerminal},
                    NoDeviceCase{"window asked for",
                                 "XDG_DATA_HOME",
                                 {"--desktop", "--window"},
                                 "morvanta: no display to open a window on (neither DISPLAY "
                                 "nor WAYLAND_DISPLAY is set)"}),
    CaseName());

}  // namespace
