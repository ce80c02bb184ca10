// The winner fanfare as the sound card gets it, in the terminal and in the window, with every
// processor kept busy: recorded by SDL's disk audio driver and read back sample by sample, it
// plays back to back, each tone where the PC's timer puts it.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/support/test_names.h"
#include "tests/window_e2e/support/recorded_fanfare.h"
#include "tests/window_e2e/support/window_game.h"
#include "tests/window_e2e/support/x_display.h"

namespace {

struct DeviceCase {
    std::string name;
    bool window;
};

class FanfareUnderLoad : public WindowGameTest, public ::testing::WithParamInterface<DeviceCase> {
  protected:
    // Only the window needs the X server.
    void SetUp() override {
        if (GetParam().window) WindowGameTest::SetUp();
    }
};

constexpr int kBoard = 50, kLetterRow = 7;

TEST_P(FanfareUnderLoad, ReachesTheSoundCardBackToBack) {
    ScratchDirectory recordings;
    const std::string file = recordings.Path() + "/sound.raw";
    if (!GetParam().window) {
        ASSERT_TRUE(TerminalFanfareUnderLoad(file));
    } else {
        ASSERT_NO_FATAL_FAILURE(Start({"--window"}, "", DiskAudio(file)));
        ASSERT_NO_FATAL_FAILURE(ToOptions());
        ASSERT_NO_FATAL_FAILURE(ToFirstTurn());
        // Column A for the first player, B for the second: the first wins at the seventh move,
        // which is made with every processor busy.
        const std::string moves = "ABABABA";
        for (size_t i = 0; i + 1 < moves.size(); ++i) {
            Click(kBoard, kLetterRow, 34 + 4 * (moves[i] - 'A'));
            ASSERT_TRUE(Shows("the move in column " + moves.substr(i, 1)));
        }
        BusyProcessors busy;
        Click(kBoard, kLetterRow, 34);
        ASSERT_TRUE(Shows("the winner banner", 60));
        ASSERT_TRUE(WaitForRecordingToEnd(file)) << "the recording in " << file << " did not end";
    }
    const testing::AssertionResult played = PlaysTheFanfareBackToBack(file);
    std::cout << GetParam().name << ": " << played.message() << "\n";
    EXPECT_TRUE(played);
}

INSTANTIATE_TEST_SUITE_P(Devices, FanfareUnderLoad,
                         ::testing::Values(DeviceCase{"terminal", false},
                                           DeviceCase{"window", true}),
                         CaseName());

}  // namespace
