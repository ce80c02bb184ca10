// The space-bar prompt and the closing screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/src/draw_fixture.h"
#include "tests/support/test_names.h"

namespace {

// ---- Space-bar prompt -----------------------------------------------------------------------

struct PromptCase {
    int16_t row;
    bool tone;
    int16_t soundOff;
    // Expected result, not an input: true only where the tone is asked for and soundOff is 0.
    bool tonePlays;
};
// "Row23_Tone_SoundOn": the row, whether the tone is asked for, the sound setting.
std::string NameOf(const PromptCase& c) {
    // {23, true, -1, false} becomes "Row23_Tone_SoundOff". tonePlays is left out, so two cases
    // that differ only there would clash, and GoogleTest requires unique names within a suite.
    return "Row" + std::to_string(c.row) + (c.tone ? "_Tone" : "_NoTone") +
           (c.soundOff == 0 ? "_SoundOn" : "_SoundOff");
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PromptCase; failures then print the case name instead of raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << NameOf(c);
}

class SpaceBarPromptTest : public DrawTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(SpaceBarPromptTest, ShowsTheLabelTonesWhenAskedAndWaitsForTheLabel) {
    const PromptCase& prompt = GetParam();
    Game().soundOff = prompt.soundOff;
    // No input is queued, so a prompt that waits uses up the script and Run gives ScriptEnded.
    // Returned here would mean the prompt did not wait.
    ASSERT_EQ(Run([&] {
                  SelectTextScreen();
                  SetScreenSize(80, 25);
                  SpaceBarPrompt(prompt.row, prompt.tone);
              }),
              End::ScriptEnded);
    // The label has 11 characters, which fills columns 36 to 46 exactly.
    EXPECT_EQ(Codes(prompt.row, 36, 46), "(SPACE BAR)");
    for (int column = 36; column <= 46; ++column) {
        const bool parenthesis = column == 36 || column == 46;
        ExpectColours(prompt.row, column, parenthesis ? 4 : 7, 0);
    }
    const Frame frame = CurrentFrame();
    EXPECT_TRUE(frame.pointerVisible);
    EXPECT_EQ(frame.pointerRow, prompt.row);
    // The pointer starts two columns past the closing parenthesis at 46, on the prompt's own row.
    EXPECT_EQ(frame.pointerColumn, 48);
    EXPECT_EQ(device.Tones().size(), prompt.tonePlays ? 1u : 0u);
    if (prompt.tonePlays) {
        EXPECT_DOUBLE_EQ(device.Tones()[0].frequency, 850);
    }

    // Column 40 lies inside the label. The second call draws on the screen left by the first run
    // and now has a press to consume, so it returns.
    device.Click(prompt.row, 40);
    EXPECT_EQ(Run([&] { SpaceBarPrompt(prompt.row, false); }), End::Returned);
    EXPECT_FALSE(CurrentFrame().pointerVisible);
}

// Covers the tone asked for with sound on, asked for with sound off, and not asked for, on both
// rows.
INSTANTIATE_TEST_SUITE_P(RowsAndTones, SpaceBarPromptTest,
                         ::testing::Values(PromptCase{23, true, 0, true},
                                           PromptCase{23, true, -1, false},
                                           PromptCase{24, false, 0, false},
                                           PromptCase{24, true, 0, true}),
                         [](const auto& testCase) { return NameOf(testCase.param); });

TEST_F(DrawTest, SpaceBarPromptWithoutAMouseEndsOnAKey) {
    device.SetMouseAvailable(false);
    // Neither the space bar nor Enter, to show that the wait takes an ordinary letter as well.
    device.Type("z");
    EXPECT_EQ(Run([] { SpaceBarPrompt(23, true); }), End::Returned);
    EXPECT_FALSE(CurrentFrame().pointerVisible);
}

// ---- Closing screen -------------------------------------------------------------------------

TEST_F(DrawTest, ClosingScreenShowsThePictureWithTheEndAndWaits) {
    // Differs from the "0,0" that quitting saves, so the check at the end can tell an untouched
    // file from a rewritten one.
    WriteFile("SOUND.DAT", "-1,1\r\n");
    ASSERT_EQ(Run(QuitProgram), End::ScriptEnded);
    EXPECT_EQ(Video().rows, 25);
    ExpectScreenMatchesGolden("closing_screen");
    EXPECT_EQ(Codes(7, 32, 50), "   T H E   E N D   ");
    // The frame around the message is black on black; the columns beside the message too.
    for (int row = 4; row <= 10; ++row) {
        // The scan reaches one row and two columns beyond the message on each side: the message is
        // rows 5 to 9, columns 32 to 50, and the scan is rows 4 to 10, columns 30 to 52.
        for (int column = 30; column <= 52; ++column) {
            if (row >= 5 && row <= 9 && column >= 32 && column <= 50) {
                ExpectColours(row, column, 15, 4);
            } else {
                ExpectColours(row, column, 0, 0);
            }
        }
    }
    EXPECT_EQ(FileBytes("SOUND.DAT"), "-1,1\r\n") << "written only once the prompt is answered";
}

// An answer to the closing screen: keys typed or a press on the label.
struct ClosingAnswer {
    const char* name;
    std::string keys;
    int clickColumn;  // 0: no click
};

class ClosingAnswerTest : public DrawTest, public ::testing::WithParamInterface<ClosingAnswer> {};

TEST_P(ClosingAnswerTest, EndsTheProgramWithSoundOnSavedAndABlueScreen) {
    const ClosingAnswer& answer = GetParam();
    WriteFile("SOUND.DAT", "-1,1\r\n");
    // The record holds the same -1 and 1 as the file. Neither a skipped save nor a plain copy of
    // the record could therefore pass the file check below.
    Game().soundOff = -1;
    Game().soundToggleCount = 1;
    // Each case supplies either keys or a click column. Row 24 is where the closing screen puts
    // its prompt.
    if (!answer.keys.empty()) device.Type(answer.keys);
    if (answer.clickColumn != 0) device.Click(24, answer.clickColumn);

    ASSERT_EQ(Run(QuitProgram), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(FileBytes("SOUND.DAT"), std::string("\x30\x2C\x30\x0D\x0A"));
    EXPECT_EQ(Video().rows, 25);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(Text(row), std::string(80, ' ')) << "row " << row;
        for (int column = 1; column <= 80; ++column) ExpectColours(row, column, 7, 1);
    }
    EXPECT_FALSE(CurrentFrame().pointerVisible);
    EXPECT_TRUE(ExitNotes().empty());
}

// The presses probe the limits of the accepted range: 36 is the opening parenthesis, and 48 is the
// pointer's starting column, beyond the label's end at 46 but still accepted.
INSTANTIATE_TEST_SUITE_P(KeysAndPresses, ClosingAnswerTest,
                         ::testing::Values(ClosingAnswer{"SpaceBar", " ", 0},
                                           ClosingAnswer{"Enter", "\r", 0},
                                           ClosingAnswer{"Esc", "\x1b", 0},
                                           ClosingAnswer{"Letter", "q", 0},
                                           ClosingAnswer{"PressOnOpeningParenthesis", "", 36},
                                           ClosingAnswer{"PressInsideLabel", "", 41},
                                           ClosingAnswer{"PressAtPointerLimit", "", 48}),
                         CaseName());

TEST_F(DrawTest, ClosingScreenWithoutAMouseEndsOnAKey) {
    device.SetMouseAvailable(false);
    device.Type("n");
    ASSERT_EQ(Run(QuitProgram), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,0\r\n");
}

TEST_F(DrawTest, ClosingScreenIgnoresAPressOfAnotherButton) {
    // The position is inside the label, so the button is the only reason for the press to be
    // ignored. The program is still waiting afterwards and has saved nothing.
    device.Click(24, 40, MouseButton::Right);
    EXPECT_EQ(Run(QuitProgram), End::ScriptEnded);
    EXPECT_FALSE(FileExists("SOUND.DAT"));
}

TEST_F(DrawTest, ClosingScreenEndsEvenWhenSoundDatCannotBeWritten) {
    // A directory of the same name makes the save fail. The program must still end with status 0
    // and report the failure as its one exit note.
    std::filesystem::create_directory("SOUND.DAT");
    device.Type(" ");
    ASSERT_EQ(Run(QuitProgram), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(ExitNotes(), std::vector<std::string>{
                               "morvanta: could not save SOUND.DAT: it exists but cannot be read "
                               "(it is a directory)"});
    EXPECT_TRUE(std::filesystem::is_directory("SOUND.DAT"));
}

}  // namespace
