// The options menu: the sound setting and SOUND.DAT, deleting the top ten, leaving, the keys
// and the presses on the items.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "src/draw.h"
#include "src/game.h"
#include "src/morvanta.h"
#include "tests/support/helpers.h"
#include "tests/support/pc_fixture.h"
#include "tests/support/test_names.h"

namespace {

// Ten pairs of a zero and an empty quoted name on one CRLF line. The tests compare it with the
// file byte for byte, so spacing, quotes and line end all count.
const std::string kEmptyTopTen =
    "0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n";

// The refusal warble: seven one-tick tones, alternating.
bool IsWarble(const std::vector<LoggedTone>& tones, std::size_t from) {
    // The length check comes first so that the indexing below stays in range: with from = 7 the
    // log must hold at least 14 tones. Tones after the seven are not looked at, so a test that
    // wants exactly one warble also checks the size of the log.
    if (tones.size() < from + 7) return false;
    for (std::size_t k = 0; k < 7; ++k) {
        const LoggedTone& tone = tones[from + k];
        // Even positions are 1260 and odd ones 1530, so one warble holds four tones of 1260 and
        // three of 1530.
        if (tone.frequency != (k % 2 == 0 ? 1260 : 1530)) return false;
        // Ticks() comes from floating-point times, hence the tolerance instead of an exact
        // comparison with 1.
        if (std::abs(tone.Ticks() - 1) > 1e-6) return false;
    }
    return true;
}

}  // namespace

// Each test starts from a fresh run, but within a test the calls of Menu() build on each other:
// files, game state, screen and the tone log carry over. That is why a test can inspect the screen
// after Menu() has ended and then type more keys for another visit.
class OptionsMenu : public PcTest {
  protected:
    void SetUp() override {
        PcTest::SetUp();
        ResetRun();
    }
    // The result tells how the visit ended: Returned when the menu was left, ScriptEnded when the
    // scripted input ran out while the menu still waited, ProgramEnded when the program itself was
    // left.
    End Menu() {
        return Run([] { ShowOptionsMenu(); });
    }
    // Columns 33 to 51 are 19 cells, the length of "TOGGLE SOUND TO OFF". The texts compared with
    // it must have that length too, which is why the ON variants end in a blank.
    std::string ItemB() const { return Codes(12, 33, 51); }
};

// ---- The sound setting -------------------------------------------------------------------

struct SoundCase {
    const char* name;
    std::string file;  // "(none)": no SOUND.DAT
    // What item B reads on a first visit, before a key is typed.
    std::string itemText;
    std::string switches;  // keys typed before A
    std::string fileAfter;
    int16_t soundOffAfter;
    // What item B reads after the switches; with no switches it is still the item text.
    std::string messageAfter;
};

class OptionsSound : public OptionsMenu, public ::testing::WithParamInterface<SoundCase> {};

// Two visits are made. The first has no keys and stops at the menu's wait, which shows how the
// file was understood; the second types the switches and leaves with A, which shows what was
// saved.
TEST_P(OptionsSound, SwitchesFollowTheCountAndAreSaved) {
    const SoundCase& c = GetParam();
    if (c.file != "(none)") WriteFile("SOUND.DAT", c.file);
    ASSERT_EQ(Menu(), End::ScriptEnded);
    EXPECT_EQ(ItemB(), c.itemText) << c.name;

    device.Type(c.switches + "A");
    ASSERT_EQ(Menu(), End::Returned);
    EXPECT_EQ(FileBytes("SOUND.DAT"), c.fileAfter) << c.name;
    EXPECT_EQ(Game().soundOff, c.soundOffAfter) << c.name;
    EXPECT_EQ(ItemB(), c.messageAfter) << c.name;
    // A switch replaces the item with a message in foreground 4. Without a switch the item keeps
    // foreground 0, the low digit of its attribute 0x70.
    EXPECT_EQ(CellAt(12, 33).Foreground(), c.switches.empty() ? 0 : 4) << c.name;
}

const std::string kToOff = "TOGGLE SOUND TO OFF";
const std::string kToOn = "TOGGLE SOUND TO ON ";
// Nineteen cells with code 0, meaning nothing was written there; blanks would have code 32. The
// count constructor is needed because a string literal would stop at its first zero.
const std::string kNoText(19, '\0');
const std::string kTurnedOff = "SOUND IS TURNED OFF";
const std::string kTurnedOn = "SOUND IS TURNED ON ";

// The new count decides the setting: odd gives -1 (off), even gives 0 (on), and 9 is followed by
// 0. From "7,3" the count becomes 4, so the sound is on whatever the first number was; from "-1,9"
// it becomes 0, also on. A count out of range is first replaced by one that fits the setting:
// "-1,57" starts from 1 and ends as "0,2". Files that do not give two numbers act like "0,0".
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsSound,
    ::testing::Values(
        SoundCase{"one switch from 0,0", "0,0\r\n", kToOff, "B", "-1,1\r\n", -1, kTurnedOff},
        SoundCase{"two switches, lower case", "0,0\r\n", kToOff, "bb", "0,2\r\n", 0, kTurnedOn},
        SoundCase{"the tenth switch is 0,0 again", "0,0\r\n", kToOff, "BBBBBBBBBB", "0,0\r\n", 0,
                  kTurnedOn},
        SoundCase{"from -1,9 the count wraps to 0", "-1,9\r\n", kToOn, "B", "0,0\r\n", 0,
                  kTurnedOn},
        SoundCase{"missing file: on, never switched", "(none)", kToOff, "B", "-1,1\r\n", -1,
                  kTurnedOff},
        SoundCase{"empty file", "", kToOff, "B", "-1,1\r\n", -1, kTurnedOff},
        SoundCase{"one number only", "-1\r\n", kToOff, "B", "-1,1\r\n", -1, kTurnedOff},
        SoundCase{"a second item that is no number", "-1,X\r\n", kToOff, "B", "-1,1\r\n", -1,
                  kTurnedOff},
        SoundCase{"numbers on two lines", "-1\r\n3\r\n", kToOn, "B", "0,4\r\n", 0, kTurnedOn},
        SoundCase{"a first number neither 0 nor -1: no text, count decides", "7,3\r\n", kNoText,
                  "B", "0,4\r\n", 0, kTurnedOn},
        SoundCase{"count above 9 with sound on is taken as 0", "0,57\r\n", kToOff, "B", "-1,1\r\n",
                  -1, kTurnedOff},
        SoundCase{"count above 9 with sound off is taken as 1", "-1,57\r\n", kToOn, "B", "0,2\r\n",
                  0, kTurnedOn},
        SoundCase{"negative count", "0,-4\r\n", kToOff, "B", "-1,1\r\n", -1, kTurnedOff},
        SoundCase{"no switch leaves the file alone", "-1,5\r\n", kToOn, "", "-1,5\r\n", -1, kToOn}),
    CaseName());

// SOUND.DAT cannot be written: the switch still holds for this run (also at the next visit of
// the menu, which would otherwise read the old setting back), and the refusal warble, played
// with the sound off too, tells that it was not kept. A later switch that is saved ends that.
TEST_F(OptionsMenu, SwitchThatCannotBeSavedHoldsForTheRunAndWarbles) {
    WriteFile("SOUND.DAT", "0,0\r\n");
    {
        // Writes fail as long as this object lives. The block ends it before the later part of the
        // test, which has to write SOUND.DAT again.
        FileWritesFail fail;
        device.Type("B");
        ASSERT_EQ(Menu(), End::ScriptEnded);
    }
    EXPECT_EQ(ItemB(), kTurnedOff);
    EXPECT_EQ(Game().soundOff, -1);
    EXPECT_TRUE(IsWarble(Tones(), 0));
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,0\r\n");
    ASSERT_EQ(ExitNotes().size(), 1u);
    // rfind with position 0 tests for a prefix; the reason that follows the colon is left open.
    EXPECT_EQ(ExitNotes()[0].rfind("morvanta: could not save SOUND.DAT: ", 0), 0u);

    Game().soundToggleCount = 0;  // as a new game leaves it
    device.Type("A");
    ASSERT_EQ(Menu(), End::Returned);
    EXPECT_EQ(Game().soundOff, -1);
    // The file still says "0,0", so an item offering ON shows that the setting in memory won over
    // the file.
    EXPECT_EQ(ItemB(), kToOn);

    // The tone log keeps growing over the visits, so an unchanged size after the next one proves
    // that the saved switch made no warble.
    const std::size_t tones = Tones().size();
    device.Type("BA");
    ASSERT_EQ(Menu(), End::Returned);
    // The count was set to 0 above while the sound stayed off. Counting on from 0 would give 1 and
    // "-1,1"; "0,2" shows that the switch started from 1, the count that fits sound off.
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,2\r\n");
    EXPECT_EQ(Tones().size(), tones);
    WriteFile("SOUND.DAT", "-1,5\r\n");
    device.Type("A");
    ASSERT_EQ(Menu(), End::Returned);
    EXPECT_EQ(Game().soundToggleCount, 5);  // the file counts again
}

TEST_F(OptionsMenu, EachVisitReadsTheSettingFromTheFile) {
    WriteFile("SOUND.DAT", "-1,3\r\n");
    // Memory is set to 0 and 8, both different from the file's -1 and 3, so a menu that kept its
    // old values would fail here.
    Game().soundOff = 0;
    Game().soundToggleCount = 8;
    device.Type("A");
    ASSERT_EQ(Menu(), End::Returned);
    EXPECT_EQ(Game().soundOff, -1);
    EXPECT_EQ(Game().soundToggleCount, 3);
}

TEST_F(OptionsMenu, ScreenShowsTheFourItems) {
    WriteFile("SOUND.DAT", "0,0\r\n");
    ASSERT_EQ(Menu(), End::ScriptEnded);
    ExpectScreenMatchesGolden("options_menu");
    EXPECT_EQ(Codes(5, 30, 52), "G A M E   O P T I O N S");
    EXPECT_EQ(Codes(1, 1, 80), std::string(80, '\xB0'));
    EXPECT_EQ(Codes(25, 1, 80), std::string(80, '\xB0'));
    const char* texts[] = {"PLAY MORVANTA", "TOGGLE SOUND TO OFF", "DELETE TOP TEN SCORES",
                           "EXIT THIS PROGRAM"};
    for (int k = 0; k < 4; ++k) {
        // The items stand three rows apart: 9, 12, 15 and 18 for A to D.
        const int row = 9 + 3 * k;
        const std::string text = texts[k];
        EXPECT_EQ(Codes(row, 29, 29), std::string(1, static_cast<char>('A' + k)));
        // The last column is inclusive, hence 32 plus the length: the 13 characters of "PLAY
        // MORVANTA" fill columns 33 to 45.
        EXPECT_EQ(Codes(row, 33, 32 + static_cast<int>(text.size())), text);
        EXPECT_EQ(CellAt(row, 33).attr, 0x70);
    }
}

// ---- Keys --------------------------------------------------------------------------------

class OptionsRefusal : public OptionsMenu, public ::testing::WithParamInterface<std::string> {};

TEST_P(OptionsRefusal, OtherKeysWarbleEvenWithTheSoundOff) {
    WriteFile("SOUND.DAT", "-1,1\r\n");
    const std::string& key = GetParam();
    // A zero byte and a scan code form one extended key and must go in whole through Key(); the
    // other strings are typed as characters.
    if (key.size() == 2 && key[0] == '\0') {
        device.Key(key);
    } else {
        device.Type(key);
    }
    ASSERT_EQ(Menu(), End::ScriptEnded);
    // Together with the next check this means exactly one warble, with no tone before or after it.
    EXPECT_EQ(Tones().size(), 7u);
    EXPECT_TRUE(IsWarble(Tones(), 0));
    EXPECT_EQ(FileBytes("SOUND.DAT"), "-1,1\r\n");
    EXPECT_FALSE(FileExists("TOPSCORE.DAT"));
}

// The up arrow needs the explicit length 2, since a string built from the bare literal would end
// at the leading zero byte.
INSTANTIATE_TEST_SUITE_P(Keys, OptionsRefusal,
                         ::testing::Values("X", "e", "\r", " ", "1", "\x1b", std::string("\0H", 2)),
                         KeyName());

// A paste of many keys: the keyboard keeps fifteen, which are refused one warble each, and
// drops the rest with one beep; the B typed after those refusals is answered at once.
TEST_F(OptionsMenu, APasteCostsFifteenRefusalsAndTheNextKeyIsAnswered) {
    device.At(1).Type(std::string(10000, 'x'));
    // The paste arrives at second 1, the refusals start a twelfth of a second later, and 15
    // warbles of seven ticks take 105 ticks. The b comes half a second after that, when no refusal
    // is left to delay it.
    const double refusalsEnd = 1 + 1.0 / 12 + 15 * 7 * kSecondsPerTick;
    device.At(refusalsEnd + 0.5).Type("b");
    ASSERT_EQ(Menu(), End::ScriptEnded);
    EXPECT_EQ(ItemB(), "SOUND IS TURNED OFF");
    EXPECT_EQ(FileBytes("SOUND.DAT"), "-1,1\r\n");
    // The clock still stands at the moment the b was typed, so its answer cost no time.
    EXPECT_DOUBLE_EQ(device.Now(), refusalsEnd + 0.5);
    ASSERT_EQ(Tones().size(), 1u + 15 * 7);
    EXPECT_EQ(Tones()[0].frequency, 1760);  // the beep of the dropped keys, before the refusals
    EXPECT_EQ(Tones()[0].start, 1);
    EXPECT_EQ(Warbles(Tones()), 15);
    // Index 0 is the beep, so the warbles start at 1, 8, 15 and so on up to 99, which accounts for
    // all 106 tones.
    for (std::size_t k = 1; k < Tones().size(); k += 7) EXPECT_TRUE(IsWarble(Tones(), k)) << k;
}

TEST_F(OptionsMenu, DeleteWritesTheEmptyTableThenASecondDeleteStartsTheGame) {
    device.Type("c");
    ASSERT_EQ(Menu(), End::ScriptEnded);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), kEmptyTopTen);
    EXPECT_EQ(Codes(15, 33, 54), "OLD SCORES ARE DELETED");
    EXPECT_EQ(CellAt(15, 33).Foreground(), 4);

    // The next visit deletes again; its second C leaves the menu.
    WriteFile("TOPSCORE.DAT", "12,\"ANN\"\r\n");
    device.Type("CC");
    EXPECT_EQ(Menu(), End::Returned);
    // The file was filled again before this visit, so the empty table proves that the first C
    // deleted and did not leave at once, although an earlier visit had already deleted.
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), kEmptyTopTen);
}

TEST_F(OptionsMenu, ExitEndsTheProgramInTheClosingScreen) {
    WriteFile("SOUND.DAT", "-1,1\r\n");
    // The d chooses the exit and the blank answers the closing screen; without the blank the
    // script would end there.
    device.Type("d ");
    ASSERT_EQ(Menu(), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    // Leaving through D resets the stored setting: the file held "-1,1" before.
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,0\r\n");
}

// A table that cannot be saved is not reported as deleted: the warble, the old file, one note.
TEST_F(OptionsMenu, DeleteThatCannotBeSavedClaimsNothing) {
    WriteFile("TOPSCORE.DAT", "12,\"ANN\"\r\n");
    {
        FileWritesFail fail;
        // After a failed delete the second C tries again instead of leaving the menu, hence
        // ScriptEnded and two warbles, at tones 0 and 7.
        device.Type("CC");
        ASSERT_EQ(Menu(), End::ScriptEnded);
    }
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), "12,\"ANN\"\r\n");
    EXPECT_EQ(Codes(15, 33, 53), "DELETE TOP TEN SCORES");
    EXPECT_TRUE(IsWarble(Tones(), 0));
    EXPECT_TRUE(IsWarble(Tones(), 7));
    int notes = 0;
    for (const std::string& line : ExitNotes()) {
        // Notes that start with this text are counted, since two failed deletes must leave a
        // single one.
        notes += line.rfind("morvanta: could not save TOPSCORE.DAT: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(notes, 1);
}

// ---- Presses on the items ----------------------------------------------------------------

// Where a press leads: out of the menu, back to the menu's wait, or to the program's end.
enum class After { Returns, Waits, EndsProgram };

struct PressCase {
    const char* name;
    int row, column;
    After after;
    std::string soundFile;  // SOUND.DAT afterwards
    bool scoresDeleted;     // TOPSCORE.DAT written
};

class OptionsPress : public OptionsMenu, public ::testing::WithParamInterface<PressCase> {};

TEST_P(OptionsPress, PressActsAsItsItemLetter) {
    const PressCase& c = GetParam();
    WriteFile("SOUND.DAT", "0,0\r\n");
    // The blank after the press answers the closing screen, and is refused by the menu.
    device.Click(c.row, c.column).Type(" ");
    // An ignored press would leave the menu waiting and give ScriptEnded, so Returned and
    // ProgramEnded show that the press itself acted. For B and C, which also wait, the two file
    // checks below show it.
    const End expected = c.after == After::Returns ? End::Returned
                         : c.after == After::Waits ? End::ScriptEnded
                                                   : End::ProgramEnded;
    EXPECT_EQ(Menu(), expected) << c.name;
    EXPECT_EQ(FileBytes("SOUND.DAT"), c.soundFile) << c.name;
    EXPECT_EQ(FileExists("TOPSCORE.DAT"), c.scoresDeleted) << c.name;
}

// The frame rows above and below a letter belong to its item: row 10 still counts as A, whose
// letter is on row 9, and row 11 already as B, whose letter is on row 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsPress,
    ::testing::Values(PressCase{"A, letter row", 9, 29, After::Returns, "0,0\r\n", false},
                      PressCase{"A, lower frame row", 10, 26, After::Returns, "0,0\r\n", false},
                      PressCase{"B, upper frame row", 11, 28, After::Waits, "-1,1\r\n", false},
                      PressCase{"B, letter row", 12, 29, After::Waits, "-1,1\r\n", false},
                      PressCase{"C, lower frame row", 16, 27, After::Waits, "0,0\r\n", true},
                      PressCase{"D, letter row", 18, 29, After::EndsProgram, "0,0\r\n", false},
                      PressCase{"on the item text the pointer is still beside B", 12, 45,
                                After::Waits, "-1,1\r\n", false}),
    CaseName());

TEST_F(OptionsMenu, EachPressActsOnce) {
    WriteFile("SOUND.DAT", "0,0\r\n");
    // Two presses on B take the count from 0 to 2, so a press that acted twice would show as a
    // higher count. Of the two on C, the first deletes and the second leaves the menu.
    device.Click(12, 29).Click(12, 29).Click(15, 29).Click(15, 29);
    EXPECT_EQ(Menu(), End::Returned);
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,2\r\n");
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), kEmptyTopTen);
}

TEST_F(OptionsMenu, WithoutAMouseKeysAloneAnswer) {
    device.SetMouseAvailable(false);
    WriteFile("SOUND.DAT", "0,0\r\n");
    device.Click(9, 29).Click(12, 29);
    EXPECT_EQ(Menu(), End::ScriptEnded);
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,0\r\n");
    // Without a mouse the clicks are passed over silently; they are not refused like a wrong key.
    EXPECT_TRUE(Tones().empty());
    device.Type("BcA");
    EXPECT_EQ(Menu(), End::Returned);
    EXPECT_EQ(FileBytes("SOUND.DAT"), "-1,1\r\n");
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), kEmptyTopTen);
}

// ---- SOUND.DAT's writer ------------------------------------------------------------------

namespace {

struct SavedSetting {
    int16_t soundOff, count;
    std::string bytes;
};
// "SoundOff_Count9": the setting and the switch count.
std::string NameOf(const SavedSetting& c) {
    // Test names may hold letters, digits and underscores, so the setting is spelled out; -1 would
    // bring in a minus sign.
    return std::string(c.soundOff == 0 ? "SoundOn" : "SoundOff") + "_Count" +
           std::to_string(c.count);
}
// GoogleTest finds this by its parameter type and uses it in failure messages in place of a dump
// of the struct's bytes.
void PrintTo(const SavedSetting& c, std::ostream* os) {
    *os << NameOf(c);
}

class SaveSoundSettingTest : public OptionsMenu,
                             public ::testing::WithParamInterface<SavedSetting> {};

TEST_P(SaveSoundSettingTest, ReplacesTheFileWithOneLine) {
    // The old content is longer than the new line, so a writer that did not cut the file would
    // leave a remainder behind and fail the byte comparison.
    WriteFile("SOUND.DAT", "-1,9\r\nsomething longer than the new line\r\n");
    bool saved = false;
    // Run() reports how the call ended, so the function's own result comes out through the
    // captured variable.
    ASSERT_EQ(Run([&] { saved = SaveSoundSetting(GetParam().soundOff, GetParam().count); }),
              End::Returned);
    EXPECT_TRUE(saved);
    EXPECT_EQ(FileBytes("SOUND.DAT"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Settings, SaveSoundSettingTest,
                         ::testing::Values(SavedSetting{0, 0, "0,0\r\n"},
                                           SavedSetting{-1, 1, "-1,1\r\n"},
                                           SavedSetting{0, 2, "0,2\r\n"},
                                           SavedSetting{-1, 9, "-1,9\r\n"}),
                         [](const auto& testCase) { return NameOf(testCase.param); });

TEST_F(OptionsMenu, SaveSoundSettingFailureIsNotedOnceAndTheGameGoesOn) {
    // A directory of that name makes the save fail through the file system itself, without
    // FileWritesFail.
    std::filesystem::create_directory("SOUND.DAT");
    // Both start as true, so the checks for false can pass only if the calls really returned
    // false.
    bool first = true, second = true;
    ASSERT_EQ(Run([&] {
                  first = SaveSoundSetting(-1, 1);
                  second = SaveSoundSetting(0, 2);
              }),
              End::Returned);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // The whole list is compared: two failed saves leave one note, with this exact reason.
    EXPECT_EQ(ExitNotes(), std::vector<std::string>{
                               "morvanta: could not save SOUND.DAT: it exists but cannot be read "
                               "(it is a directory)"});
    EXPECT_TRUE(std::filesystem::is_directory("SOUND.DAT"));
}

}  // namespace
