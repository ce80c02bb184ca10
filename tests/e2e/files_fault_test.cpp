// SOUND.DAT and TOPSCORE.DAT under faults, with the real program: kill -9 at random moments
// around its saves, a directory that takes no new file, a file it cannot read, and a full
// filesystem. What counts is on disk: each file old or new and whole, nothing left behind once
// a later run has started, and a file that cannot be read never replaced.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/game_driver.h"

namespace {

const std::string kEmptyTable =
    "0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n";
const std::string kOldTable =
    "7,\"ANN\",8,\"BOB\",9,\"CY\",10,\"DI\",11,\"EVE\",12,\"FLO\",13,\"GUS\",14,\"HAL\","
    "15,\"IDA\",16,\"A NAME LONGER THAN TWELVE\"\r\n";
// A line the options menu can have written: sound on with an even count, off with an odd one.
const std::regex kSoundLine("(0,[02468]|-1,[13579])\r\n");

std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program in a pane of its own, started through `prefix` (another user, for instance).
std::vector<std::string> Command(std::vector<std::string> prefix) {
    for (const std::string& arg : Morvanta()) prefix.push_back(arg);
    return prefix;
}

testing::AssertionResult WaitShows(TmuxPane& pane, int screenRows, int row, int column,
                                   const std::string& text, double seconds = 10) {
    if (pane.WaitFor([&] { return GameScreen(pane.Cells(), screenRows).Shows(row, column, text); },
                     seconds)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "waited in vain for \"" << text << "\"; the screen:\n"
                                       << GameScreen(pane.Cells(), screenRows).Dump();
}

// Title (space bar), shareware page (S), information page (space bar): the options menu.
testing::AssertionResult ToOptions(TmuxPane& pane) {
    if (auto r = WaitShows(pane, kMenuScreen, 6, 32, "  R O R A Z U V I  "); !r) return r;
    pane.SendKeys({"Space"});
    if (auto r = WaitShows(pane, kMenuScreen, 24, 22, "(S = START NOW)"); !r) return r;
    pane.SendKeys({"s"});
    if (auto r = WaitShows(pane, kMenuScreen, 6, 19, "P R O F E S S I O N A L"); !r) return r;
    pane.SendKeys({"Space"});
    return WaitShows(pane, kMenuScreen, 18, 33, "EXIT THIS PROGRAM");
}

// The pane shows the line (the exit message, after the program ended). The terminal wraps it
// and the pane's rows come without their trailing blanks, so blanks are left out of the match.
bool PaneHasLine(TmuxPane& pane, const std::string& line) {
    auto squeeze = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    return pane.WaitFor([&] {
        std::string all;
        for (const std::string& row : pane.Text()) all += squeeze(row) + "\n";
        std::erase(all, '\n');
        return all.find(squeeze(line)) != std::string::npos;
    });
}

// One kill -9 round in `directory`: the program is started with TOPSCORE.DAT holding the old
// table, brought to the options menu (which must have cleared what the kill before left),
// told to delete the scores and switch the sound a dozen times (each a save), and killed
// after a random pause. Returns "" or what went wrong.
struct RoundFigures {
    int rounds = 0, soundChanged = 0, tableChanged = 0, tempLeft = 0;
};

std::string KillRound(const std::string& directory, std::mt19937& random, RoundFigures& figures) {
    WriteBytes(directory + "/TOPSCORE.DAT", kOldTable);
    const std::optional<std::string> soundBefore = ReadBytes(directory + "/SOUND.DAT");
    TmuxPane pane(Morvanta(), kPaneColumns, kPaneRows, "xterm-256color", "C.UTF-8", directory);
    if (auto r = ToOptions(pane); !r) return r.message();
    const std::vector<std::string> atStart = Entries(directory);
    const std::vector<std::string> dataFiles =
        soundBefore ? std::vector<std::string>{"SOUND.DAT", "TOPSCORE.DAT"}
                    : std::vector<std::string>{"TOPSCORE.DAT"};
    if (atStart != dataFiles) {
        std::string names;
        for (const std::string& name : atStart) names += " " + name;
        return "the options menu of the next run still finds:" + names;
    }
    const int pid = pane.ProgramPid();
    if (pid <= 0) return "no program to kill";
    std::vector<std::string> keys = {"c"};
    keys.insert(keys.end(), 12, "b");
    pane.SendKeys(keys);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 80'000)(random)));
    kill(pid, SIGKILL);
    Outcome outcome;
    if (!pane.WaitForEnd(outcome) || outcome.status != 128 + SIGKILL) return "kill -9 missed";

    ++figures.rounds;
    const std::optional<std::string> table = ReadBytes(directory + "/TOPSCORE.DAT");
    if (table != kOldTable && table != kEmptyTable) {
        return "TOPSCORE.DAT is neither old nor new: " + Hex(table.value_or("(missing)"));
    }
    figures.tableChanged += table == kEmptyTable;
    const std::optional<std::string> sound = ReadBytes(directory + "/SOUND.DAT");
    if (sound != soundBefore && !(sound && std::regex_match(*sound, kSoundLine))) {
        return "SOUND.DAT is neither old nor new: " + Hex(sound.value_or("(missing)"));
    }
    figures.soundChanged += sound != soundBefore;
    figures.tempLeft += Entries(directory).size() > 2;
    return "";
}

}  // namespace

// 300 rounds in all, run by twelve workers side by side, each in a directory of its own.
TEST(FilesUnderFaults, KillNineAroundSavesLeavesEachFileOldOrNewAndNothingAfterTheNextRun) {
    constexpr int kWorkers = 12, kRoundsEach = 25;
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mutex lock;
    std::vector<std::string> failures;
    RoundFigures total;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            std::mt19937 random(seed + static_cast<unsigned>(w));
            TempDirectory dir;
            RoundFigures figures;
            for (int round = 0; round < kRoundsEach; ++round) {
                std::string failure = KillRound(dir.Path(), random, figures);
                if (!failure.empty()) {
                    std::lock_guard<std::mutex> hold(lock);
                    failures.push_back("worker " + std::to_string(w) + " round " +
                                       std::to_string(round) + ": " + failure);
                    break;
                }
            }
            // The last kill's leftovers go once a later run reaches the options menu.
            {
                TmuxPane pane(Morvanta(), kPaneColumns, kPaneRows, "xterm-256color", "C.UTF-8",
                              dir.Path());
                auto r = ToOptions(pane);
                std::lock_guard<std::mutex> hold(lock);
                if (!r) {
                    failures.push_back("worker " + std::to_string(w) + ": " + r.message());
                } else if (Entries(dir.Path()) !=
                           std::vector<std::string>{"SOUND.DAT", "TOPSCORE.DAT"}) {
                    failures.push_back("worker " + std::to_string(w) +
                                       ": files left after the next run");
                }
            }
            std::lock_guard<std::mutex> hold(lock);
            total.rounds += figures.rounds;
            total.soundChanged += figures.soundChanged;
            total.tableChanged += figures.tableChanged;
            total.tempLeft += figures.tempLeft;
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    std::printf(
        "%d rounds: SOUND.DAT new after %d, TOPSCORE.DAT new after %d, a temporary file "
        "left by %d kills\n",
        total.rounds, total.soundChanged, total.tableChanged, total.tempLeft);
    EXPECT_EQ(total.rounds, kWorkers * kRoundsEach);
    // The kills must have landed among the saves, not only before them.
    EXPECT_GT(total.soundChanged, 0);
}

// ---- Files the program may not write or read --------------------------------------------------

namespace {

// Root writes and reads whatever the permissions say: as root the program is run as nobody,
// with the directory given to that user where it is to be writable.
constexpr uid_t kNobody = 65534;
std::vector<std::string> AsPlayer() {
    if (geteuid() != 0) return {};
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}
void GiveToPlayer(const std::string& path) {
    if (geteuid() == 0 && chown(path.c_str(), kNobody, kNobody) != 0) std::perror(path.c_str());
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// At the options menu: B (the switch holds, but is not kept), C (refused), D and the space bar
// to the end; the exit status 0 and the exit messages.
void SwitchDeleteAndLeave(TmuxPane& pane, const std::vector<std::string>& notes) {
    ASSERT_TRUE(ToOptions(pane));
    ASSERT_TRUE(WaitShows(pane, kMenuScreen, 12, 33, "TOGGLE SOUND TO ON "));
    pane.SendKeys({"b"});
    ASSERT_TRUE(WaitShows(pane, kMenuScreen, 12, 33, "SOUND IS TURNED ON "));
    pane.SendKeys({"c"});
    // The deletion is refused: nothing claims the scores were deleted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(WaitShows(pane, kMenuScreen, 15, 33, "DELETE TOP TEN SCORES"));
    pane.SendKeys({"d"});
    ASSERT_TRUE(WaitShows(pane, kMenuScreen, 24, 36, "(SPACE BAR)"));
    pane.SendKeys({"Space"});
    Outcome outcome;
    ASSERT_TRUE(pane.WaitForEnd(outcome));
    EXPECT_EQ(outcome.status, 0);
    for (const std::string& note : notes) {
        EXPECT_TRUE(PaneHasLine(pane, note)) << note << "; the pane:\n"
                                             << [&] {
                                                    std::string text;
                                                    for (const std::string& row : pane.Text())
                                                        text += row + "\n";
                                                    return text;
                                                }();
    }
}

}  // namespace

TEST(FilesUnderFaults, ReadOnlyDirectoryKeepsBothFilesAndSaysWhy) {
    TempDirectory dir;
    WriteBytes(dir.Path() + "/SOUND.DAT", "-1,1\r\n");
    WriteBytes(dir.Path() + "/TOPSCORE.DAT", kOldTable);
    chmod(dir.Path().c_str(), 0555);
    {
        TmuxPane pane(Command(AsPlayer()), kPaneColumns, kPaneRows, "xterm-256color", "C.UTF-8",
                      dir.Path());
        SwitchDeleteAndLeave(
            pane, {"morvanta: could not save SOUND.DAT: its directory does not take a new file",
                   "morvanta: could not save TOPSCORE.DAT: its directory does not take a new"});
    }
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "-1,1\r\n");
    EXPECT_EQ(ReadBytes(dir.Path() + "/TOPSCORE.DAT"), kOldTable);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"SOUND.DAT", "TOPSCORE.DAT"}));
}

// A TOPSCORE.DAT the player may not read is not replaced by the deletion (nor by a won game,
// which the unit tests show): its entries may be there all the same.
TEST(FilesUnderFaults, UnreadableTopScoreFileIsLeftAlone) {
    TempDirectory dir;
    const std::string scores = dir.Path() + "/TOPSCORE.DAT";
    WriteBytes(dir.Path() + "/SOUND.DAT", "-1,1\r\n");
    WriteBytes(scores, kOldTable);
    chmod(dir.Path().c_str(), 0755);
    GiveToPlayer(dir.Path());
    GiveToPlayer(dir.Path() + "/SOUND.DAT");
    GiveToPlayer(scores);
    chmod(scores.c_str(), 0200);
    {
        TmuxPane pane(Command(AsPlayer()), kPaneColumns, kPaneRows, "xterm-256color", "C.UTF-8",
                      dir.Path());
        SwitchDeleteAndLeave(pane, {"morvanta: could not save TOPSCORE.DAT: it exists but cannot "
                                    "be read (Permission denied)"});
    }
    EXPECT_EQ(ModeOf(scores), 0200u);
    chmod(scores.c_str(), 0600);
    EXPECT_EQ(ReadBytes(scores), kOldTable);
    // The sound file could be written: the closing screen left sound on for the next run.
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "0,0\r\n");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"SOUND.DAT", "TOPSCORE.DAT"}));
}

// A small filesystem filled to the last block: every save fails part way, the old files stay
// whole and no temporary file is left.
TEST(FilesUnderFaults, FullFilesystemKeepsBothFilesAndLeavesNoTemporary) {
    TempDirectory dir;
    if (mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "): the test needs root";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{dir.Path()};
    WriteBytes(dir.Path() + "/SOUND.DAT", "-1,1\r\n");
    WriteBytes(dir.Path() + "/TOPSCORE.DAT", kOldTable);
    {
        std::ofstream filler(dir.Path() + "/FILLER", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    {
        std::ofstream last(dir.Path() + "/FILLER", std::ios::binary | std::ios::app);
        while (last.put('x') && last.flush()) {
        }
    }
    {
        TmuxPane pane(Morvanta(), kPaneColumns, kPaneRows, "xterm-256color", "C.UTF-8", dir.Path());
        SwitchDeleteAndLeave(pane,
                             {"morvanta: could not save SOUND.DAT: No space left on device",
                              "morvanta: could not save TOPSCORE.DAT: No space left on device"});
    }
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "-1,1\r\n");
    EXPECT_EQ(ReadBytes(dir.Path() + "/TOPSCORE.DAT"), kOldTable);
    EXPECT_EQ(Entries(dir.Path()),
              (std::vector<std::string>{"FILLER", "SOUND.DAT", "TOPSCORE.DAT"}));
}

// ---- Top ten files from elsewhere, at a won game -----------------------------------------------

namespace {

// ANN against BOB, keys only: ANN wins in column A at the seventh move; the end menu's M.
testing::AssertionResult AnnWinsInSevenToTopTen(GameDriver& game) {
    if (auto r = game.TitleToOptions(); !r) return r;
    if (auto r = game.PlayFromOptions(true); !r) return r;
    if (auto r = game.AnswerMouseQuestion(false); !r) return r;
    if (auto r = game.EnterNames("ANN", "BOB", false); !r) return r;
    if (auto r = game.PlayAll("ABABABA", Choose::Keys); !r) return r;
    game.Keys({"Space"});
    if (auto r = game.WaitForEndMenu(); !r) return r;
    game.Keys({"m"});
    return game.WaitForTopTen();
}

}  // namespace

// A table written elsewhere: a long name with a comma in it, an empty slot before an entry.
// Every entry is kept; the long name is whole in the file and cut to 15 only on the screen.
TEST(FilesFromElsewhere, WonGameKeepsEveryEntryOfATableWrittenElsewhere) {
    TempDirectory dir;
    const std::string longName = "FROM ELSEWHERE, A LONG NAME";
    std::string table = "20,\"" + longName + "\",0,\"\",15,\"BOB\"";
    for (int k = 3; k < 10; ++k) table += ",0,\"\"";
    WriteBytes(dir.Path() + "/TOPSCORE.DAT", table + "\r\n");
    GameDriver game({}, dir.Path());
    ASSERT_TRUE(AnnWinsInSevenToTopTen(game));
    const GameScreen& shown = *game.matched;
    EXPECT_TRUE(shown.Shows(7, 23, "ANN"));
    EXPECT_EQ(shown.Glyphs(7, 33, 2), " 7");
    EXPECT_EQ(shown.Glyphs(7, 49, 19), "2ND" + longName.substr(0, 15) + " ");
    EXPECT_EQ(shown.Glyphs(7, 68, 2), "20");
    EXPECT_TRUE(shown.Shows(11, 23, "BOB"));
    std::string saved = "7,\"ANN\",20,\"" + longName + "\",15,\"BOB\"";
    for (int k = 3; k < 10; ++k) saved += ",0,\"\"";
    EXPECT_EQ(ReadBytes(dir.Path() + "/TOPSCORE.DAT"), saved + "\r\n");
}

// A TOPSCORE.DAT that is there but cannot be read (a directory here, so that root sees it too):
// the won game shows an empty table, the file is not replaced, and the exit says why.
TEST(FilesFromElsewhere, WonGameLeavesATopScoreFileThatCannotBeRead) {
    TempDirectory dir;
    std::filesystem::create_directories(dir.Path() + "/TOPSCORE.DAT/kept");
    GameDriver game({}, dir.Path());
    ASSERT_TRUE(AnnWinsInSevenToTopTen(game));
    EXPECT_EQ(game.matched->Glyphs(7, 17, 18), std::string(18, ' '));
    game.Keys({"Enter"});
    ASSERT_TRUE(game.WaitForOptions());
    game.Keys({"d"});
    ASSERT_TRUE(game.WaitForClosingScreen());
    game.Keys({"Space"});
    ASSERT_TRUE(game.EndsWith(0));
    EXPECT_TRUE(PaneHasLine(game.pane,
                            "morvanta: could not save TOPSCORE.DAT: it exists but "
                            "cannot be read (it is a directory)"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/TOPSCORE.DAT/kept"));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"SOUND.DAT", "TOPSCORE.DAT"}));
}
