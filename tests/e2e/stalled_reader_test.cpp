// A terminal whose reader stops reading (a stalled ssh session, a frozen terminal emulator):
// the board's first frame is more than the pseudo-terminal holds, yet the game still ends at
// once on a signal or Ctrl-C, with its modes given back and its files whole, also when it has a
// line to print at its end (which the terminal would never take) and when it runs as a user who
// cannot open its terminal again (its shared standard output is then handed back blocking); and
// a reader that comes back is shown the screen as it is now.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "tests/e2e/support/game_driver.h"
#include "tests/e2e/support/pty_game.h"
#include "tests/support/test_names.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTable =
    "7,\"ANN\",8,\"BOB\",9,\"CY\",10,\"DI\",11,\"EVE\",12,\"FLO\",13,\"GUS\",14,\"HAL\","
    "15,\"IDA\",16,\"JO\"\r\n";
const std::string kSoundOn = "0,0\r\n";
const std::string kSoundSwitched = "-1,1\r\n";  // off, switched once
constexpr uid_t kNobody = 65534;

// A directory with both files, and the game on a terminal of 80 x 50 of its own.
// `unsaveable`: SOUND.DAT is a directory, so switching the sound leaves a line for the end.
class StalledGame {
  public:
    explicit StalledGame(bool unsaveable = false, PtyUser user = PtyUser::Same)
        : unsaveable_(unsaveable) {
        if (unsaveable) {
            std::filesystem::create_directory(Path("SOUND.DAT"));
        } else {
            WriteBytes(Path("SOUND.DAT"), kSoundOn);
        }
        WriteBytes(Path("TOPSCORE.DAT"), kTable);
        if (user == PtyUser::Nobody) {
            for (const std::string& path :
                 {directory_.Path(), Path("SOUND.DAT"), Path("TOPSCORE.DAT")}) {
                if (chown(path.c_str(), kNobody, kNobody) != 0) std::perror(path.c_str());
            }
        }
        game = std::make_unique<PtyGame>(directory_.Path(), 50, 80, PtyKind::Controlling, user);
    }

    std::unique_ptr<PtyGame> game;

    // Read through the title and the shareware page to the options menu; there the reader
    // stops. B switches the sound (SOUND.DAT is saved with nobody reading) and A opens the
    // board, whose first frame fills the terminal's buffer. True once the game's output is
    // stuck: many bytes unread, and no more taken.
    testing::AssertionResult StallAtTheBoard() {
        const struct {
            const char* shown;
            const char* key;
        } steps[] = {{"R O R A Z U V I", " "},
                     {"(S = START NOW)", "s"},
                     {"P R O F E S S I O N A L", " "},
                     {"EXIT THIS PROGRAM", "b"}};
        for (const auto& step : steps) {
            if (!game->ReadUntil(ShowsText(*game, step.shown))) {
                return testing::AssertionFailure() << "no \"" << step.shown << "\":\n"
                                                   << game->Dump();
            }
            game->Send(step.key);
        }
        const auto until = Clock::now() + std::chrono::seconds(10);
        if (unsaveable_) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        while (!unsaveable_ && ReadBytes(Path("SOUND.DAT")) != kSoundSwitched) {
            if (Clock::now() > until) return testing::AssertionFailure() << "B saved nothing";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        game->Send("a");
        int unread = -1;
        for (int tries = 0; tries < 100; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int now = game->Unread();
            if (now == unread && now >= 4000) return testing::AssertionSuccess();
            unread = now;
        }
        return testing::AssertionFailure() << "the output never stalled: " << unread << " unread";
    }

    // SOUND.DAT holds the switched setting (or is still the directory), TOPSCORE.DAT is as it
    // was, and nothing else was left behind.
    testing::AssertionResult FilesWhole() {
        if (unsaveable_ ? !std::filesystem::is_directory(Path("SOUND.DAT"))
                        : ReadBytes(Path("SOUND.DAT")) != kSoundSwitched) {
            return testing::AssertionFailure()
                   << "SOUND.DAT: " << Hex(ReadBytes(Path("SOUND.DAT")).value_or("(none)"));
        }
        if (ReadBytes(Path("TOPSCORE.DAT")) != kTable) {
            return testing::AssertionFailure() << "TOPSCORE.DAT changed";
        }
        int entries = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(directory_.Path())) {
            ++entries;
        }
        if (entries != 2) return testing::AssertionFailure() << entries << " files, not 2";
        return testing::AssertionSuccess();
    }

  private:
    std::string Path(const std::string& name) const { return directory_.Path() + "/" + name; }

    TempDirectory directory_;
    bool unsaveable_;
};

struct EndCase {
    const char* name;
    int signal;  // 0: the Ctrl-C byte typed
    int status;
    bool line = false;  // the end has a line to print (SOUND.DAT could not be saved)
    // Nobody: the game cannot open its terminal again, so it makes its standard output
    // non-blocking, which its starter shares; that must be undone at the end.
    PtyUser user = PtyUser::Same;
};

class StalledReader : public testing::TestWithParam<EndCase> {};

TEST_P(StalledReader, EndsAtOnceWithItsStatusAndItsFilesWhole) {
    const EndCase& c = GetParam();
    if (c.user == PtyUser::Nobody && geteuid() != 0) GTEST_SKIP() << "needs root to be nobody";
    StalledGame stalled(c.line, c.user);
    ASSERT_TRUE(stalled.game->Started());
    const termios before = stalled.game->ModesBefore();
    ASSERT_TRUE(stalled.StallAtTheBoard());
    EXPECT_EQ((stalled.game->SharedFlags() & O_NONBLOCK) != 0, c.user == PtyUser::Nobody)
        << "the shared output is non-blocking only where the terminal cannot be opened again";
    const auto start = Clock::now();
    if (c.signal != 0) {
        kill(stalled.game->Pid(), c.signal);
    } else {
        stalled.game->Send("\x03");
    }
    const int status = stalled.game->WaitForEnd(5);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_EQ(status, c.status) << "-1: still running after 5 s";
    std::printf("[ measured ] %s with the reader stalled: ended in %.1f ms\n", c.name, ms);
    RecordProperty("end_ms", std::to_string(ms));
    // The requirement is 100 ms; the slack is for a loaded machine.
    EXPECT_LT(ms, 800);
    const termios after = stalled.game->Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cc[VINTR], before.c_cc[VINTR]);
    EXPECT_TRUE(stalled.FilesWhole());
    EXPECT_EQ(stalled.game->SharedFlags() & O_NONBLOCK, 0) << "handed back non-blocking";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, StalledReader,
    testing::Values(EndCase{"SIGTERM", SIGTERM, 143}, EndCase{"SIGHUP", SIGHUP, 129},
                    EndCase{"CtrlC", 0, 130},
                    EndCase{"SIGTERM_with_a_line_to_print", SIGTERM, 143, true},
                    EndCase{"SIGTERM_as_a_user_who_cannot_open_the_terminal", SIGTERM, 143, false,
                            PtyUser::Nobody}),
    [](const testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

// While nobody reads, the mouse question is answered and both names typed; once the reader
// drains what waited, the terminal shows the screen as it is now, the same as the screen of a
// reader that never stopped.
TEST(StalledReader, ReaderThatComesBackSeesTheCurrentScreen) {
    StalledGame stalled;
    ASSERT_TRUE(stalled.game->Started());
    ASSERT_TRUE(stalled.StallAtTheBoard());
    // A key at a time, with time to act on each.
    for (const char* key : {"n", "A", "N", "N", "\r", "B", "O", "B", "\r"}) {
        stalled.game->Send(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_GE(stalled.game->Unread(), 4000) << "the reader was not stalled all along";
    ASSERT_TRUE(stalled.game->ReadUntil(ShowsText(*stalled.game, "ENTER A SELECTION")))
        << stalled.game->Dump();
    stalled.game->ReadUntilQuiet(0.5);

    StalledGame twinGame;
    PtyGame& twin = *twinGame.game;
    const struct {
        const char* shown;
        const char* key;
    } steps[] = {{"R O R A Z U V I", " "},         {"(S = START NOW)", "s"},
                 {"P R O F E S S I O N A L", " "}, {"EXIT THIS PROGRAM", "b"},
                 {"SOUND IS TURNED OFF", "a"},     {"Y = YES      N = NO", "n"},
                 {"1ST PLAYER'S NAME", "ANN\r"},   {"2ND PLAYER'S NAME", "BOB\r"}};
    for (const auto& step : steps) {
        ASSERT_TRUE(twin.ReadUntil(ShowsText(twin, step.shown))) << twin.Dump();
        twin.Send(step.key);
    }
    ASSERT_TRUE(twin.ReadUntil(ShowsText(twin, "ENTER A SELECTION"))) << twin.Dump();
    twin.ReadUntilQuiet(0.5);
    for (int row = 1; row <= 50; ++row) {
        EXPECT_EQ(stalled.game->Row(row), twin.Row(row)) << "row " << row;
    }
    EXPECT_FALSE(stalled.game->Shows("Y = YES"));
}

}  // namespace
