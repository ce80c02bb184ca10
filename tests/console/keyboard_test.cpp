// The keyboard: key forms, the line editor, Caps Lock, and how polling waits.
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/helpers.h"
#include "tests/support/pc_fixture.h"
#include "tests/support/test_names.h"

using ConsoleKeyboard = PcTest;

TEST_F(ConsoleKeyboard, PollKeyReturnsEachFormOfKey) {
    const std::vector<std::string> keys = {
        "a", "Q", "\r", "\b", "\x1b", std::string("\0H", 2), std::string("\0K", 2), "\xB2"};
    for (const std::string& key : keys) device.Key(key);
    std::vector<std::string> got;
    EXPECT_EQ(Run([&] {
                  for (;;) got.push_back(NextKey());
              }),
              End::ScriptEnded);
    EXPECT_EQ(got, keys);
}

TEST_F(ConsoleKeyboard, SingleEmptyPollNeverWaits) {
    device.At(5).Type("x");
    EXPECT_EQ(PollKey(), "");
    MoveCursor(1, 1);  // something written between two polls
    EXPECT_EQ(PollKey(), "");
    EXPECT_EQ(device.Now(), 0);
}

TEST_F(ConsoleKeyboard, PollingLoopSleepsUntilTheNextEvent) {
    device.At(2.5).Type("x");
    std::string key;
    int polls = 0;
    Run([&] {
        for (;;) {
            ++polls;
            key = PollKey();
            if (!key.empty()) return;
        }
    });
    EXPECT_EQ(key, "x");
    EXPECT_EQ(device.Now(), 2.5);
    EXPECT_EQ(polls, 2);
}

TEST_F(ConsoleKeyboard, MouseReadsBetweenPollsStillCountAsPolling) {
    device.Type("k");
    std::string key;
    Run([&] {
        for (;;) {
            key = PollKey();
            if (!key.empty()) return;
            int16_t ax = 5, bx = 0, cx = 0, dx = 0;
            CallMouseDriver(ax, bx, cx, dx);
        }
    });
    EXPECT_EQ(key, "k");
}

TEST_F(ConsoleKeyboard, TimedKeyArrivesDuringANonBlockingPoll) {
    device.At(0).Type("z");
    EXPECT_EQ(PollKey(), "z");
}

TEST_F(ConsoleKeyboard, PresentsOnlyWhenSomethingChanged) {
    device.MoveMouse(3, 3).MoveMouse(4, 4).Type("a");
    MoveCursor(2, 2);
    WriteText("X");
    EXPECT_EQ(Run([] { NextKey(); }), End::Returned);
    // The pointer is hidden, so moving the mouse changes nothing that is shown.
    EXPECT_EQ(device.PresentCount(), 1);
    EXPECT_EQ(device.LastFrame().video->At(2, 2).code, 'X');
}

TEST_F(ConsoleKeyboard, BlinkingCellWakesTheLoopToToggleTheBlink) {
    device.At(1.0).Type("a");
    SetColors(16 + 15, 0);
    WriteText("*");
    EXPECT_EQ(Run([] { NextKey(); }), End::Returned);
    // Toggles at 0.23, 0.46, 0.69 and 0.92 s, each a new frame, then the key at 1 s.
    EXPECT_EQ(device.PresentCount(), 5);
    EXPECT_EQ(device.Now(), 1.0);
    EXPECT_TRUE(CurrentFrame().blinkOn);  // 0.92..1.15 s: the character shows
    WaitMilliseconds(200);
    EXPECT_FALSE(CurrentFrame().blinkOn);
}

TEST_F(ConsoleKeyboard, BlinkingBlanksDoNotWakeTheLoopAndEndedScriptStopsIt) {
    SetColors(16 + 7, 1);
    ClearScreen();
    EXPECT_EQ(Run([] { NextKey(); }), End::ScriptEnded);
    EXPECT_EQ(device.Now(), 0);
    MoveCursor(1, 1);
    WriteText("*");
    EXPECT_EQ(Run([] { NextKey(); }), End::ScriptEnded);
}

TEST_F(ConsoleKeyboard, ReadLineEchoesInCurrentColoursAndReturnsWithoutEnter) {
    device.Type("Bob\r");
    MoveCursor(5, 10);
    SetColors(14, 1);
    std::string line = "old";
    EXPECT_EQ(Run([&] { ReadLine(line, 10); }), End::Returned);
    EXPECT_EQ(line, "Bob");
    EXPECT_EQ(Codes(5, 10, 12), "Bob");
    EXPECT_EQ(CellAt(5, 10).attr, 0x1E);
    EXPECT_FALSE(CurrentFrame().cursorVisible);
}

TEST_F(ConsoleKeyboard, ReadLineEditing) {
    const std::string up("\0H", 2);
    struct Case {
        std::vector<std::string> keys;  // typed as they come, each a string of plain keys
        std::string line;
        std::string field;  // the four cells of the field and the one beside it
    };
    const Case cases[] = {
        {{"\r"}, "", "....|"},
        {{"abc\b\bz\r"}, "az", "az .|"},   // erased cells become blanks
        {{"\b\bx\r"}, "x", "x...|"},       // Backspace on an empty line does nothing
        {{"toolong\r"}, "tool", "tool|"},  // typing stops at the end of the field
        {{"toolong\b!\r"}, "too!", "too!|"},
        {{"a", up, "b\tc\x1b\r"}, "abc", "abc.|"},  // keys without a glyph are ignored
        {{"\x01\x7f\xe1\r"}, "\x7f\xe1", "\x7f\xe1..|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetColors(7, 0);
        ClearScreen();
        MoveCursor(3, 20);
        WriteText("....|");
        MoveCursor(3, 20);
        for (const std::string& keys : c.keys) {
            if (keys == up) {
                device.Key(keys);
            } else {
                device.Type(keys);
            }
        }
        std::string line;
        EXPECT_EQ(Run([&] { ReadLine(line, 4); }), End::Returned);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(Codes(3, 20, 24), c.field);
    }
}

TEST_F(ConsoleKeyboard, ReadLineShowsCursorAtTheInsertionPoint) {
    MoveCursor(4, 7);
    device.Type("ab");
    std::string line;
    EXPECT_EQ(Run([&] { ReadLine(line, 5); }), End::ScriptEnded);
    EXPECT_TRUE(device.LastFrame().cursorVisible);
    EXPECT_EQ(device.LastFrame().cursorRow, 4);
    EXPECT_EQ(device.LastFrame().cursorColumn, 9);
    EXPECT_FALSE(CurrentFrame().cursorVisible);  // hidden however ReadLine was left
}

TEST_F(ConsoleKeyboard, CapsLockInvertsTheCaseOfLettersTypedFromThenOn) {
    device.Type("x");
    std::string first, line;
    EXPECT_EQ(Run([&] { first = NextKey(); }), End::Returned);
    SetCapsLockOn();
    device.Type("aB1z\r");
    MoveCursor(2, 1);
    EXPECT_EQ(Run([&] { ReadLine(line, 10); }), End::Returned);
    EXPECT_EQ(first, "x");
    EXPECT_EQ(line, "Ab1Z");
    EXPECT_EQ(Codes(2, 1, 4), "Ab1Z");
}

// ---- A full queue ---------------------------------------------------------------------------

namespace {

constexpr double kDropBeepHz = 1760;

// The beeps of dropped keys in the tone log.
std::vector<double> DropBeepTimes(const std::vector<LoggedTone>& tones) {
    std::vector<double> times;
    for (const LoggedTone& tone : tones) {
        if (tone.frequency == kDropBeepHz) times.push_back(tone.start);
    }
    return times;
}

// Two bursts of 20 keys pasted at once, taken by a loop that waits after each key it takes (as
// long as a refusal would): what the queue keeps of them, and the beeps for the rest.
struct PasteCase {
    const char* name;
    int pauseMs;
    std::string taken;
    std::vector<double> beeps;  // when each beep starts
};

class KeyboardPaste : public PcTest, public testing::WithParamInterface<PasteCase> {};

}  // namespace

TEST_P(KeyboardPaste, KeepsFifteenKeysAndBeepsOnceForEachBurstDropped) {
    const PasteCase& c = GetParam();
    device.At(1).Type("abcdefghijklmnopqrst").At(2.75).Type("ABCDEFGHIJKLMNOPQRST");
    std::string taken;
    EXPECT_EQ(Run([&] {
                  for (;;) {
                      taken += NextKey();
                      if (c.pauseMs > 0) WaitMilliseconds(c.pauseMs);
                  }
              }),
              End::ScriptEnded);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(DropBeepTimes(Tones()), c.beeps);
    for (const LoggedTone& tone : Tones()) EXPECT_NEAR(tone.seconds, 1.0 / 12, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, KeyboardPaste,
    testing::Values(
        // Each burst finds the queue empty: fifteen of each kept, a beep for each.
        PasteCase{"taken_at_once", 0, "abcdefghijklmnoABCDEFGHIJKLMNO", {1, 2.75}},
        // Four keys taken when the second comes: four of it kept, and the queue was never
        // emptied in between, so it is the same burst and beeps no more.
        PasteCase{"taken_slowly", 500, "abcdefghijklmnoABCD", {1}}),
    [](const testing::TestParamInfo<PasteCase>& p) { return std::string(p.param.name); });

TEST_F(ConsoleKeyboard, ReadLineTakesFifteenOfAPasteAndBeepsForTheRest) {
    device.At(1).Type("ABCDEFGHIJKLMNOPQRSTUVWXYZ\r").At(2).Type("\r");
    std::string line;
    EXPECT_EQ(Run([&] { ReadLine(line, 40); }), End::Returned);
    EXPECT_EQ(line, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(DropBeepTimes(Tones()), std::vector<double>{1});
}

TEST_F(ConsoleKeyboard, ClicksStillReachTheMouseDriverWhileTheKeyQueueIsFull) {
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);  // reset: the driver is there
    device.At(1).Type(std::string(40, 'x')).Click(3, 5);
    int keys = 0;
    EXPECT_EQ(Run([&] {
                  for (;;) keys += !PollKey().empty();
              }),
              End::ScriptEnded);
    EXPECT_EQ(keys, 15);
    ax = 5, bx = 0;
    CallMouseDriver(ax, bx, cx, dx);
    EXPECT_EQ(bx, 1);  // one press of the left button
    EXPECT_EQ(cx, 8 * 4);
    EXPECT_EQ(dx, 8 * 2);
}
