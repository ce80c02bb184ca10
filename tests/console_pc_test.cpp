// The PC as a whole: power-on state, the display being too small, stopping, the headless
// device's script and clock, and the golden pictures of whole screens.
#include <string>

#include "console.h"
#include "support/helpers.h"
#include "support/pc_fixture.h"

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
