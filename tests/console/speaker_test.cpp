// The speaker's tone queue and timed waits on the virtual clock.
#include "console/console.h"
#include "tests/support/pc_fixture.h"

using ConsoleSpeaker = PcTest;

TEST_F(ConsoleSpeaker, PlayToneReturnsAtOnce) {
    PlayTone(440, 18.2);
    EXPECT_EQ(device.Now(), 0);
    ASSERT_EQ(Tones().size(), 1u);
    EXPECT_EQ(Tones()[0].start, 0);
    EXPECT_EQ(Tones()[0].frequency, 440);
    EXPECT_DOUBLE_EQ(Tones()[0].Ticks(), 18.2);
    EXPECT_NEAR(Tones()[0].seconds, 18.2 * 65536.0 / 1193182.0, 1e-12);
}

TEST_F(ConsoleSpeaker, SeriesPlaysBackToBackInOrder) {
    const double ticks[] = {0.15, 3, 1.5, 2};
    for (int i = 0; i < 4; ++i) PlayTone(400 + 100 * i, ticks[i]);
    ASSERT_EQ(Tones().size(), 4u);
    double expectedStart = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(Tones()[i].start, expectedStart);
        EXPECT_EQ(Tones()[i].frequency, 400 + 100 * i);
        expectedStart += ticks[i] * kSecondsPerTick;
    }
    // Each call returned as soon as its tone started: the clock stands at the last start.
    EXPECT_DOUBLE_EQ(device.Now(), Tones()[3].start);
}

TEST_F(ConsoleSpeaker, ToneAfterAPauseStartsNow) {
    PlayTone(500, 1);
    WaitMilliseconds(1000);
    PlayTone(600, 1);
    EXPECT_DOUBLE_EQ(Tones()[1].start, 1.0);
}

TEST_F(ConsoleSpeaker, KeysTypedWhileWaitingQueueUp) {
    device.At(0.05).Type("a").At(0.1).Type("b");
    PlayTone(500, 3);
    PlayTone(600, 3);
    WaitMilliseconds(200);
    EXPECT_EQ(PollKey(), "a");
    EXPECT_EQ(PollKey(), "b");
}

TEST_F(ConsoleSpeaker, StopWhileWaitingEndsTheProgramAndSilences) {
    device.At(0.5).StopWith(3);
    EXPECT_EQ(Run([] { WaitMilliseconds(2000); }), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 3);
    EXPECT_EQ(device.Now(), 0.5);
    EXPECT_EQ(device.SilenceCount(), 1);
}

TEST_F(ConsoleSpeaker, EndProgramSilencesAndUnwinds) {
    PlayTone(500, 3);
    EXPECT_EQ(Run([] { EndProgram(7); }), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 7);
    EXPECT_EQ(device.SilenceCount(), 1);
}

TEST_F(ConsoleSpeaker, EachToneReachesTheDeviceWhileTheOneBeforeItSounds) {
    for (int i = 0; i < 4; ++i) PlayTone(500 + 100 * i, 0.5);
    ASSERT_EQ(Tones().size(), 4u);
    EXPECT_EQ(Tones()[0].handed, 0);
    // Handed over as soon as asked for: when the one before it started, not when it ends.
    for (int i = 1; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(Tones()[i].handed, Tones()[i - 1].start) << "tone " << i;
        EXPECT_LT(Tones()[i].handed, Tones()[i].start) << "tone " << i;
    }
}

// The host wakes every timed wait late, by more than a whole short tone: a series still joins
// (the game asked for each tone in time), a pause the game makes still parts two tones.
TEST_F(ConsoleSpeaker, ASeriesStaysJoinedWhenTheHostWakesThePcLate) {
    device.SetWakeLate(0.03);
    for (int i = 0; i < 20; ++i) PlayTone(1000 + 10 * i, 0.15);  // some 8 ms each
    ASSERT_EQ(Tones().size(), 20u);
    for (int i = 1; i < 20; ++i) {
        EXPECT_EQ(Tones()[i].start, Tones()[i - 1].start + Tones()[i - 1].seconds) << "tone " << i;
    }
    // The PC catches up: the series ends where its durations put it, and the game goes on
    // once the host has woken it from the last tone's wait.
    EXPECT_NEAR(Tones()[19].start, 19 * 0.15 * kSecondsPerTick, 1e-12);
    const double paused = device.Now();
    WaitMilliseconds(100);
    PlayTone(800, 1);
    EXPECT_DOUBLE_EQ(Tones()[20].start, paused + 0.1 + 0.03);
}
