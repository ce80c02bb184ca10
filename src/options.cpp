// The game options menu and SOUND.DAT, the sound setting: its reader and its writer (which the
// closing screen saves through too).
//
// Coordinates: (row, column), both from 1.
#include <array>
#include <string>

#include "console/console.h"
#include "src/draw.h"
#include "src/game.h"
#include "src/moussubs.h"
#include "src/record.h"
#include "src/screen_text.h"

namespace {

const std::string kSoundFile = "SOUND.DAT";
constexpr int16_t kSoundOn = 0;
constexpr int16_t kSoundOffValue = -1;
constexpr int16_t kSwitchCounts = 10;

const std::string kTitle = "G A M E   O P T I O N S";
const std::string kSoundTurnedOn = "SOUND IS TURNED ON ";
const std::string kSoundTurnedOff = "SOUND IS TURNED OFF";
const std::string kScoresDeleted = "OLD SCORES ARE DELETED";
constexpr int16_t kTextColumn = 33;

// A switch SOUND.DAT could not keep still holds for the rest of the run: each visit of the menu
// takes it instead of the file, until a switch is saved again.
struct UnsavedSetting {
    bool held = false;
    int16_t soundOff = 0;
    int16_t count = 0;
};
UnsavedSetting unsaved;
bool noteMade = false;  // SOUND.DAT could not be saved and the exit message names it

// The four items: letter, row of the letter and text, and the press rows (mouse units).
struct MenuItem {
    const char* letter;
    int16_t row;
    int16_t topY;
    int16_t bottomY;
};
constexpr std::array<MenuItem, 4> kItems = {{
    {"A", 9, 56, 72},
    {"B", 12, 80, 96},
    {"C", 15, 104, 120},
    {"D", 18, 128, 144},
}};
constexpr int16_t kItemLeftX = 200;
constexpr int16_t kItemRightX = 232;

// Item B's text follows the setting; a setting that is neither on nor off shows none.
std::string ItemText(const std::string& letter) {
    if (letter == "A") return "PLAY MORVANTA";
    if (letter == "C") return "DELETE TOP TEN SCORES";
    if (letter == "D") return "EXIT THIS PROGRAM";
    if (Game().soundOff == kSoundOn) return "TOGGLE SOUND TO OFF";
    if (Game().soundOff == kSoundOffValue) return "TOGGLE SOUND TO ON ";
    return "";
}

void DrawOptionsMenu() {
    SelectTextScreen();
    SetScreenSize(80, 25);
    SetColors(7, 0);
    ClearScreen();
    for (int16_t row = 1; row <= 25; ++row)
        WriteScreenText({row, 1, 4, 0, std::string(80, '\xB0')}, false);
    DrawBox(5, 23, 37, 18, 0, 7, 0, 0, 2, 0, 0);
    DrawBox(4, 27, 29, 4, 0, 7, 0, 0, 2, 0, 0);
    WriteScreenText({5, 30, 4, 7, kTitle});
    for (const MenuItem& item : kItems) {
        DrawBox(static_cast<int16_t>(item.row - 1), 28, 3, 4, 4, 7, 0, 0, 1, 0, 0);
        WriteScreenText({item.row, 29, 0, 7, item.letter});
        WriteScreenText({item.row, kTextColumn, 0, 7, ItemText(item.letter)});
    }
}

// Puts the pointer beside the item letters, columns 26..29 and rows 9..18.
void PrepareMenuMouse() {
    int16_t status = 0;
    MouseReset(status);
    if (status == 0) return;
    MouseSetPosition(200, 64);
    MouseSetLimits(200, 64, 224, 136);
    MouseShow();
}

// The item letter of a press, "" for a press beside the items.
std::string ItemAt(int16_t x, int16_t y) {
    if (x < kItemLeftX || x > kItemRightX) return "";
    for (const MenuItem& item : kItems) {
        if (y >= item.topY && y <= item.bottomY) return item.letter;
    }
    return "";
}

// Switches the sound and keeps it in SOUND.DAT. When the file cannot be written the switch
// still holds for this run, and the refusal sound (played whatever the setting, as for a
// deletion that could not be done) tells that it was not kept for the next one.
void SwitchSound() {
    GameState& game = Game();
    game.soundToggleCount = static_cast<int16_t>((game.soundToggleCount + 1) % kSwitchCounts);
    game.soundOff = game.soundToggleCount % 2 == 0 ? kSoundOn : kSoundOffValue;
    WriteScreenText({kItems[1].row, kTextColumn, 4, 7,
                     game.soundOff == kSoundOn ? kSoundTurnedOn : kSoundTurnedOff});
    if (SaveSoundSetting(game.soundOff, game.soundToggleCount)) {
        unsaved = UnsavedSetting{};
    } else {
        unsaved = UnsavedSetting{true, game.soundOff, game.soundToggleCount};
        ErrorBeep();
    }
    MouseHide();
    PrepareMenuMouse();
}

// Empties the top ten the first time in a visit; true the second time, which starts the game.
// When the table cannot be saved nothing claims it was deleted.
bool DeleteScores(int16_t& scoresDeleted) {
    if (scoresDeleted == 2) {
        MouseHide();
        return true;
    }
    if (WriteTopTen(TopTenTable{})) {
        WriteScreenText({kItems[2].row, kTextColumn, 4, 7, kScoresDeleted});
        scoresDeleted = 2;
    } else {
        ErrorBeep();
    }
    MouseHide();
    PrepareMenuMouse();
    return false;
}

}  // namespace

// A missing or short file means sound on, never switched. A count the menu cannot have
// written is taken from the setting instead, so that the next switch changes the sound.
void ReadSoundSetting() {
    if (unsaved.held) {
        Game().soundOff = unsaved.soundOff;
        Game().soundToggleCount = unsaved.count;
        return;
    }
    int16_t soundOff = kSoundOn;
    int16_t count = 0;
    bool complete = OpenDataFile(kSoundFile, FileMode::Read);
    if (complete) {
        complete = ReadItem(soundOff) && ReadItem(count);
        CloseDataFile();
    }
    if (!complete) soundOff = count = 0;
    if (count < 0 || count >= kSwitchCounts) count = soundOff == kSoundOffValue ? 1 : 0;
    Game().soundOff = soundOff;
    Game().soundToggleCount = count;
}

// A new run: the menu reads the setting from SOUND.DAT again (tests run many in one process).
void ForgetUnsavedSoundSetting() {
    unsaved = UnsavedSetting{};
}

// Replaces SOUND.DAT with the one line "soundOff,toggleCount".
bool SaveSoundSetting(int16_t soundOff, int16_t toggleCount) {
    bool saved = OpenDataFile(kSoundFile, FileMode::Write);
    if (saved) {
        WriteRecord({DataItem::Number(soundOff), DataItem::Number(toggleCount)});
        saved = CloseDataFile();
    }
    if (!saved && !noteMade) {
        NoteForExit("morvanta: could not save " + kSoundFile + ": " + DataFileError());
        noteMade = true;
    }
    return saved;
}

// Lets the next failure to save SOUND.DAT be noted again.
void ForgetSoundSettingNote() {
    noteMade = false;
}

// The hub between games: play, switch the sound, empty the top ten or leave the program.
// Returns when the game is to start.
void ShowOptionsMenu() {
    int16_t scoresDeleted = 1;
    ReadSoundSetting();
    DrawOptionsMenu();
    PrepareMenuMouse();
    for (;;) {
        std::string choice = UpperCase(PollKey());
        int16_t count = 0, x = 0, y = 0;
        MouseGetPress(count, x, y);
        if (choice.empty()) {
            if (x == 0 && y == 0) continue;
            choice = ItemAt(x, y);
            if (choice.empty()) {
                DrawOptionsMenu();
                PrepareMenuMouse();
                continue;
            }
        }
        if (choice == "A") {
            MouseHide();
            return;
        }
        if (choice == "B") {
            SwitchSound();
        } else if (choice == "C") {
            if (DeleteScores(scoresDeleted)) return;
        } else if (choice == "D") {
            MouseHide();
            QuitProgram();
        } else {
            // The refusal sounds here even with the sound switched off.
            ErrorBeep();
        }
    }
}
