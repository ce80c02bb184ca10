// The speaker's square wave: PC timer frequencies, tones joined without gaps, clean silence.
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;

std::vector<float> Render(SquareWave& wave, int count) {
    std::vector<float> out(static_cast<size_t>(count));
    wave.Render(out.data(), count);
    return out;
}

// Rising zero crossings in samples [from, to).
int RisingEdges(const std::vector<float>& s, int from, int to) {
    int edges = 0;
    for (int i = from + 1; i < to; ++i) edges += (s[i - 1] <= 0 && s[i] > 0);
    return edges;
}

TEST(TerminalSound, FrequencyIsWhatThePcTimerMakes) {
    EXPECT_NEAR(PcTimerFrequency(440), 1193182.0 / 2712, 1e-9);
    EXPECT_NEAR(PcTimerFrequency(1260), 1193182.0 / 947, 1e-9);
    EXPECT_NEAR(PcTimerFrequency(12000), 1193182.0 / 99, 1e-9);
    EXPECT_EQ(PcTimerFrequency(0), 0);
    EXPECT_EQ(PcTimerFrequency(10), 0);  // below what a 16-bit divisor reaches: a rest
}

TEST(TerminalSound, ToneHasItsFrequency) {
    SquareWave wave(kRate);
    wave.Add(0, kRate, 1000);
    std::vector<float> s = Render(wave, kRate);
    int edges = RisingEdges(s, 0, kRate);
    EXPECT_NEAR(edges, PcTimerFrequency(1000), 2);
}

TEST(TerminalSound, BackToBackTonesJoinWithoutAGapOrAPhaseJump) {
    SquareWave wave(kRate);
    // Lengths that end mid-cycle, so a phase reset at the joins would show.
    wave.Add(0, 4801, 800);
    wave.Add(4801, 9650, 1530);
    wave.Add(9650, 14000, 1260);
    std::vector<float> s = Render(wave, 14000);
    // Loud all through: no window of a millisecond past the first ramp is quiet.
    for (int at = 200; at + 48 <= 14000; at += 24) {
        float loudest = 0;
        for (int i = at; i < at + 48; ++i) loudest = std::max(loudest, std::fabs(s[i]));
        ASSERT_GT(loudest, 0.15f) << "quiet near sample " << at;
    }
    // A steady square wave around each join: each half-cycle keeps one sign for as long as
    // the frequencies allow, never a sliver from a restarted cycle.
    for (int join : {4801, 9650}) {
        int run = -1, shortest = 1 << 30;  // -1: the first run is cut by the window
        for (int i = join - 200; i < join + 200; ++i) {
            if ((s[i] > 0) == (s[i - 1] > 0)) {
                if (run > 0) ++run;
            } else {
                if (run > 0) shortest = std::min(shortest, run);
                run = 1;
            }
        }
        EXPECT_GE(shortest, 14) << "join at " << join;  // half a cycle of 1530 Hz is 15.7 samples
    }
    EXPECT_TRUE(wave.Quiet() || wave.Position() >= 14000);
}

TEST(TerminalSound, ClearFadesOutWithinMilliseconds) {
    SquareWave wave(kRate);
    wave.Add(0, kRate, 440);
    Render(wave, 1000);
    wave.Clear();
    std::vector<float> s = Render(wave, 480);
    for (int i = 200; i < 480; ++i) EXPECT_EQ(s[i], 0.0f);
    EXPECT_TRUE(wave.Quiet());
}

TEST(TerminalSound, StartAndEndAreRampedNotClicks) {
    SquareWave wave(kRate);
    wave.Add(100, 2000, 440);
    std::vector<float> s = Render(wave, 2300);
    EXPECT_EQ(s[99], 0.0f);
    EXPECT_LT(std::fabs(s[101]), 0.02f);
    EXPECT_LT(std::fabs(s[2090]), 0.02f);
    EXPECT_EQ(s[2200], 0.0f);
}

TEST(TerminalSound, ATonePartlyPastStartsAtOnce) {
    SquareWave wave(kRate);
    Render(wave, 1000);
    wave.Add(500, 3000, 1000);  // handed over late: the rest of it still sounds
    std::vector<float> s = Render(wave, 1000);
    EXPECT_GT(RisingEdges(s, 0, 1000), 15);
}

}  // namespace
