// The winner fanfare as a sound card received it: the samples SDL's disk audio driver wrote
// (SDL_AUDIODRIVER=disk), read back and held against the PC's tone schedule, while every
// processor is kept busy.
//
// Positions are sample indices from the start of the file (48000 a second, one channel).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The environment that makes the program record its sound into `file`.
std::vector<std::string> DiskAudio(const std::string& file);

// Waits until `file` has been written and then left alone for a second (the audio device
// closes a moment after the last tone); false after `seconds`.
bool WaitForRecordingToEnd(const std::string& file, double seconds = 30);

// The last landing tone (2 ticks of 12000 Hz) and the fanfare behind it (three sweeps of 550 to
// 2000 Hz in steps of 10, each tone 300 / f ticks) in a recording: every tone where the PC's
// durations put it, and no quiet stretch longer than 2 ms from the first to the last. The
// figures (largest hole, how far the edges stand from their places) are in the message either
// way.
testing::AssertionResult PlaysTheFanfareBackToBack(const std::string& file);

// One busy loop a processor, for as long as this lives.
class BusyProcessors {
  public:
    BusyProcessors();
    ~BusyProcessors();
    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;

  private:
    std::vector<pid_t> pids_;
};

// The terminal's part: the game in a tmux pane recording into `file`, played to the winning
// move, which is made with every processor busy; returns once the recording has ended.
testing::AssertionResult TerminalFanfareUnderLoad(const std::string& file);
