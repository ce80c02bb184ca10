// The PC as a whole: power-on state, the display being too small, stopping, the headless
// device's script and clock, and the golden pictures of whole screens.
#include <functional>
#include <string>

#include "console/console.h"
#include "tests/support/helpers.h"
#include "tests/support/pc_fixture.h"
#include "tests/support/test_names.h"

using ConsolePc = PcTest;

TEST_F(ConsolePc, AttachingPowersOn) {
    SetScreenSize(80, 50);
    MoveCursor(9, 9);
    WriteText("X");
    SetCapsLockOn();
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);
    ax = 1;
    CallMouseDriver(ax, bx, cx, dx);
    NoteForExit("note");
    AttachDevice(&device);

    EXPECT_EQ(Video().rows, 25);
    EXPECT_EQ(CellAt(9, 9), Cell{});
    EXPECT_TRUE(ExitNotes().empty());
    EXPECT_FALSE(CurrentFrame().pointerVisible);
    device.Type("a");
    EXPECT_EQ(Run([] { EXPECT_EQ(NextKey(), "a"); }), End::Returned);  // Caps Lock is off
    WriteText("H");
    EXPECT_EQ(CellAt(1, 1), (Cell{'H', 0x07}));
}

TEST_F(ConsolePc, ExitNotesAreKeptInOrder) {
    NoteForExit("one");
    NoteForExit("two");
    EXPECT_EQ(ExitNotes(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(ConsolePc, InputWhileTheDisplayIsTooSmallIsDropped) {
    device.SetTooSmallUntil(5);
    device.At(1).Type("x").MoveMouse(3, 3).At(6).Type("y");
    WriteText("A");
    std::string key;
    EXPECT_EQ(Run([&] { key = NextKey(); }), End::Returned);
    EXPECT_EQ(key, "y");
    EXPECT_EQ(device.Now(), 6);
    EXPECT_EQ(device.PresentCount(), 1);
    EXPECT_EQ(device.LastFrame().video->At(1, 1).code, 'A');
}

// ---- The display shrinking at any moment ---------------------------------------------------

struct ShrinkMoment {
    const char* name;
    // The script: the display shrinks, "x" and a click come while it is too small, then it is
    // large enough again and "y" comes.
    std::function<void(HeadlessDevice&)> script;
    // What the game does meanwhile; returns what it read.
    std::function<std::string()> routine;
};

// Polls until a key comes, then reports it and any left press.
std::string KeyAndPresses() {
    std::string key = NextKey();
    int16_t ax = 5, bx = 0, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);
    return key + " presses " + std::to_string(bx);
}

const ShrinkMoment kShrinkMoments[] = {
    {"before the first frame",
     [](HeadlessDevice& d) {
         d.At(0).ShrinkDisplay().Type("x").Click(3, 3).At(1).EnlargeDisplay().At(2).Type("y");
     },
     [] {
         WriteText("A");
         return KeyAndPresses();
     }},
    {"at a key poll",
     [](HeadlessDevice& d) { d.ShrinkDisplay().Type("x").Click(3, 3).EnlargeDisplay().Type("y"); },
     [] {
         WriteText("A");
         return KeyAndPresses();
     }},
    {"with keys in the same read as the shrink",
     [](HeadlessDevice& d) {
         d.At(1).ShrinkDisplay().Type("x").Click(3, 3).At(2).EnlargeDisplay().At(3).Type("y");
     },
     [] {
         WriteText("A");
         return KeyAndPresses();
     }},
    {"during name entry",
     [](HeadlessDevice& d) {
         d.Type("ab").ShrinkDisplay().Type("x").Click(3, 3).EnlargeDisplay().Type("y\r");
     },
     [] {
         std::string line;
         ReadLine(line, 12);
         return line;
     }},
    {"during a fall",
     [](HeadlessDevice& d) {
         d.At(0.2).ShrinkDisplay().At(0.3).Type("x").Click(3, 3).At(0.5).EnlargeDisplay();
         d.At(0.6).Type("y");
     },
     [] {
         WriteText("A");
         WaitMilliseconds(1000);
         return KeyAndPresses();
     }},
    {"during a tone",
     [](HeadlessDevice& d) {
         d.At(0.1).ShrinkDisplay().At(0.2).Type("x").Click(3, 3).At(0.3).EnlargeDisplay();
         d.At(0.4).Type("y");
     },
     [] {
         PlayTone(440, 10);
         PlayTone(440, 1);
         return KeyAndPresses();
     }},
};

class DisplayShrinks : public PcTest, public ::testing::WithParamInterface<ShrinkMoment> {};

TEST_P(DisplayShrinks, NoKeyOrClickReachesTheGameWhileItIsTooSmall) {
    GetParam().script(device);
    std::string read;
    ASSERT_EQ(Run([&] { read = GetParam().routine(); }), End::Returned);
    const std::string expected =
        std::string(GetParam().name) == "during name entry" ? "aby" : "y presses 0";
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(device.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(Moments, DisplayShrinks, ::testing::ValuesIn(kShrinkMoments), CaseName());

TEST_F(ConsolePc, StopEndsTheProgramEvenWhileTheDisplayIsTooSmall) {
    device.SetTooSmallUntil(100);
    device.At(2).StopWith(130);
    EXPECT_EQ(Run([] { NextKey(); }), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 130);
    EXPECT_EQ(device.Now(), 2);
}

TEST_F(ConsolePc, StopWhileReadingALineEndsTheProgram) {
    device.Type("ab").StopWith(2).Type("c\r");
    std::string line;
    EXPECT_EQ(Run([&] { ReadLine(line, 5); }), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 2);
    EXPECT_FALSE(CurrentFrame().cursorVisible);
}

TEST_F(ConsolePc, IdleScriptEventsWaitForThePlayerTimedOnesForTheClock) {
    // The idle key is typed when the game asks; the timed one lands during the pause.
    device.Type("i").At(0.5).Type("t");
    WaitMilliseconds(1000);
    EXPECT_EQ(device.Now(), 1.0);
    std::string first, second;
    EXPECT_EQ(Run([&] {
                  first = NextKey();
                  second = NextKey();
              }),
              End::Returned);
    EXPECT_EQ(first, "t");
    EXPECT_EQ(second, "i");
    EXPECT_TRUE(device.ScriptDone());
    EXPECT_EQ(Run([] { NextKey(); }), End::ScriptEnded);
}

TEST_F(ConsolePc, WaitsOnTheClockEndAtTheVirtualTimeLimit) {
    // Only ever waiting on the clock, as a game refusing the same press again and again would:
    // the script's next event is never asked for.
    const auto waitForEver = [] {
        for (;;) WaitMilliseconds(700);
    };
    device.Type("never asked for");
    EXPECT_EQ(Run(waitForEver), End::ScriptEnded);
    EXPECT_EQ(device.Now(), HeadlessDevice::kDefaultTimeLimit);
    device.SetTimeLimit(HeadlessDevice::kDefaultTimeLimit + 10);
    EXPECT_EQ(Run(waitForEver), End::ScriptEnded);
    EXPECT_EQ(device.Now(), HeadlessDevice::kDefaultTimeLimit + 10);
    EXPECT_FALSE(device.ScriptDone());
}

TEST_F(ConsolePc, ScreenPictureMatchesGolden) {
    SetColors(15, 1);
    ClearScreen();
    MoveCursor(1, 1);
    WriteText("\xC9\xCD\xCD\xBB");
    MoveCursor(2, 1);
    SetColors(30, 4);
    WriteText("\xBA\x01\x02\xBA");
    MoveCursor(3, 1);
    WriteText(std::string("\xC8\0\0\xBC", 4));
    ExpectScreenMatchesGolden("console_sample");
}
