// The computer picture and the space-bar prompt (shared with the title pages), and the closing
// screen.
//
// Coordinates: (row, column), both from 1. Mouse positions are the driver's units, eight per
// cell: x = 8 * (column - 1), y = 8 * (row - 1).
#include <vector>

#include "console/console.h"
#include "src/draw.h"
#include "src/moussubs.h"
#include "src/record.h"
#include "src/screen_text.h"

namespace {

// The monitor: its case, its shaded screen.
const std::vector<ScreenText>& MonitorTexts() {
    static const std::vector<ScreenText> texts = [] {
        std::vector<ScreenText> t = {{2, 26, 7, 1, Repeat(219, 31)}};
        for (int16_t row = 3; row <= 11; ++row) {
            t.push_back({row, 26, 7, 1, Repeat(219, 2)});
            t.push_back({row, 55, 7, 1, Repeat(219, 2)});
        }
        t.push_back({12, 26, 7, 1, Repeat(219, 31)});
        t.push_back({12, 48, 0, 7, "\xFE \xFE \xFE"});
        t.push_back({13, 37, 7, 1, Repeat(219, 9)});
        t.push_back({14, 32, 7, 1, Repeat(219, 19)});
        for (int16_t row = 3; row <= 11; ++row) t.push_back({row, 28, 7, 0, Repeat(176, 27)});
        return t;
    }();
    return texts;
}

// The system unit's badge and grille.
const std::vector<ScreenText>& SystemUnitTexts() {
    static const std::vector<ScreenText> texts = {
        {17, 18, 4, 0, Repeat(219, 4)},
        {17, 19, 0, 4, "PC"},
        {21, 18, 0, 7, Repeat(240, 34)},
    };
    return texts;
}

// The drive bay's two slots and its blinking green light.
const std::vector<ScreenText>& DriveTexts() {
    static const std::vector<ScreenText> texts = {
        {18, 55, 4, 0, Repeat(205, 4) + Repeat(237, 1) + Repeat(205, 4)},
        {20, 55, 4, 0, Repeat(205, 4) + Repeat(237, 1) + Repeat(205, 4)},
        {18, 54, 18, 0, Repeat(254, 1)},
    };
    return texts;
}

const std::array<std::string, 5> kTheEndMessage = {std::string(19, ' '), std::string(19, ' '),
                                                   "   T H E   E N D   ", std::string(19, ' '),
                                                   std::string(19, ' ')};

constexpr int16_t kPromptColumn = 36;
constexpr int16_t kPressFirstX = 280;  // column 36, the "("
constexpr int16_t kPressLastX = 376;   // column 48, where the pointer stops

// The space-bar prompt up to its answer: the label, the tone, the pointer, the wait for any
// key or a press on the label. The pointer is still shown on return.
void AwaitSpaceBar(int16_t row, bool tone) {
    WriteScreenText({row, kPromptColumn, 7, 0, "(SPACE BAR)"}, false);
    WriteScreenText({row, kPromptColumn, 4, 0, "("}, false);
    WriteScreenText({row, kPromptColumn + 10, 4, 0, ")"}, false);
    if (tone && Game().soundOff == 0) PlayTone(850, 1);
    HideCursor();

    const int16_t y = static_cast<int16_t>(8 * (row - 1));
    int16_t status = 0;
    MouseReset(status);
    if (status != 0) {
        MouseSetPosition(kPressLastX, y);
        MouseSetLimits(288, y, kPressLastX, y);
        MouseShow();
    }
    for (;;) {
        if (!PollKey().empty()) return;
        int16_t count = 0, pressX = 0, pressY = 0;
        MouseGetPress(count, pressX, pressY);
        if (pressX == 0 && pressY == 0) continue;
        if (pressY == y && pressX >= kPressFirstX && pressX <= kPressLastX) return;
    }
}

}  // namespace

// Draws the computer picture with the five 19-character message lines on its monitor.
void DrawComputerPicture(const std::array<std::string, 5>& message) {
    for (const ScreenText& text : MonitorTexts()) WriteScreenText(text);
    DrawBox(4, 30, 23, 8, 0, 0, 0, 0, 2, 0, 0);
    for (int16_t i = 0; i < 5; ++i)
        WriteScreenText({static_cast<int16_t>(5 + i), 32, 15, 4, message[static_cast<size_t>(i)]});
    DrawBox(16, 16, 52, 8, 4, 7, 0, 0, 1, 0, 0);
    for (const ScreenText& text : SystemUnitTexts()) WriteScreenText(text);
    DrawBox(17, 53, 13, 6, 15, 0, 0, 0, 1, 0, 0);
    for (const ScreenText& text : DriveTexts()) WriteScreenText(text);
}

// Shows "(SPACE BAR)" on the row and waits for any key or a press on the label.
void SpaceBarPrompt(int16_t row, bool tone) {
    AwaitSpaceBar(row, tone);
    MouseHide();
}

// The closing screen: the picture with THE END, the prompt, sound on again for the next run,
// an empty blue screen, and the end of the program.
void QuitProgram() {
    SelectTextScreen();
    SetScreenSize(80, 25);
    SetColors(7, 0);
    ClearScreen();
    DrawComputerPicture(kTheEndMessage);
    AwaitSpaceBar(24, false);
    SaveSoundSetting(0, 0);
    MouseHide();
    SetColors(7, 1);
    ClearScreen();
    EndProgram(0);
}
