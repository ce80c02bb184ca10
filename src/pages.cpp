// The first screens of a run: the title with its two stages, the shareware page and the
// information page.
//
// Coordinates: (row, column), both from 1.
#include <array>
#include <string>

#include "console/console.h"
#include "src/draw.h"
#include "src/moussubs.h"
#include "src/record.h"
#include "src/screen_text.h"

namespace {

const std::string kBlankMessage(19, ' ');
const std::array<std::string, 5> kMakerMessage = {
    kBlankMessage, "  R O R A Z U V I  ", kBlankMessage, "  P R E S E N T S  ", kBlankMessage,
};

// The title's second stage, over the monitor's message area.
const std::array<ScreenText, 5> kTitleLines = {{
    {5, 32, 0, 7, kBlankMessage},
    {6, 32, 0, 7, "  M O R V A N T A  "},
    {7, 32, 0, 7, kBlankMessage},
    {8, 32, 4, 7, "    VERSION 1.0    "},
    {9, 32, 4, 7, kBlankMessage},
}};
const std::string kChoices = "(S = START NOW)        (I = INFORMATION)";
constexpr std::array<int16_t, 4> kChoiceParenColumns = {22, 36, 45, 61};

// The choices on row 24, in mouse units.
constexpr int16_t kChoiceY = 184;
constexpr int16_t kStartLeftX = 168, kStartRightX = 280;
constexpr int16_t kInformationLeftX = 352, kInformationRightX = 496;

// A page: its title on row 6 and eleven body lines on rows 8..18, each 64 characters.
struct Page {
    std::string title;
    std::array<std::string, 11> body;
};
const std::string kBlankPageLine(64, ' ');

const Page kSharewarePage = {
    "          P R O F E S S I O N A L    S H A R E W A R E          ",
    {
        "  P L E A S E   G I V E   A L L   O F   Y O U R   F R I E N D S ",
        kBlankPageLine,
        "               A   C O P Y   O F   M O R V A N T A              ",
        kBlankPageLine,
        kBlankPageLine,
        kBlankPageLine,
        kBlankPageLine,
        kBlankPageLine,
        "                        T H A N K   Y O U                       ",
        kBlankPageLine,
        "        F O R   Y O U R   A N T I C I P A T E D   H E L P       ",
    },
};

const Page kInformationPage = {
    "            M O R V A N T A    I N F O R M A T I O N            ",
    {
        " This game was designed to give countless hours of enjoyment to ",
        " the players.  Morvanta can be played with a Mouse, if one is   ",
        " installed in your system; or from the Keyboard, if you prefer. ",
        " The object of the game is very simple...... to win, just get 4 ",
        " Squares lined up in the same row. A row can be from the Top to ",
        " the Bottom, or from Left to Right, or Diagonally.  Morvanta    ",
        " is a very challenging game for two players.  There are a total ",
        " of 738 different ways to win this game.  If all of the Squares ",
        " have been selected and neither player has won the game, a Tied ",
        " Game will be declared.  Please review The Electronic Documenta-",
        " tion as soon as possible.  Enjoy                               ",
    },
};

void DrawTitleStage() {
    for (int16_t row = 4; row <= 10; ++row)
        WriteScreenText({row, 30, 7, 7, std::string(23, '\xDB')});
    for (const ScreenText& line : kTitleLines) WriteScreenText(line);
    WriteScreenText({24, 22, 7, 0, kChoices}, false);
    for (std::size_t k = 0; k < kChoiceParenColumns.size(); ++k) {
        WriteScreenText({24, kChoiceParenColumns[k], 4, 0, k % 2 == 0 ? "(" : ")"}, false);
    }
}

// Keeps the pointer on row 24, from the start choice to the end of the information choice.
void PrepareTitleMouse() {
    int16_t status = 0;
    MouseReset(status);
    if (status == 0) return;
    MouseSetPosition(496, kChoiceY);
    MouseSetLimits(176, kChoiceY, 496, kChoiceY);
    MouseShow();
}

// "S" or "I" for a press on a choice, "" for any other press.
std::string TitleChoiceAt(int16_t x, int16_t y) {
    if (y != kChoiceY) return "";
    if (x >= kStartLeftX && x <= kStartRightX) return "S";
    if (x >= kInformationLeftX && x <= kInformationRightX) return "I";
    return "";
}

void ShowPage(const Page& page) {
    SetColors(0, 0);
    ClearScreen();
    DrawBox(4, 6, 70, 18, 0, 7, 0, 0, 2, 0, 0);
    WriteScreenText({6, 9, 4, 7, page.title});
    for (std::size_t k = 0; k < page.body.size(); ++k) {
        WriteScreenText({static_cast<int16_t>(8 + k), 9, 0, 7, page.body[k]});
    }
    SpaceBarPrompt(23, true);
}

}  // namespace

// The title: the maker's picture until the space bar, then the game's name and the choice
// between starting now (S) and reading the information (I).
void ShowTitle() {
    SelectTextScreen();
    SetColors(7, 0);
    SetScreenSize(80, 25);
    ClearScreen();
    DrawComputerPicture(kMakerMessage);
    SpaceBarPrompt(24, false);

    DrawTitleStage();
    if (Game().soundOff == 0) PlayTone(850, 1);
    HideCursor();
    PrepareTitleMouse();
    for (;;) {
        std::string choice = UpperCase(PollKey());
        int16_t count = 0, x = 0, y = 0;
        MouseGetPress(count, x, y);
        if (choice.empty()) {
            choice = TitleChoiceAt(x, y);
            if (choice.empty()) continue;
        }
        if (choice == "S" || choice == "I") {
            MouseHide();
            ShowSharewarePage();
            if (choice == "I") ShowInformationPage();
            return;
        }
        // The refusal sounds here whatever the sound setting.
        ErrorBeep();
    }
}

// The page asking the players to pass copies of the game on.
void ShowSharewarePage() {
    ShowPage(kSharewarePage);
}

// The page on the game and its rules.
void ShowInformationPage() {
    ShowPage(kInformationPage);
}
