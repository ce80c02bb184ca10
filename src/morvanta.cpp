// The program flow: title, options, games and their turns; the drop of a piece.
#include "src/morvanta.h"

#include "console/console.h"
#include "src/computer.h"
#include "src/draw.h"
#include "src/game.h"
#include "src/moussubs.h"
#include "src/screen_text.h"
#include "src/winner.h"

namespace {

// ---- The mouse question ----

const ScreenText kMouseChosen = {49, 47, 4, 0, "MOUSE ACTIVATED"};
const ScreenText kKeyboardChosen = {49, 44, 4, 0, "KEYBOARD IS ACTIVATED"};

// The answer line "  Y = YES      N = NO  " on row 44, in driver units.
constexpr int16_t kAnswerY = 344;
constexpr int16_t kYesFromX = 16, kYesToX = 80;  // columns 3..11
constexpr int16_t kNoFromX = 136, kNoToX = 176;  // columns 18..23

// Reads Y or N (a key or a press on an answer) into useMouse.
void ReadMouseAnswer() {
    GameState& game = Game();
    for (;;) {
        game.useMouse = UpperCase(PollKey());
        int16_t count = 0, x = 0, y = 0;
        MouseGetPress(count, x, y);
        if (game.useMouse == "Y" || game.useMouse == "N") return;
        if (!game.useMouse.empty()) {
            if (game.soundOff == 0) ErrorBeep();
            continue;
        }
        if (x == 0 && y == 0) continue;
        if (y == kAnswerY && x >= kYesFromX && x <= kYesToX) {
            game.useMouse = "Y";
            return;
        }
        if (y == kAnswerY && x >= kNoFromX && x <= kNoToX) {
            game.useMouse = "N";
            return;
        }
        // A press beside the answers is forgotten and the pointer put back.
        MouseHide();
        SetUpMouse();
    }
}

// Offers the mouse and shows the answer on the bottom line.
void AskMouseQuestion() {
    OfferMouse();
    SetUpMouse();
    ReadMouseAnswer();
    MouseHide();
    WriteScreenText(Game().useMouse == "Y" ? kMouseChosen : kKeyboardChosen, false);
    ClearSidePanel();
}

// ---- The names ----

struct NameField {
    ScreenText title;
    ScreenText label;
    int16_t inputRow;
};

const NameField kNameFields[] = {
    {{34, 3, 0, 7, "   1ST PLAYER'S NAME   "}, {37, 3, 0, 7, "       1S:"}, 37},
    {{41, 3, 0, 7, "   2ND PLAYER'S NAME   "}, {44, 3, 0, 7, "       1S:"}, 44},
};
constexpr int16_t kNameColumn = 14;
// Columns 14..25: every name then fits the turn box, the banner and the top ten whole.
constexpr int16_t kNameWidth = 12;
constexpr char kDoubleQuote = '"';

// TOPSCORE.DAT keeps names between double quotes with no escape, so a name holding one could
// not be read back.
bool AcceptableName(const std::string& name) {
    return !name.empty() && name.find(kDoubleQuote) == std::string::npos;
}

// Reads one player's name at the row, asking again at the same place until it is acceptable.
void ReadName(int16_t row, std::string& name) {
    for (bool again = false;; again = true) {
        SetCapsLockOn();
        SetColors(4, 7);
        if (again) {
            MoveCursor(row, kNameColumn);
            WriteText(std::string(kNameWidth, ' '));
        }
        MoveCursor(row, kNameColumn);
        ReadLine(name, kNameWidth);
        if (AcceptableName(name)) break;
        if (!name.empty() && Game().soundOff == 0) ErrorBeep();
    }
    name = UpperCase(name);
}

constexpr int kNameKeyMilliseconds = 160;
constexpr int kNameEnterMilliseconds = 400;

// The computer's name typed into the field at a person's pace, in the colours of the echo.
void TypeComputerName(int16_t row, std::string& name) {
    SetCapsLockOn();
    SetColors(4, 7);
    MoveCursor(row, kNameColumn);
    name = kComputerName;
    for (char letter : name) {
        WaitMilliseconds(kNameKeyMilliseconds);
        WriteText(std::string(1, letter));
    }
    WaitMilliseconds(kNameEnterMilliseconds);
}

// Both players' names, asked in the message box: the first name entered moves first.
void EnterNames() {
    WriteScreenText({39, 3, 0, 7, std::string(23, '\xCD')});
    for (int16_t player = 1; player <= 2; ++player) {
        const NameField& field = kNameFields[player - 1];
        WriteScreenText(field.title);
        WriteScreenText(field.label);
        if (ComputerPlays(player)) {
            TypeComputerName(field.inputRow, Game().playerName[player]);
        } else {
            ReadName(field.inputRow, Game().playerName[player]);
        }
    }
}

// ---- The turns ----

constexpr char kEsc = '\x1b';

// Plays the turns of one game until the end-of-game menu has been answered.
void PlayTurns() {
    GameState& game = Game();
    for (;;) {
        ShowTurn();
        if (ComputerPlays(game.currentPlayer)) {
            PlayComputerTurn(game.columnChoice);
        } else if (game.useMouse == "Y") {
            ReadColumnWithMouse(game.columnChoice);
        } else {
            ReadColumnFromKeyboard(game.columnChoice);
        }
        PlacePiece(game.columnChoice, game.currentPlayer == 1 ? 1 : 2);
        CheckForWin();
        ++game.moveCount;
        if (game.winMark.empty() && game.moveCount == kBoardCells) DeclareTie();
        if (!game.endChoice.empty()) return;
        game.firstTurn = "";
        game.currentPlayer = game.currentPlayer == 1 ? 2 : 1;
        // One look at the keyboard: Esc ends the program, any other key is dropped.
        if (PollKey() == std::string(1, kEsc)) EndProgram(0);
    }
}

// ---- The drop ----

constexpr int16_t kTopScreenRow = 11;  // board row 9
constexpr int16_t kFallStepMilliseconds = 40;
constexpr char kFullBlock = '\xDB';
constexpr char kMediumShade = '\xB1';  // its ASCII look-alike differs from the full block's too
constexpr int16_t kPlayerOneColour = 10;
constexpr int16_t kPlayerTwoColour = 14;

bool pieceShapes = false;

// One cell of the board: `code` on black (a full block in colour 0 shows an empty cell).
void DrawBlock(int16_t row, int16_t column, int16_t colour, char code = kFullBlock) {
    WriteScreenText({row, column, colour, 0, std::string(1, code)});
}

}  // namespace

// The whole program: the title once, then the options menu and games until the program ends.
void RunGame() {
    ShowTitle();
    for (;;) {
        ShowOptionsMenu();
        for (;;) {
            PlayGame();
            const std::string choice = Game().endChoice;
            if (choice == "Q") QuitProgram();
            ResetGame();
            if (choice == "M") break;
        }
    }
}

// A new run, as a new start of the program: the record, the sound setting and the notes.
void ResetRun() {
    Game() = GameState{};
    ForgetUnsavedSoundSetting();
    ForgetSoundSettingNote();
    ForgetTopTenNote();
}

// One game: board screen, mouse question, names, turns, and the top ten after a win.
void PlayGame() {
    GameState& game = Game();
    DrawBoard();
    DrawSidePanel();
    MouseReset(game.mousePresent);
    if (game.mousePresent != 0) AskMouseQuestion();
    ForgetComputerGame();
    EnterNames();
    game.currentPlayer = 1;
    game.firstTurn = "YES";
    PlayTurns();
    const bool tie = game.moveCount == kBoardCells && game.winMark.empty();
    // The top ten is of people: after the computer's win the table shows with nothing entered.
    if (!tie) ShowTopTen(ComputerPlays(game.currentPlayer) ? 0 : game.moveCount);
}

// Fills the lowest free cell of the column (its height already counts the piece) and shows it.
void PlacePiece(const std::string& column, int16_t player) {
    GameState& game = Game();
    if (column.size() != 1 || column[0] < 'A' || column[0] >= 'A' + kBoardColumns) return;
    const int c = column[0] - 'A';
    const int height = game.columnHeight[c];
    if (height < 1 || height > kBoardRows) return;
    game.cells[c * kBoardRows + height - 1] = player;
    game.lastCell = column + std::to_string(height);
    DropPiece();
}

void SetPieceShapes(bool on) {
    pieceShapes = on;
}

bool PieceShapes() {
    return pieceShapes;
}

char PieceCode(int16_t player) {
    return pieceShapes && player == 2 ? kMediumShade : kFullBlock;
}

// Shows the piece of lastCell falling from the top of its column into its cell, then clicks.
void DropPiece() {
    const GameState& game = Game();
    const int16_t screenColumn = 34 + 4 * (game.lastCell.front() - 'A');
    const int row = game.lastCell.back() - '0';
    const int16_t player = game.currentPlayer == 1 ? 1 : 2;
    const int16_t colour = player == 1 ? kPlayerOneColour : kPlayerTwoColour;
    const char code = PieceCode(player);
    int16_t screenRow = kTopScreenRow;
    for (int step = 0; step < kBoardRows - row; ++step) {
        DrawBlock(screenRow, screenColumn, colour, code);
        WaitMilliseconds(kFallStepMilliseconds);
        DrawBlock(screenRow, screenColumn, 0);  // black on black: an empty cell again
        screenRow += 4;
    }
    DrawBlock(screenRow, screenColumn, colour, code);
    if (game.soundOff == 0) PlayTone(12000, 2);
}
