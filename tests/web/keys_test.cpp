// The browser's key presses as PC keys: the DOM's key names and characters, the modifiers, the
// host's Caps Lock, and the presses the PC never sees (the browser's shortcuts, full screen).
#include <gtest/gtest.h>

#include <string>

#include "console/pc_keys.h"
#include "tests/support/test_names.h"
#include "web/web_keys.h"

namespace {

// One row of the key table: a browser press goes through PcKeyOfDomKey and the result must equal
// pcKey exactly, so a press that yields nothing is checked as strictly as one that yields a
// character.
struct KeyCase {
    std::string name;
    DomKey press;
    std::string pcKey;  // "" when the PC gets nothing
};

// The flags are positional, so a modifier is reached by spelling out those before it: Key("Enter",
// false, false, true) is Alt+Enter, and Caps Lock alone takes four falses first.
DomKey Key(const std::string& key, bool shift = false, bool ctrl = false, bool alt = false,
           bool meta = false, bool caps = false) {
    return DomKey{key, shift, ctrl, alt, meta, caps};
}

class WebKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WebKeys, BecomeThePcKeysTheOtherDevicesDeliver) {
    EXPECT_EQ(PcKeyOfDomKey(GetParam().press), GetParam().pcKey);
}

// Letter case follows Shift alone: with Caps Lock on, "A" without Shift expects "a", and "a" with
// Shift expects "A". Ctrl alone withholds a letter, but Ctrl and Alt together with "@" is how
// AltGr arrives, so that character must pass. The bytes C3 A9 are one character, é, and become the
// single byte 82; a lone C3 is an unfinished sequence and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Presses, WebKeys,
    ::testing::Values(
        KeyCase{"letter", Key("a"), "a"}, KeyCase{"capital", Key("A", true), "A"},
        KeyCase{"space", Key(" "), " "}, KeyCase{"digit", Key("7"), "7"},
        KeyCase{"host caps lock turned back", Key("A", false, false, false, false, true), "a"},
        KeyCase{"host caps lock with shift", Key("a", true, false, false, false, true), "A"},
        KeyCase{"enter", Key("Enter"), "\r"}, KeyCase{"backspace", Key("Backspace"), "\b"},
        KeyCase{"escape", Key("Escape"), "\x1b"}, KeyCase{"tab", Key("Tab"), "\t"},
        KeyCase{"shift tab", Key("Tab", true), ExtendedKey(kBackTab)},
        KeyCase{"arrow up", Key("ArrowUp"), ExtendedKey(kUp)},
        KeyCase{"arrow left", Key("ArrowLeft"), ExtendedKey(kLeft)},
        KeyCase{"page down", Key("PageDown"), ExtendedKey(kPageDown)},
        KeyCase{"delete", Key("Delete"), ExtendedKey(kDelete)},
        KeyCase{"F1", Key("F1"), ExtendedKey(kF1)}, KeyCase{"F10", Key("F10"), ExtendedKey(kF10)},
        KeyCase{"F5 is the browser s reload", Key("F5"), ""},
        KeyCase{"F12 is the browser s tools", Key("F12"), ""},
        KeyCase{"F11 is the page s full screen", Key("F11"), ""},
        KeyCase{"alt enter is the page s full screen", Key("Enter", false, false, true), ""},
        KeyCase{"ctrl letter is the browser s", Key("l", false, true), ""},
        KeyCase{"meta letter is the browser s", Key("r", false, false, false, true), ""},
        KeyCase{"altgr character", Key("@", false, true, true), "@"},
        KeyCase{"latin character in CP437", Key("\xC3\xA9"), "\x82"},
        KeyCase{"character outside CP437", Key("\xE2\x82\xAC"), ""},
        KeyCase{"modifier alone", Key("Shift", true), ""}, KeyCase{"dead key", Key("Dead"), ""},
        KeyCase{"unidentified", Key("Unidentified"), ""}, KeyCase{"empty", Key(""), ""},
        KeyCase{"broken UTF-8", Key("\xC3"), ""}),
    CaseName());

// The two presses that toggle here are expected to give the PC nothing in the table above, so one
// press never does both. The table's suite is registered as Presses/WebKeys, which keeps its
// fixture apart from this plain test's.
TEST(WebKeys, F11AndAltEnterToggleFullScreenAndNothingElse) {
    EXPECT_TRUE(TogglesFullScreen(Key("F11")));
    EXPECT_TRUE(TogglesFullScreen(Key("Enter", false, false, true)));
    // Alt makes the difference: Enter without it belongs to the PC, as "\r".
    EXPECT_FALSE(TogglesFullScreen(Key("Enter")));
    EXPECT_FALSE(TogglesFullScreen(Key("F10")));
}

}  // namespace
