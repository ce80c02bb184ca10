// The turns and the end of a game: column entry by key and by mouse, the turn box, the tie
// panel and the end-of-game menu, all in the side panel and the letter row of the board screen.
#include "src/game.h"

#include "console/console.h"
#include "src/draw.h"
#include "src/moussubs.h"
#include "src/record.h"
#include "src/screen_text.h"

namespace {

// Any key at all goes on; it is used up.
void WaitForAnyKey() {
    while (PollKey().empty()) {
    }
}

// The refusal sound, which the turns and the end menu give only with the sound on.
void RefusalSound() {
    if (Game().soundOff == 0) ErrorBeep();
}

// The column (0 = A .. 10 = K) a whole entry names, or -1.
int ColumnOf(const std::string& entry) {
    if (entry.size() != 1 || entry[0] < 'A' || entry[0] >= 'A' + kBoardColumns) return -1;
    return entry[0] - 'A';
}

// Counts the new piece in the column when it has room.
bool TakeColumn(int column) {
    int16_t& height = Game().columnHeight[column];
    if (height >= kBoardRows) return false;
    ++height;
    return true;
}

// ---- Column entry from the keyboard ----

const ScreenText kKeyboardPrompt[] = {
    {38, 6, 0, 4, "IT'S YOUR TURN TO"},
    {40, 6, 0, 4, "ENTER A SELECTION"},
};
constexpr int16_t kFieldRow = 42;
constexpr int16_t kFieldColumn = 14;
constexpr int16_t kFieldWidth = 5;  // the cells a refusal blanks, so nothing typed stays behind

// Five blanks where the column is typed.
void ClearColumnField() {
    WriteScreenText({kFieldRow, kFieldColumn, 15, 4, std::string(kFieldWidth, ' ')});
}

// ---- Column entry with the mouse ----

const ScreenText kMousePrompt[] = {
    {38, 4, 15, 4,
     "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4"},
    {40, 6, 0, 4, "IT'S YOUR TURN TO"},
    {42, 6, 0, 4, "CLICK ON A COLUMN"},
};
// The letter row (row 7) in driver units; column c is chosen from x 256 + 32c to 272 + 32c.
constexpr int16_t kLetterRowY = 48;
constexpr int16_t kFirstColumnX = 256;
constexpr int16_t kColumnStepX = 32;
constexpr int16_t kColumnRangeX = 16;

// Pointer at row 7 column 32, just left of A, moving along row 7 from column 32 to 75.
void PrepareColumnMouse() {
    int16_t status = 0;
    MouseReset(status);
    MouseSetPosition(248, kLetterRowY);
    MouseSetLimits(248, kLetterRowY, 592, kLetterRowY);
    MouseShow();
}

// The column a press at x on the letter row chooses, or -1 between the letters.
int ColumnAtX(int16_t x) {
    const int offset = x - kFirstColumnX;
    if (offset < 0) return -1;
    const int column = offset / kColumnStepX;
    if (column >= kBoardColumns || offset % kColumnStepX > kColumnRangeX) return -1;
    return column;
}

// ---- Turn box ----

constexpr int16_t kTurnNameRow = 36;

// ---- Tie ----

const ScreenText kTiePanel[] = {
    {35, 6, 20, 7, " *  S O R R Y  * "},
    // The same letters in steady black over the blinking line: only the stars blink.
    {35, 9, 0, 7, " S O R R Y "},
    {38, 6, 4, 7, "    NO WINNER    "},
    {40, 6, 4, 7, "   A TIED GAME   "},
    {43, 6, 0, 7, " (HIT SPACE BAR) "},
};

struct Tone {
    double frequency;
    double ticks;
};
constexpr Tone kTieTones[] = {{400, 1.5}, {525, 1.5}, {600, 1.5}, {400, 1.5}, {540, 3}};

// ---- End-of-game menu ----

struct MenuChoice {
    int16_t row;
    const char* text;
    const char* key;
    int16_t mouseY;
};
constexpr MenuChoice kEndMenu[] = {
    {36, "   [ M ]  MENU   ", "M", 280},
    {39, "   [ P ]  PLAY   ", "P", 304},
    {42, "   [ Q ]  QUIT   ", "Q", 328},
};
constexpr int16_t kMenuColumn = 6;
constexpr int16_t kMenuFromX = 48, kMenuToX = 96;  // columns 7..13

// The red panel with the grey box of MENU, PLAY and QUIT, their brackets in red.
void DrawEndMenu() {
    ClearSidePanel();
    for (int16_t row = 33; row <= 45; ++row) WriteScreenText({row, 3, 7, 4, Repeat(0, 23)});
    DrawBox(34, 5, 19, 12, 0, 7, 0, 0, 1, 0, 0);
    for (const MenuChoice& choice : kEndMenu) {
        WriteScreenText({choice.row, kMenuColumn, 0, 7, choice.text});
        WriteScreenText({choice.row, kMenuColumn + 3, 4, 7, "["}, false);
        WriteScreenText({choice.row, kMenuColumn + 7, 4, 7, "]"}, false);
    }
}

// The letter the menu was answered with: M, P or Q by key (either case) or by a press.
std::string ReadEndChoice() {
    for (;;) {
        const std::string key = UpperCase(PollKey());
        int16_t count = 0, x = 0, y = 0;
        MouseGetPress(count, x, y);
        for (const MenuChoice& choice : kEndMenu) {
            if (!key.empty() && key == choice.key) return key;
            if (key.empty() && y == choice.mouseY && x >= kMenuFromX && x <= kMenuToX) {
                return choice.key;
            }
        }
        if (!key.empty()) RefusalSound();
    }
}

}  // namespace

// Asks for a column by key (letter and Enter) until one with room is typed; Q ends the program.
void ReadColumnFromKeyboard(std::string& columnChoice) {
    if (Game().firstTurn == "YES") {
        for (const ScreenText& line : kKeyboardPrompt) WriteScreenText(line);
    }
    ClearColumnField();
    for (;;) {
        MoveCursor(kFieldRow, kFieldColumn);
        SetColors(15, 4);
        ReadLine(columnChoice, kFieldWidth);
        columnChoice = UpperCase(columnChoice);
        const int column = ColumnOf(columnChoice);
        if (column >= 0 && TakeColumn(column)) return;
        if (columnChoice == "Q") QuitProgram();
        RefusalSound();
        ClearColumnField();
    }
}

// Asks for a column by a click on its letter above the board or by its letter key; Q ends the
// program.
void ReadColumnWithMouse(std::string& columnChoice) {
    PrepareColumnMouse();
    if (Game().firstTurn == "YES") {
        for (const ScreenText& line : kMousePrompt) WriteScreenText(line);
    }
    for (;;) {
        columnChoice = UpperCase(PollKey());
        int16_t count = 0, x = 0, y = 0;
        MouseGetPress(count, x, y);
        if (!columnChoice.empty()) {
            const int column = ColumnOf(columnChoice);
            if (column >= 0 && TakeColumn(column)) break;
            if (columnChoice == "Q") QuitProgram();
            RefusalSound();
            continue;
        }
        if ((x == 0 && y == 0) || y != kLetterRowY) continue;
        const int column = ColumnAtX(x);
        if (column < 0) continue;
        if (TakeColumn(column)) {
            columnChoice = std::string(1, static_cast<char>('A' + column));
            break;
        }
        MouseHide();
        PrepareColumnMouse();
        RefusalSound();
    }
    MouseHide();
}

// The prompt a person's turn would show on the first turn, and the column field emptied.
void ShowComputerPrompt() {
    const bool mouse = Game().useMouse == "Y";
    if (Game().firstTurn == "YES") {
        if (mouse) {
            for (const ScreenText& line : kMousePrompt) WriteScreenText(line);
        } else {
            for (const ScreenText& line : kKeyboardPrompt) WriteScreenText(line);
        }
    }
    if (!mouse) ClearColumnField();
}

// The computer's column in the field where a person types it (mouse mode has no field), then
// counted; the engine never names a full column.
void EnterComputerColumn(std::string& columnChoice, int column) {
    columnChoice = std::string(1, static_cast<char>('A' + column));
    if (Game().useMouse != "Y") {
        WriteScreenText({kFieldRow, kFieldColumn, 15, 4, columnChoice});
    }
    TakeColumn(column);
}

// Writes the current player's name in the turn box, drawing the box on a game's first turn.
void ShowTurn() {
    const GameState& game = Game();
    if (game.firstTurn == "YES") {
        ClearSidePanel();
        DrawBox(34, 4, 21, 12, 15, 4, 0, 0, 1, 0, 0);
    }
    const std::string& name = game.playerName[game.currentPlayer == 1 ? 1 : 2];
    const int16_t column = CentredColumn(17, static_cast<int>(name.size()), 6);
    ClearTurnLine();
    WriteScreenText({kTurnNameRow, column, 15, 4, name});
}

// Announces a full board without a winner, waits for a key, then asks how to go on.
void DeclareTie() {
    ClearSidePanel();
    for (const ScreenText& line : kTiePanel) WriteScreenText(line);
    if (Game().soundOff == 0) {
        for (const Tone& tone : kTieTones) PlayTone(tone.frequency, tone.ticks);
    }
    WaitForAnyKey();
    AskEndOfGame();
}

// The end-of-game menu: MENU, PLAY or QUIT, by key or click, into endChoice.
void AskEndOfGame() {
    DrawEndMenu();
    int16_t status = 0;
    MouseReset(status);
    if (status != 0) {
        MouseSetPosition(48, 280);
        MouseSetLimits(48, 280, 96, 328);
        MouseShow();
    }
    const std::string choice = ReadEndChoice();
    MouseHide();
    Game().endChoice = choice;
}
