// The PcTest fixture and the golden-picture check.
#include "tests/support/pc_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "console/console.h"

// Gives each test an emulated PC and an empty working directory of its own, and puts both back
// afterwards. SetUp remembers the old directory before it moves, and TearDown depends on that. In
// between, a test runs game code through Run, which turns the exceptions that end a routine into a
// value, and then reads back screen, files and tones.
void PcTest::SetUp() {
    oldDirectory_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morvanta-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so `pattern` holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    std::filesystem::current_path(directory);
    AttachDevice(&device);
}

void PcTest::TearDown() {
    AttachDevice(nullptr);
    SetMouseDisabled(false);
    // Leaves the directory before it is deleted; the error code keeps a failed removal from
    // throwing.
    std::filesystem::current_path(oldDirectory_);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

// Other exceptions pass through to GoogleTest. exitStatus changes only when the program ended, so
// after another outcome it keeps its earlier value.
PcTest::End PcTest::Run(const std::function<void()>& routine) {
    try {
        routine();
        return End::Returned;
    } catch (const ProgramEnd& end) {
        exitStatus = end.status;
        return End::ProgramEnded;
    } catch (const ScriptEnded&) {
        return End::ScriptEnded;
    }
}

Cell PcTest::CellAt(int row, int column) const {
    return Video().At(row, column);
}

std::string PcTest::Codes(int row, int fromColumn, int toColumn) const {
    return RowCodes(row, fromColumn, toColumn);
}

std::string PcTest::Text(int row) const {
    return RowText(row);
}

// A missing file gives an empty string, just as an empty one does; FileExists tells them apart.
std::string PcTest::FileBytes(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool PcTest::FileExists(const std::string& name) const {
    return std::filesystem::exists(name);
}

void PcTest::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ScreenPicture() {
    const VideoMemory& video = Video();
    std::string picture;
    for (int row = 1; row <= video.rows; ++row) picture += RowText(row) + "\n";
    static const char kHex[] = "0123456789abcdef";
    for (int row = 1; row <= video.rows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            uint8_t attr = video.At(row, column).attr;
            // High half first: attribute 0x1F becomes "1f".
            picture += kHex[attr >> 4];
            picture += kHex[attr & 0x0F];
        }
        picture += "\n";
    }
    return picture;
}

void PcTest::ExpectScreenMatchesGolden(const std::string& name) const {
    const std::filesystem::path file = std::filesystem::path(MORVANTA_GOLDEN_DIR) / (name + ".txt");
    const std::string picture = ScreenPicture();
    const char* update = std::getenv("MORVANTA_UPDATE_GOLDEN");
    // Returns without comparing, so a run in this mode proves nothing about the picture.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << picture;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "no golden picture " << file
                    << " (run with MORVANTA_UPDATE_GOLDEN=1 to write it)";
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), picture) << "screen differs from " << file;
}
