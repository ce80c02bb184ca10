// A paste far larger than the keyboard holds, into the real program in tmux: it keeps fifteen
// keys and drops the rest, so the game answers the next key a few seconds after the paste, and
// its memory does not grow with the paste.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/support/game_driver.h"

namespace {

// A number of /proc/PID/FILE's line "NAME: number" (-1 when it cannot be read).
long ProcNumber(int pid, const std::string& file, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

// The program's main thread has not woken for `seconds`: it waits for a key and no tone is
// sounding (each tone of a refusal wakes it at its end).
bool SleepsFor(int pid, double seconds) {
    const long before = ProcNumber(pid, "status", "voluntary_ctxt_switches");
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return before >= 0 && ProcNumber(pid, "status", "voluntary_ctxt_switches") == before;
}

TEST(Paste, IntoTheOptionsMenuIsRefusedFifteenKeysLongAndTheNextKeyIsAnswered) {
    TempDirectory dir;
    GameDriver game({}, dir.Path());
    ASSERT_TRUE(game.TitleToOptions());
    const int pid = game.pane.ProgramPid();
    ASSERT_GT(pid, 0);
    const long rssBefore = ProcNumber(pid, "status", "VmRSS");
    const long readBefore = ProcNumber(pid, "io", "rchar");
    ASSERT_GT(rssBefore, 0);
    ASSERT_GE(readBefore, 0);

    constexpr long kPasted = 250000;
    game.pane.Paste(std::string(kPasted, 'x'));
    ASSERT_TRUE(game.pane.WaitFor(
        [&] { return ProcNumber(pid, "io", "rchar") - readBefore >= kPasted; }, 60))
        << "the game did not read the whole paste";
    // Kept, each of the quarter million keys would hold memory until it is refused (some
    // megabytes): a bound far above what the device's buffers ever take.
    constexpr long kLeakKb = 4096;
    EXPECT_LT(ProcNumber(pid, "status", "VmRSS") - rssBefore, kLeakKb);
    // Fifteen refusals of 0.4 seconds each, then the game waits for the player again.
    ASSERT_TRUE(game.pane.WaitFor([&] { return SleepsFor(pid, 1.5); }, 60))
        << "the game went on refusing the paste";
    game.Keys({"b"});
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 12, 33, "SOUND IS TURNED OFF"));
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "-1,1\r\n");
    EXPECT_LT(ProcNumber(pid, "status", "VmRSS") - rssBefore, kLeakKb);
}

}  // namespace
