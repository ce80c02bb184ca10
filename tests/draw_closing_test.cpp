// The space-bar prompt, the closing screen and SOUND.DAT.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace {

// ---- SOUND.DAT ------------------------------------------------------------------------------

struct SoundCase {
    // Both numbers are written in decimal, joined by a comma and ended with CR LF: {-1, 9} gives
    // the six bytes "-1,9\r\n".
    int16_t soundOff, count;
    std::string bytes;
};

class SaveSoundSettingTest : public DrawTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SaveSoundSettingTest, ReplacesTheFileWithOneLine) {
    // The old contents are longer than any new line, so a save that wrote over them without
    // cutting the file short would leave a tail behind.
    WriteFile("SOUND.DAT", "-1,9\r\nsomething longer than the new line\r\n");
    bool saved = false;
    ASSERT_EQ(Run([&] { saved = SaveSoundSetting(GetParam().soundOff, GetParam().count); }),
              End::Returned);
    EXPECT_TRUE(saved);
    EXPECT_EQ(FileBytes("SOUND.DAT"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Settings, SaveSoundSettingTest,
                         ::testing::Values(SoundCase{0, 0, "0,0\r\n"}, SoundCase{-1, 1, "-1,1\r\n"},
                                           SoundCase{0, 2, "0,2\r\n"},
                                           SoundCase{-1, 9, "-1,9\r\n"}));

TEST_F(DrawTest, SaveSoundSettingFailureIsNotedOnceAndTheGameGoesOn) {
    // A directory under the file's name makes opening it for writing fail, whatever rights the
    // test runs with.
    std::filesystem::create_directory("SOUND.DAT");
    // Both start true, so the false expected below can come only from the calls.
    bool first = true, second = true;
    ASSERT_EQ(Run([&] {
                  first = SaveSoundSetting(-1, 1);
                  second = SaveSoundSetting(0, 2);
              }),
              End::Returned);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // Two failed saves leave a single note.
    EXPECT_EQ(ExitNotes(), std::vector<std::string>{"morvanta: could not save SOUND.DAT"});
    EXPECT_TRUE(std::filesystem::is_directory("SOUND.DAT"));
}

}  // namespace
