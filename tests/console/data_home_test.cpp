// The desktop data directory: where the base directory variables put it, and making it the
// current directory.
#include "console/data_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/test_names.h"

namespace {

// An empty xdgDataHome or home stands for a variable with no value. An empty expected means that
// neither value gives a usable place.
struct PlaceCase {
    std::string name;
    std::string xdgDataHome, home;
    std::string expected;
};

class DesktopDataPlace : public ::testing::TestWithParam<PlaceCase> {};

// Both values come in as arguments, so no variable has to be set here; the form that reads the
// environment is tried in TheEnvironmentChoosesThePlace.
TEST_P(DesktopDataPlace, FollowsTheBaseDirectoryRules) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(DesktopDataDirectory(c.xdgDataHome, c.home), c.expected);
}

// An absolute data home wins and gets only the program's name: "/data" gives "/data/morvanta". A
// relative one is passed over for the home, and a relative home counts as none, so "data" with
// "ann" gives "". A trailing slash, or "/" as home, must not double the separator.
INSTANTIATE_TEST_SUITE_P(
    Variables, DesktopDataPlace,
    ::testing::Values(
        PlaceCase{"data home set", "/data", "/home/ann", "/data/morvanta"},
        PlaceCase{"data home with a trailing slash", "/data/", "/home/ann", "/data/morvanta"},
        PlaceCase{"data home empty", "", "/home/ann", "/home/ann/.local/share/morvanta"},
        PlaceCase{"data home relative is ignored", "data", "/home/ann",
                  "/home/ann/.local/share/morvanta"},
        PlaceCase{"data home set without a home", "/data", "", "/data/morvanta"},
        PlaceCase{"root as home", "", "/", "/.local/share/morvanta"},
        PlaceCase{"neither", "", "", ""},
        PlaceCase{"relative home and relative data home", "data", "ann", ""}),
    CaseName());

// Runs in a fresh temporary directory and puts back the current directory and the variables.
class DataHome : public ::testing::Test {
  protected:
    // The current directory is only noted here, not changed: a test moves into root_ through
    // EnterDataDirectory.
    void SetUp() override {
        old_ = std::filesystem::current_path();
        // A writable array, because mkdtemp puts the name it chose over the X's in place.
        char dir[] = "/tmp/morvanta-datahome-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        for (int i = 0; i < 2; ++i) {
            const char* value = std::getenv(kNames[i]);
            // Copied, since a later setenv or unsetenv may invalidate getenv's pointer. A variable
            // that was not set leaves its entry without a value, which differs from one set to "".
            if (value) saved_[i] = value;
        }
    }
    void TearDown() override {
        // Leaves the tree before removing it, as a test may have made a directory inside root_ the
        // current one.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(root_);
        for (int i = 0; i < 2; ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    // The permission bits with setuid, setgid and sticky but without the file type; -1, which
    // equals no mode, when the path cannot be examined.
    static int Mode(const std::filesystem::path& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

    static constexpr const char* kNames[2] = {"XDG_DATA_HOME", "HOME"};
    std::filesystem::path old_, root_;
    std::optional<std::string> saved_[2];
};

TEST_F(DataHome, MakesTheMissingDirectoriesPrivateAndEntersThem) {
    const std::filesystem::path target = root_ / "home/.local/share/morvanta";
    std::filesystem::create_directory(root_ / "home");
    // Set explicitly, so the umask has no say, and different from 0700, so that a changed mode
    // would show.
    std::filesystem::permissions(root_ / "home", std::filesystem::perms(0750));
    std::string error;
    ASSERT_TRUE(EnterDataDirectory(target.string(), error)) << error;
    EXPECT_EQ(std::filesystem::current_path(), target);
    EXPECT_EQ(Mode(root_ / "home/.local"), 0700);
    EXPECT_EQ(Mode(target), 0700);
    EXPECT_EQ(Mode(root_ / "home"), 0750);  // what was there is left as it was
    // A file opened by its bare name now lands there.
    std::ofstream("SOUND.DAT") << "0,0\r\n";
    EXPECT_TRUE(std::filesystem::exists(target / "SOUND.DAT"));
}

TEST_F(DataHome, AnExistingDirectoryIsEnteredAsItIs) {
    const std::filesystem::path target = root_ / "morvanta";
    std::filesystem::create_directory(target);
    std::ofstream(target / "TOPSCORE.DAT") << "kept";
    // Wider than the 0700 given to new directories: tightening an existing one would fail the
    // check below.
    std::filesystem::permissions(target, std::filesystem::perms(0755));
    std::string error;
    ASSERT_TRUE(EnterDataDirectory(target.string(), error)) << error;
    EXPECT_EQ(std::filesystem::current_path(), target);
    EXPECT_EQ(Mode(target), 0755);
    std::ifstream in(target / "TOPSCORE.DAT");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "kept");
}

TEST_F(DataHome, AFileInTheWayFailsNamingTheDirectoryAndStaysPut) {
    // A plain file as the parent makes it impossible to create "morvanta" under it.
    std::ofstream(root_ / "share") << "not a directory";
    const std::filesystem::path before = std::filesystem::current_path();
    std::string error;
    EXPECT_FALSE(EnterDataDirectory((root_ / "share/morvanta").string(), error));
    EXPECT_NE(error.find((root_ / "share/morvanta").string()), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::current_path(), before);
    // The empty path is what DesktopDataDirectory gives when it finds no place; entering it must
    // fail with a message too.
    std::string none;
    EXPECT_FALSE(EnterDataDirectory("", none));
    EXPECT_FALSE(none.empty());
}

TEST_F(DataHome, TheEnvironmentChoosesThePlace) {
    setenv("HOME", (root_ / "ann").c_str(), 1);
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(DesktopDataDirectory(), (root_ / "ann/.local/share/morvanta").string());
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    EXPECT_EQ(DesktopDataDirectory(), (root_ / "data/morvanta").string());
    // Without HOME the password database names the home directory.
    unsetenv("HOME");
    // Has to go as well, or the absolute path set above would still decide.
    unsetenv("XDG_DATA_HOME");
    // The home depends on the account, so only the end and the leading slash are checked. For
    // "/home/ann/.local/share/morvanta", 31 characters, the ending is found at 9, which is 31 -
    // 22.
    EXPECT_EQ(DesktopDataDirectory().rfind("/.local/share/morvanta"),
              DesktopDataDirectory().size() - std::string("/.local/share/morvanta").size());
    EXPECT_EQ(DesktopDataDirectory().front(), '/');
}

}  // namespace
