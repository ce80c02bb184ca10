// Small helpers shared by the test files: keys, tones, cells as they look, and a file system
// that refuses writes.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

#include "headless/headless.h"

// Polls until a key arrives, as the game's waiting loops do.
std::string NextKey();

// How many tones of the log sound at the frequency.
int CountTones(const std::vector<LoggedTone>& tones, double frequency);

// Refusal warbles in the log (seven tones of 1260 and 1530 Hz each).
int Warbles(const std::vector<LoggedTone>& tones);

// Cells as they look: code 0 shows as a blank.
std::string Visible(std::string codes);

// Writes to regular files fail while this lives (as EFBIG, also for root), so a save fails.
class FileWritesFail {
  public:
    FileWritesFail();
    ~FileWritesFail();
    FileWritesFail(const FileWritesFail&) = delete;
    FileWritesFail& operator=(const FileWritesFail&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
