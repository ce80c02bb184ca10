// The safe replacement of a data file, through the console's open and close: files that are
// there but cannot be read, a bounded read, a replace that leaves no temporary file and loses
// nothing when it fails, links, the update's lock, what killed runs left behind, and something
// else at the temporary name.
#include "console/replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/datafile.h"
#include "tests/support/data_items.h"
#include "tests/support/pc_fixture.h"
#include "tests/support/test_names.h"

using ConsoleReplace = PcTest;

TEST_F(ConsoleReplace, ReplaceKeepsNoTemporaryFile) {
    WriteFile("SOUND.DAT", "old\r\n");
    ASSERT_TRUE(OpenDataFile("SOUND.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(0), DataItem::Number(1)});
    ASSERT_TRUE(CloseDataFile());
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,1\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ConsoleReplace, WriteThatCannotStartFailsAndWritesNothing) {
    std::filesystem::create_directory("TARGET.DAT");
    const std::string targets[] = {"TARGET.DAT", "nodir/SOUND.DAT"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(OpenDataFile(target, FileMode::Write));
        WriteRecord({DataItem::Number(1)});
        EXPECT_FALSE(CloseDataFile());
    }
    EXPECT_TRUE(std::filesystem::is_directory("TARGET.DAT"));
    EXPECT_FALSE(FileExists("nodir"));
}

// A full disk, made with the file size limit: the write fails part way, the old file stays.
TEST_F(ConsoleReplace, FailedWriteLeavesTheOldFileAndNoTemporary) {
    WriteFile("TOPSCORE.DAT", "10,\"ANN\"\r\n");
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);

    bool opened = OpenDataFile("TOPSCORE.DAT", FileMode::Write);
    for (int i = 0; i < 10; ++i) WriteRecord({DataItem::Number(i), DataItem::Text("SOMEBODY")});
    bool closed = CloseDataFile();

    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(closed);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), "10,\"ANN\"\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 1);
}

// ---- Files that are there but cannot be read -----------------------------------------------

// What stands in place of TOP.DAT, and the reason the error gives.
struct InPlaceCase {
    const char* name;
    std::function<void()> make;
    std::string readError;  // DataFileError after the open for reading
    bool needsNonRoot;      // root reads whatever the permissions say
};

class ConsoleReplaceInPlace : public PcTest, public ::testing::WithParamInterface<InPlaceCase> {};

// Opening never waits (a FIFO without a writer would block an open by name for ever); the
// file is refused for reading with its reason, refused for writing, and left as it is.
TEST_P(ConsoleReplaceInPlace, IsRefusedForReadingAndWritingAndLeftAlone) {
    const InPlaceCase& c = GetParam();
    if (c.needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root reads files without permission";
    c.make();
    struct stat before {};
    ASSERT_EQ(lstat("TOP.DAT", &before), 0);

    EXPECT_FALSE(OpenDataFile("TOP.DAT", FileMode::Read));
    EXPECT_EQ(DataFileError(), c.readError);
    std::string item;
    EXPECT_FALSE(ReadItem(item));

    EXPECT_FALSE(OpenDataFile("TOP.DAT", FileMode::Write));
    EXPECT_EQ(DataFileError(), "it exists but cannot be read (" + c.readError + ")");
    WriteRecord({DataItem::Number(1)});
    EXPECT_FALSE(CloseDataFile());

    struct stat after {};
    ASSERT_EQ(lstat("TOP.DAT", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, std::filesystem::exists("ELSEWHERE") ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleReplaceInPlace,
    ::testing::Values(InPlaceCase{"a directory",
                                  [] { std::filesystem::create_directory("TOP.DAT"); },
                                  "it is a directory", false},
                      InPlaceCase{"a FIFO nobody writes to",
                                  [] { ASSERT_EQ(mkfifo("TOP.DAT", 0600), 0); },
                                  "it is not a regular file", false},
                      InPlaceCase{"a link to a FIFO",
                                  [] {
                                      ASSERT_EQ(mkfifo("ELSEWHERE", 0600), 0);
                                      std::filesystem::create_symlink("ELSEWHERE", "TOP.DAT");
                                  },
                                  "it is not a regular file", false},
                      InPlaceCase{"a file without read permission",
                                  [] {
                                      std::ofstream("TOP.DAT") << "12,\"ANN\"\r\n";
                                      chmod("TOP.DAT", 0200);
                                  },
                                  "Permission denied", true}),
    CaseName());

// Only the first few kilobytes are read: a 2 GB file (sparse, so it costs no disk) reads its
// first line, and an item past the limit is not there.
TEST_F(ConsoleReplace, HugeFileIsReadOnlyAsFarAsTheLimit) {
    {
        std::ofstream out("HUGE.DAT", std::ios::binary);
        out << "12,\"ANN\"" << std::string(kLongestDataFileRead - 9, ' ') << "15\r\n";
    }
    ASSERT_EQ(truncate("HUGE.DAT", 2LL << 30), 0);
    ASSERT_TRUE(OpenDataFile("HUGE.DAT", FileMode::Read));
    EXPECT_EQ(ReadAs("ntn"), (std::vector<Read>{N(12), T("ANN"), kFail}));
    CloseDataFile();
}

// A new file is readable and writable by its owner whatever the umask takes away; a replaced
// file keeps its mode.
TEST_F(ConsoleReplace, NewFileIsAlwaysReadableByItsOwner) {
    const mode_t old = umask(0377);
    ASSERT_TRUE(OpenDataFile("NEW.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(1)});
    const bool closed = CloseDataFile();
    umask(old);
    ASSERT_TRUE(closed);
    struct stat st {};
    ASSERT_EQ(stat("NEW.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    chmod("NEW.DAT", 0640);
    ASSERT_TRUE(OpenDataFile("NEW.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(2)});
    ASSERT_TRUE(CloseDataFile());
    ASSERT_EQ(stat("NEW.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A link is followed: the file it leads to is replaced and the link stays a link.
TEST_F(ConsoleReplace, SaveThroughALinkReplacesTheFileItLeadsTo) {
    std::filesystem::create_directory("shared");
    WriteFile("shared/SCORES", "old\r\n");
    std::filesystem::create_symlink("shared/SCORES", "TOP.DAT");
    ASSERT_TRUE(OpenDataFile("TOP.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(7)});
    ASSERT_TRUE(CloseDataFile());
    EXPECT_TRUE(std::filesystem::is_symlink("TOP.DAT"));
    EXPECT_EQ(FileBytes("shared/SCORES"), "7\r\n");
    EXPECT_FALSE(FileExists("shared/SCORES.morvanta-new"));
}

// An update reads the file as it stands at the open and holds the lock every save takes until
// the close: no other run's save can start in between. A missing file reads as no items; an
// update given up leaves the file as it was and no temporary file.
TEST_F(ConsoleReplace, UpdateHoldsTheSavesLockFromOpenToClose) {
    WriteFile("TOP.DAT", "1,\"A\"\r\n");
    ASSERT_TRUE(OpenDataFile("TOP.DAT", FileMode::Update)) << DataFileError();
    const int probe = open("TOP.DAT.morvanta-new", O_RDONLY);
    ASSERT_GE(probe, 0);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(ReadAs("ntt"), (std::vector<Read>{N(1), T("A"), kFail}));
    WriteRecord({DataItem::Number(2), DataItem::Text("B")});
    EXPECT_TRUE(CloseDataFile()) << DataFileError();
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);  // let go, the file renamed into place
    close(probe);
    EXPECT_EQ(FileBytes("TOP.DAT"), "2,\"B\"\r\n");

    ASSERT_TRUE(OpenDataFile("NEW.DAT", FileMode::Update)) << DataFileError();
    EXPECT_EQ(ReadAs("n"), std::vector<Read>{kFail});
    WriteRecord({DataItem::Number(3)});
    EXPECT_TRUE(CloseDataFile());
    EXPECT_EQ(FileBytes("NEW.DAT"), "3\r\n");

    ASSERT_TRUE(OpenDataFile("TOP.DAT", FileMode::Update));
    WriteRecord({DataItem::Number(4)});
    ResetDataFiles();
    EXPECT_EQ(FileBytes("TOP.DAT"), "2,\"B\"\r\n");
    EXPECT_FALSE(FileExists("TOP.DAT.morvanta-new"));
}

// ---- What killed runs left behind -----------------------------------------------------------

namespace {

void Age(const std::string& path, int seconds) {
    const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(directory))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Names beside the data files that are not the game's temporary names: whatever their age,
// no open of either file touches them.
const std::vector<std::string> kOthersNames = {
    "SOUND.DAT.backup",
    "TOPSCORE.DAT.old123",
    "SOUND.DAT.Ab3dE9",
    "TOPSCORE.DAT.Q1w2E3",
    "SOUND.DAT.notes",
    "TOPSCORE.DAT.bak",
    "TOPSCORE.DAT.morvanta-newX",
    "SOUND.DAT.morvanta-newer",
    "SOUND.DAT.morvanta-new~",
    "SOUND.DAT.morvanta-ne",
    "SOUND.DAT.MORVANTA-NEW",
    "TOPSCORE.DAT.morvanta-new.toolong7",
    "TOPSCORE.DAT.morvanta-new.Ab3dE",
    "SOUND.DAT.morvanta-new.ab-d12",
    "SOUND.DAT.morvanta-new.Ab3dE9.old",
    ".morvanta-new",
    "morvanta-new",
    "SOUND.DAT~",
    "TOPSCORE.DAT.2024-01-01",
};
// The game's own leftovers, which a later run removes when nobody holds them.
const std::vector<std::string> kLeftoverNames = {
    "SOUND.DAT.morvanta-new",
    "TOPSCORE.DAT.morvanta-new",
    "SOUND.DAT.morvanta-new.Ab3dE9",
    "TOPSCORE.DAT.morvanta-new.Q1w2E3",
};

// How a run first opens a data file in the directory.
struct FirstOpen {
    const char* name;
    const char* file;
    FileMode mode;
};

class ConsoleReplaceFirstOpen : public PcTest, public ::testing::WithParamInterface<FirstOpen> {};

}  // namespace

// The first open in a directory, of either file in any mode, removes every temporary file of
// the game's own that nobody is writing; one another run holds, and every file of another
// name, stay as they were, also when they are hours old.
TEST_P(ConsoleReplaceFirstOpen, ClearsOnlyTheGamesOwnLeftovers) {
    const FirstOpen& c = GetParam();
    WriteFile("SOUND.DAT", "0,0\r\n");
    WriteFile("TOPSCORE.DAT", "12,\"ANN\"\r\n");
    std::vector<std::string> kept = {"HELD.DAT.morvanta-new", "SOUND.DAT", "TOPSCORE.DAT"};
    kept.insert(kept.end(), kOthersNames.begin(), kOthersNames.end());
    for (const std::vector<std::string>* names : {&kOthersNames, &kLeftoverNames}) {
        for (const std::string& name : *names) WriteFile(name, "the player's " + name);
    }
    WriteFile("HELD.DAT.morvanta-new", "being written");
    for (const std::string& name : kept) Age(name, 7200);
    for (const std::string& name : kLeftoverNames) Age(name, 7200);
    const int held = open("HELD.DAT.morvanta-new", O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ASSERT_TRUE(OpenDataFile(c.file, c.mode)) << DataFileError();
    if (c.mode != FileMode::Read) WriteRecord({DataItem::Number(0), DataItem::Number(0)});
    EXPECT_TRUE(CloseDataFile()) << DataFileError();
    close(held);

    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries("."), kept);
    for (const std::string& name : kOthersNames) {
        EXPECT_EQ(FileBytes(name), "the player's " + name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleReplaceFirstOpen,
    ::testing::Values(FirstOpen{"SOUND.DAT read", "SOUND.DAT", FileMode::Read},
                      FirstOpen{"SOUND.DAT written", "SOUND.DAT", FileMode::Write},
                      FirstOpen{"TOPSCORE.DAT read", "TOPSCORE.DAT", FileMode::Read},
                      FirstOpen{"TOPSCORE.DAT written", "TOPSCORE.DAT", FileMode::Write},
                      FirstOpen{"TOPSCORE.DAT updated", "TOPSCORE.DAT", FileMode::Update}),
    CaseName());

// While another run holds the temporary file, a save waits a moment, then fails and leaves the
// old file and the other run's temporary file as they were.
TEST_F(ConsoleReplace, SaveWhileAnotherRunSavesFailsAndKeepsTheOldFile) {
    WriteFile("SOUND.DAT", "0,0\r\n");
    ASSERT_TRUE(OpenDataFile("SOUND.DAT", FileMode::Read));  // clears the directory first
    CloseDataFile();
    WriteFile("SOUND.DAT.morvanta-new", "-1,");
    const int held = open("SOUND.DAT.morvanta-new", O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ASSERT_TRUE(OpenDataFile("SOUND.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(-1), DataItem::Number(1)});
    EXPECT_FALSE(CloseDataFile());
    close(held);
    EXPECT_FALSE(DataFileError().empty());
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,0\r\n");
    EXPECT_EQ(FileBytes("SOUND.DAT.morvanta-new"), "-1,");
}

// ---- Something else at the temporary name ---------------------------------------------------

namespace {

// What stands at NAME.morvanta-new: the save goes past it and leaves it exactly as it was.
struct InTheWayCase {
    const char* name;
    std::function<void(const std::string& temp)> make;
    bool needsRoot;  // only root can give a file to another user
};

// What can be seen of a thing without changing it: its inode, type and mode, what a link says,
// and the bytes of a regular file or of the file a link leads to.
struct Look {
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    std::string link, bytes;
    bool operator==(const Look&) const = default;
};
void PrintTo(const Look& look, std::ostream* os) {
    *os << "inode " << look.inode << " mode " << std::oct << look.mode << std::dec << " owner "
        << look.owner << " link '" << look.link << "' bytes '" << look.bytes << "'";
}

Look LookAt(const std::string& path) {
    Look look;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return look;
    look.inode = st.st_ino;
    look.mode = st.st_mode;
    look.owner = st.st_uid;
    std::error_code error;
    if (S_ISLNK(st.st_mode)) look.link = std::filesystem::read_symlink(path, error).string();
    if (std::filesystem::is_regular_file(path, error)) {
        std::ifstream in(path, std::ios::binary);
        look.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return look;
}

}  // namespace

class ConsoleReplaceTempInTheWay : public PcTest,
                                   public ::testing::WithParamInterface<InTheWayCase> {};

// Each data file is saved twice, as two runs would: both saves succeed with the right bytes,
// the thing at the temporary name keeps its inode, mode, owner, link and bytes (also through
// the second run's clearing of leftovers), and no temporary file is left behind.
TEST_P(ConsoleReplaceTempInTheWay, SaveSucceedsAndLeavesItAlone) {
    const InTheWayCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
    std::filesystem::create_directory("elsewhere");
    WriteFile("elsewhere/file", "not the game's\r\n");
    for (const std::string name : {"SOUND.DAT", "TOPSCORE.DAT"}) {
        SCOPED_TRACE(name);
        const std::string temp = name + ".morvanta-new";
        c.make(temp);
        const Look before = LookAt(temp);
        const Look elsewhere = LookAt("elsewhere/file");
        ASSERT_NE(before.inode, 0u);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            ResetDataFiles();  // a new run: its first open clears leftovers
            ASSERT_TRUE(OpenDataFile(name, FileMode::Write)) << DataFileError();
            WriteRecord({DataItem::Number(static_cast<int16_t>(run)), DataItem::Text("ANN")});
            EXPECT_TRUE(CloseDataFile()) << DataFileError();
            EXPECT_EQ(FileBytes(name), std::to_string(run) + ",\"ANN\"\r\n");
            EXPECT_EQ(LookAt(temp), before);
            EXPECT_EQ(LookAt("elsewhere/file"), elsewhere);
        }
    }
    EXPECT_EQ(Entries("."),
              (std::vector<std::string>{"SOUND.DAT", "SOUND.DAT.morvanta-new", "TOPSCORE.DAT",
                                        "TOPSCORE.DAT.morvanta-new", "elsewhere"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleReplaceTempInTheWay,
    ::testing::Values(
        InTheWayCase{"a directory",
                     [](const std::string& temp) { std::filesystem::create_directory(temp); },
                     false},
        InTheWayCase{"a link to a file",
                     [](const std::string& temp) {
                         std::filesystem::create_symlink("elsewhere/file", temp);
                     },
                     false},
        InTheWayCase{"a dangling link",
                     [](const std::string& temp) {
                         std::filesystem::create_symlink("elsewhere/none", temp);
                     },
                     false},
        InTheWayCase{"a link to a directory",
                     [](const std::string& temp) {
                         std::filesystem::create_directory_symlink("elsewhere", temp);
                     },
                     false},
        InTheWayCase{"a FIFO",
                     [](const std::string& temp) { ASSERT_EQ(mkfifo(temp.c_str(), 0600), 0); },
                     false},
        InTheWayCase{"another user's file",
                     [](const std::string& temp) {
                         std::ofstream(temp) << "someone else's";
                         ASSERT_EQ(chown(temp.c_str(), 65534, 65534), 0);
                         ASSERT_EQ(chmod(temp.c_str(), 0666), 0);
                     },
                     true},
        InTheWayCase{"a read-only file of the user's",
                     [](const std::string& temp) {
                         std::ofstream(temp) << "kept";
                         ASSERT_EQ(chmod(temp.c_str(), 0444), 0);
                     },
                     false},
        InTheWayCase{"a file with a second name",
                     [](const std::string& temp) {
                         std::filesystem::create_hard_link("elsewhere/file", temp);
                     },
                     false}),
    CaseName());

// A save that found the usual temporary name taken and was killed leaves a file at a name of
// its own: a later run clears it as any leftover, but leaves alone what is not the game's own
// regular file at such a name.
TEST_F(ConsoleReplace, LeftoversAtNamesOfTheirOwnAreClearedWhenTheGamesOwn) {
    WriteFile("SOUND.DAT.morvanta-new.Ab3dE9", "partial");
    WriteFile("SOUND.DAT.morvanta-new.kept12", "not the game's");
    ASSERT_EQ(chmod("SOUND.DAT.morvanta-new.kept12", 0444), 0);
    std::filesystem::create_directory("TOPSCORE.DAT.morvanta-new.Q1w2E3");
    WriteFile("TOPSCORE.DAT.morvanta-new.toolong7", "other");
    ASSERT_TRUE(OpenDataFile("SOUND.DAT", FileMode::Read) || DataFileError().empty());
    CloseDataFile();
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"SOUND.DAT.morvanta-new.kept12",
                                                      "TOPSCORE.DAT.morvanta-new.Q1w2E3",
                                                      "TOPSCORE.DAT.morvanta-new.toolong7"}));
}

// When no temporary file at all can be made, the error names the file in the way, printably
// (the directory a link leads to may have any name).
TEST_F(ConsoleReplace, SaveThatCannotGoPastTheThingInTheWayNamesIt) {
    const std::string folder = "d\x1b[2J";
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/SOUND.DAT.morvanta-new");
    WriteFile(folder + "/SOUND.DAT", "0,1\r\n");
    std::filesystem::create_symlink(folder + "/SOUND.DAT", "SOUND.DAT");
    ASSERT_TRUE(OpenDataFile("SOUND.DAT", FileMode::Write)) << DataFileError();
    WriteRecord({DataItem::Number(0), DataItem::Number(0)});
    // No descriptor left: not even a fresh temporary file can be opened.
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit few = saved;
    few.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &few);
    std::vector<int> taken;
    for (int fd; (fd = dup(STDERR_FILENO)) >= 0;) taken.push_back(fd);
    const bool saved_ok = CloseDataFile();
    for (int fd : taken) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(saved_ok);
    const std::string error = DataFileError();
    EXPECT_NE(error.find("d?[2J/SOUND.DAT.morvanta-new is in the way (a directory"),
              std::string::npos)
        << error;
    for (unsigned char byte : error) EXPECT_GE(byte, 0x20) << error;
    EXPECT_EQ(FileBytes(folder + "/SOUND.DAT"), "0,1\r\n");
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"SOUND.DAT", "SOUND.DAT.morvanta-new"}));
}
