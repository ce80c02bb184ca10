// The device is told of the data files: before one is read (so that what is read can be what
// the device keeps now, as the browser's storage shared by its pages) and after one is replaced
// (so that what was written is kept at once); never for a save that failed.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/datafile.h"
#include "tests/support/pc_fixture.h"

namespace {

// The headless device, noting each file it is told of with the bytes the file held then; before
// a read it puts in the file what "another page" saved meanwhile.
class SyncingDevice : public HeadlessDevice {
  public:
    std::vector<std::string> told;  // "NAME: bytes"
    std::string savedElsewhere;     // put in the file when told, if not empty

    void SyncDataFile(const std::string& name) override {
        std::string bytes;
        if (FILE* f = std::fopen(name.c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
            std::fclose(f);
        }
        told.push_back(name + ": " + bytes);
        if (savedElsewhere.empty()) return;
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fputs(savedElsewhere.c_str(), f);
            std::fclose(f);
        }
        savedElsewhere.clear();
    }
};

class ConsoleDataFileSync : public PcTest {
  protected:
    void SetUp() override {
        PcTest::SetUp();
        AttachDevice(&syncing);
    }
    SyncingDevice syncing;
};

TEST_F(ConsoleDataFileSync, ReadSeesWhatTheDeviceBroughtBeforeIt) {
    WriteFile("TOPSCORE.DAT", "5,\"OLD\"\r\n");
    syncing.savedElsewhere = "3,\"NEW\"\r\n";
    ASSERT_TRUE(OpenDataFile("TOPSCORE.DAT", FileMode::Read));
    int16_t score = 0;
    std::string name;
    EXPECT_TRUE(ReadItem(score));
    EXPECT_TRUE(ReadItem(name));
    EXPECT_TRUE(CloseDataFile());
    EXPECT_EQ(score, 3);
    EXPECT_EQ(name, "NEW");
    EXPECT_EQ(syncing.told, std::vector<std::string>{"TOPSCORE.DAT: 5,\"OLD\"\r\n"});
}

TEST_F(ConsoleDataFileSync, ReplacedFileIsToldWithItsNewBytes) {
    WriteFile("SOUND.DAT", "0,0\r\n");
    ASSERT_TRUE(OpenDataFile("SOUND.DAT", FileMode::Write));
    EXPECT_TRUE(syncing.told.empty()) << "told before anything was written";
    WriteRecord({DataItem::Number(-1), DataItem::Number(1)});
    EXPECT_TRUE(CloseDataFile());
    EXPECT_EQ(syncing.told, std::vector<std::string>{"SOUND.DAT: -1,1\r\n"});
}

TEST_F(ConsoleDataFileSync, FailedSaveIsNotTold) {
    // A directory in the file's place: the replace fails, nothing was written.
    ASSERT_EQ(mkdir("SOUND.DAT", 0755), 0);
    if (OpenDataFile("SOUND.DAT", FileMode::Write)) {
        WriteRecord({DataItem::Number(0), DataItem::Number(0)});
        EXPECT_FALSE(CloseDataFile());
    }
    EXPECT_TRUE(syncing.told.empty());
}

}  // namespace
