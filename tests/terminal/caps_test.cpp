// What the terminal device learns of a terminal from its name, its terminfo entry and its
// answers at start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "terminal/terminal_caps.h"
#include "terminal/terminal_paint.h"
#include "tests/support/test_names.h"

namespace {

// Follows a terminal's colour count from its name and entry, through the answers it sends, to the
// escape codes that paint a colour. Mouse support by name comes first, then the entry, then the
// parsing of answers by TerminalQuery, then ChooseColours, which weighs entry, COLORTERM and
// answers. The last suite runs entry and COLORTERM through to the painted colour, with entries it
// compiles itself. In this first test "st" and "st-256color" match but "stterm" does not, so a
// bare prefix is not enough.
TEST(TerminalCaps, XtermCompatibleNamesReportTheMouse) {
    for (const char* term :
         {"xterm", "xterm-256color", "screen.xterm-256color", "tmux-256color", "rxvt-unicode",
          "alacritty", "kitty", "foot-extra", "wezterm", "vte-256color", "gnome-256color",
          "konsole-direct", "st-256color", "st", "putty-256color", "mlterm"}) {
        EXPECT_TRUE(XtermLikeMouse(term)) << term;
    }
    for (const char* term : {"vt100", "linux", "dumb", "ansi", "alacritty-direct", "stterm", ""}) {
        EXPECT_FALSE(XtermLikeMouse(term)) << term;
    }
}

// Apart from the unknown name, these expectations rest on the terminfo entries installed on the
// machine.
TEST(TerminalCaps, TerminfoGivesColoursMouseAndAlternateScreen) {
    TerminalCaps xterm = ReadTerminalCaps("xterm-256color");
    EXPECT_EQ(xterm.colours, 256);
    EXPECT_TRUE(xterm.mouse);
    EXPECT_TRUE(xterm.cursorAddressing);
    EXPECT_NE(xterm.enterAlternate.find("\x1b[?1049h"), std::string::npos);
    TerminalCaps linux = ReadTerminalCaps("linux");  // a kmous of X10 reports, no xterm mouse
    EXPECT_EQ(linux.colours, 8);
    EXPECT_FALSE(linux.mouse);
    EXPECT_TRUE(linux.cursorAddressing);
    TerminalCaps vt100 = ReadTerminalCaps("vt100");
    EXPECT_EQ(vt100.colours, 0);
    EXPECT_FALSE(vt100.mouse);
    EXPECT_EQ(vt100.hideCursor, "\x1b[?25l");  // not in its entry: the common sequence
    TerminalCaps unknown = ReadTerminalCaps("no-such-terminal");
    // Without an entry, eight colours are assumed.
    EXPECT_EQ(unknown.colours, 8);
    EXPECT_TRUE(unknown.enterAlternate.empty());
    EXPECT_TRUE(unknown.cursorAddressing);  // assumed: it may be one whose entry is missing
}

TEST(TerminalCaps, TerminalsThatCannotPlaceTheCursorAreTold) {
    for (const char* term : {"dumb", ""}) {
        EXPECT_FALSE(ReadTerminalCaps(term).cursorAddressing) << term;
    }
    EXPECT_FALSE(ReadTerminalCaps(nullptr).cursorAddressing);
    EXPECT_FALSE(ReadTerminalCaps(nullptr).mouse);
}

// Asking pays only between the two ends: a count of 0 stays 0 whatever the answers say, and 256
// needs no raising by them.
TEST(TerminalCaps, OnlyColourTerminalsShortOf256ColoursAreAsked) {
    EXPECT_TRUE(WorthAskingColours("xterm", 8));
    EXPECT_TRUE(WorthAskingColours("xterm-16color", 16));
    EXPECT_FALSE(WorthAskingColours("xterm-256color", 256));
    EXPECT_FALSE(WorthAskingColours("vt100", 0));
    EXPECT_FALSE(WorthAskingColours("linux", 8));  // would print the bytes of the DCS question
}

// The order matters: the answer to the last question, the primary attributes, marks the end of the
// answers. A terminal that ignores the earlier questions can still close the exchange with it.
TEST(TerminalQuery, AsksForColoursThenBothDeviceAttributesLast) {
    EXPECT_EQ(TerminalQuery::Question(), "\x1bP+q636F6C6F7273\x1b\\\x1b[>c\x1b[c");
}

// What a terminal sends back, and what is learnt of it. Each case is fed whole and again byte
// by byte: the answers may arrive in any pieces.
struct AnswerCase {
    // Used as the test's name unchanged, so only letters, digits and underscores will do.
    const char* name;
    std::string bytes;
    // True once the primary attributes, the answer beginning ESC [ ?, have arrived, even if
    // nothing else was learnt.
    bool answered;
    // 0 when the terminal gave no usable count.
    int colours;
    // The first number of the ESC [ > answer, or -1 if none came.
    int type;
    std::string keys;  // what is handed on as typed
};

class AnswersFromTerminals : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswersFromTerminals, AreTakenOutAndTheRestHandedOn) {
    const AnswerCase& c = GetParam();
    for (bool piecewise : {false, true}) {
        SCOPED_TRACE(piecewise ? "byte by byte" : "whole");
        TerminalQuery query;
        std::string keys;
        if (piecewise) {
            // Feed may hold back bytes that could still begin an answer, so the keys are gathered
            // from every call.
            for (char b : c.bytes) keys += query.Feed(std::string_view(&b, 1));
        } else {
            keys = query.Feed(c.bytes);
        }
        // Hands over what is still held at the end: a lone ESC might have begun an answer, and
        // without this call the key would be lost.
        keys += query.Release();
        EXPECT_EQ(query.Answered(), c.answered);
        EXPECT_EQ(query.Colours(), c.colours);
        EXPECT_EQ(query.TerminalType(), c.type);
        EXPECT_EQ(keys, c.keys);
    }
}

// In "keys_before_and_after" the "a" and the arrow key pass through, the ESC [ > answer sets type
// 1, the ESC [ ? answer closes the exchange, and "b" with the mouse report passes through again.
// After that close even a well-formed answer counts as typed, as the next case shows. An unknown
// capability or a garbled value is taken out of the keys all the same, but changes no count.
INSTANTIATE_TEST_SUITE_P(
    TerminalQuery, AnswersFromTerminals,
    testing::Values(
        AnswerCase{"xterm", "\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[>41;388;0c\x1b[?64;1;2;6;22c",
                   true, 256, 41, ""},
        AnswerCase{"lower_case_hex", "\x1bP1+r636f6c6f7273=3136\x1b\\\x1b[?1;2c", true, 16, -1, ""},
        AnswerCase{"mlterm_knows_no_capability",
                   "\x1bP0+r636F6C6F7273\x1b\\\x1b[>24;279;0c\x1b[?63;1;2;3;4;7;29c", true, 0, 24,
                   ""},
        AnswerCase{"tmux", "\x1b[>84;0;0c\x1b[?1;2c", true, 0, 84, ""},
        AnswerCase{"only_primary_attributes", "\x1b[?6c", true, 0, -1, ""},
        AnswerCase{"keys_before_and_after", "a\x1b[A\x1b[>1;2c\x1b[?6cb\x1b[<0;3;4M", true, 0, 1,
                   "a\x1b[Ab\x1b[<0;3;4M"},
        AnswerCase{"answers_after_the_last_are_keys", "\x1b[?6c\x1b[>0;1;0c", true, 0, -1,
                   "\x1b[>0;1;0c"},
        AnswerCase{"no_answer_yet", "\x1bP1+r636F6C6F7273=38\x1b\\", false, 8, -1, ""},
        AnswerCase{"lone_esc_and_alt_key_kept", "\x1b", false, 0, -1, "\x1b"},
        AnswerCase{"alt_shift_p_is_no_answer", "\x1bPx", false, 0, -1, "\x1bPx"},
        AnswerCase{"other_capability_ignored", "\x1bP1+r524742=382F382F38\x1b\\\x1b[?6c", true, 0,
                   -1, ""},
        AnswerCase{"garbled_value_ignored", "\x1bP1+r636F6C6F7273=3X\x1b\\\x1b[?6c", true, 0, -1,
                   ""}),
    [](const testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

// The colours chosen from the entry, COLORTERM and the answers.
struct ColourCase {
    const char* name;
    int terminfo;
    const char* colorterm;
    const char* answers;  // nullptr: the terminal was not asked
    int colours;
};

class ColourChoice : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourChoice, RaisesTheEntryWhereTheTerminalShowsMore) {
    const ColourCase& c = GetParam();
    TerminalQuery query;
    // The returned keys are dropped here; only what the query learnt counts.
    if (c.answers != nullptr) query.Feed(c.answers);
    // A null query means not asked, which differs from a query that was fed nothing, as in
    // "nothing_answered".
    EXPECT_EQ(ChooseColours(c.terminfo, c.colorterm, c.answers != nullptr ? &query : nullptr),
              c.colours);
}

// The cases fix the precedence. An entry without colours stays at 0 even against COLORTERM;
// otherwise "truecolor" or "24bit" wins. Next comes the terminal's own count, so 16 holds although
// type 41 alone would give 256. Types 41, 24 and 84 raise the count to 256, type 1 does not. The
// entry is a floor: an answer of 8 leaves 256 as it is.
INSTANTIATE_TEST_SUITE_P(
    TerminalQuery, ColourChoice,
    testing::Values(
        ColourCase{"entry_alone", 8, nullptr, nullptr, 8},
        ColourCase{"truecolor", 8, "truecolor", nullptr, kDirectColours},
        ColourCase{"24bit", 16, "24bit", nullptr, kDirectColours},
        ColourCase{"truecolor_over_256", 256, "truecolor", nullptr, kDirectColours},
        ColourCase{"terminal_says_direct", 8, nullptr,
                   "\x1bP1+r636F6C6F7273=3136373737323136\x1b\\\x1b[?6c", kDirectColours},
        ColourCase{"other_colorterm_ignored", 8, "yes", nullptr, 8},
        ColourCase{"no_colours_stay_none", 0, "truecolor", "\x1b[>41;388;0c\x1b[?6c", 0},
        ColourCase{"xterm_says_256", 8, nullptr,
                   "\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[>41;388;0c\x1b[?6c", 256},
        ColourCase{"its_own_count_over_its_type", 8, nullptr,
                   "\x1bP1+r636F6C6F7273=3136\x1b\\\x1b[>41;388;0c\x1b[?6c", 16},
        ColourCase{"xterm_by_type", 8, nullptr, "\x1b[>41;388;0c\x1b[?6c", 256},
        ColourCase{"mlterm_by_type", 8, nullptr, "\x1b[>24;279;0c\x1b[?6c", 256},
        ColourCase{"tmux_by_type", 8, nullptr, "\x1b[>84;0;0c\x1b[?6c", 256},
        ColourCase{"vt220_type_tells_nothing", 8, nullptr, "\x1b[>1;95;0c\x1b[?6c", 8},
        ColourCase{"nothing_answered", 16, nullptr, "", 16},
        ColourCase{"never_fewer_than_the_entry", 256, nullptr,
                   "\x1bP1+r636F6C6F7273=38\x1b\\\x1b[?6c", 256}),
    [](const testing::TestParamInfo<ColourCase>& p) { return std::string(p.param.name); });

// Entries of the test's own, compiled by tic into a terminfo directory that TERMINFO names.
constexpr const char* kEntries =
    "morvanta-rgb|256 colours and the RGB flag,\n\tRGB, use=xterm-256color,\n"
    "morvanta-rgb-bits|RGB as the bits of a colour,\n\tRGB#8, use=xterm-256color,\n"
    "morvanta-tc|tmux's Tc flag,\n\tTc, use=xterm-256color,\n"
    "morvanta-direct|a direct-colour count,\n\tcolors#0x1000000, use=xterm-256color,\n"
    "morvanta-mono-rgb|RGB but no colours,\n\tRGB, use=vt100,\n";

// Compiles the entries once for the whole suite and points TERMINFO at them for as long as it
// runs. The state is static because the suite's set-up and tear-down run without a test object.
class TerminfoDirectory : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        char dir[] = "/tmp/morvanta-terminfo-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        directory_ = dir;
        // The temporary stream closes at the end of this statement, so the source is complete on
        // disk before tic reads it.
        std::ofstream(directory_ + "/entries.src") << kEntries;
        // With -x tic keeps capabilities outside the standard set, such as RGB and Tc; without it
        // they would be missing from the compiled entries.
        const std::string tic =
            "tic -x -o " + directory_ + " " + directory_ + "/entries.src 2>/dev/null";
        ASSERT_EQ(std::system(tic.c_str()), 0) << tic;
        const char* old = std::getenv("TERMINFO");
        // Copied, because the pointer from getenv may no longer be valid after setenv. No value is
        // kept apart from an empty one, so the tear-down knows whether to restore or unset.
        oldTerminfo_ = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        // Cases that name xterm, xterm-256color or vt100 still need the installed entries to be
        // found with this set.
        setenv("TERMINFO", directory_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        if (oldTerminfo_) {
            setenv("TERMINFO", oldTerminfo_->c_str(), 1);
        } else {
            unsetenv("TERMINFO");
        }
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

  private:
    static inline std::string directory_;
    static inline std::optional<std::string> oldTerminfo_;
};

// The terminal's entry and COLORTERM, and the colours the device paints brown in: the VGA's own
// where either says the terminal shows 24-bit colour, else as before.
struct DepthCase {
    const char* name;
    const char* term;
    const char* colorterm;
    ColourDepth depth;
    const char* brown;
};

class ColourDepthOfTerminal : public TerminfoDirectory,
                              public testing::WithParamInterface<DepthCase> {};

// Takes the same steps in order: entry, colour count, depth, escape code. The null query leaves
// the terminal's answers out, so only the entry and COLORTERM decide.
TEST_P(ColourDepthOfTerminal, ComesFromTheEntryAndColorterm) {
    const DepthCase& c = GetParam();
    const TerminalCaps caps = ReadTerminalCaps(c.term);
    const ColourDepth depth = DepthForColours(ChooseColours(caps.colours, c.colorterm, nullptr));
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(ForegroundSgr(depth, 6), c.brown);
}

// The RGB flag, its numeric form, Tc and a count of 0x1000000 must each lead to direct colour on
// their own, without COLORTERM. The entry built on vt100 shows the limit: with no colours to start
// from, the RGB flag does not lift it out of Mono, and neither does "truecolor" for vt100 itself.
INSTANTIATE_TEST_SUITE_P(
    TerminalCaps, ColourDepthOfTerminal,
    testing::Values(
        DepthCase{"palette", "xterm-256color", nullptr, ColourDepth::Palette256, "38;5;130"},
        DepthCase{"truecolor", "xterm-256color", "truecolor", ColourDepth::Direct, "38;2;170;85;0"},
        DepthCase{"24bit", "xterm-256color", "24bit", ColourDepth::Direct, "38;2;170;85;0"},
        DepthCase{"other_colorterm", "xterm-256color", "yes", ColourDepth::Palette256, "38;5;130"},
        DepthCase{"eight_colours_truecolor", "xterm", "truecolor", ColourDepth::Direct,
                  "38;2;170;85;0"},
        DepthCase{"rgb_flag", "morvanta-rgb", nullptr, ColourDepth::Direct, "38;2;170;85;0"},
        DepthCase{"rgb_bits", "morvanta-rgb-bits", nullptr, ColourDepth::Direct, "38;2;170;85;0"},
        DepthCase{"tc_flag", "morvanta-tc", nullptr, ColourDepth::Direct, "38;2;170;85;0"},
        DepthCase{"direct_count", "morvanta-direct", nullptr, ColourDepth::Direct, "38;2;170;85;0"},
        DepthCase{"rgb_without_colours", "morvanta-mono-rgb", nullptr, ColourDepth::Mono, "22"},
        DepthCase{"no_colours_truecolor", "vt100", "truecolor", ColourDepth::Mono, "22"},
        DepthCase{"eight_colours", "xterm", nullptr, ColourDepth::Ansi8, "22;33"}),
    [](const testing::TestParamInfo<DepthCase>& p) { return std::string(p.param.name); });

}  // namespace
