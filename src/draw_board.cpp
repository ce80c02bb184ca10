// The 50-row board screen: the board with its column letters on the right, the side panel with
// the game's name and rule on the left, and the mouse offer in the side panel's message box.
//
// Coordinates: (row, column), both from 1. Board columns c = 0 (A) .. 10 (K), board rows
// r = 1 (bottom) .. 9 (top); the cell (c, r) has its centre at (47 - 4r, 34 + 4c).
#include <vector>

#include "console/console.h"
#include "src/draw.h"
#include "src/record.h"
#include "src/screen_text.h"

namespace {

const std::vector<ScreenText>& BoardTexts() {
    static const std::vector<ScreenText> texts = {
        {2, 44, 4, 0, "SELECTION COORDIDATES"},
        {7, 31, 7, 0, "   A   B   C   D   E   F   G   H   I   J   K   "},
    };
    return texts;
}

// The pieces of one line of the grid: the left end, the crossings, the right end.
struct GridLine {
    int left, middle, right;
};

constexpr GridLine kTopLine{201, 203, 187};
constexpr GridLine kSeparatorLine{204, 206, 185};
constexpr GridLine kBottomLine{200, 202, 188};

constexpr int16_t kGridLeft = 32;
constexpr int16_t kGridTop = 9;

// One double line of the grid across row `row`, a piece every fourth column.
void DrawGridLine(int16_t row, const GridLine& pieces) {
    for (int c = 0; c < kBoardColumns; ++c) {
        const int piece = c == 0 ? pieces.left : pieces.middle;
        std::string text = Repeat(piece, 1) + Repeat(205, 3);
        if (c == kBoardColumns - 1) text += Repeat(pieces.right, 1);
        MoveCursor(row, static_cast<int16_t>(kGridLeft + 4 * c));
        WriteLine(text);
    }
}

// The shaded cells, the double grid over them, and the black hole in every cell.
void DrawGrid() {
    for (int16_t row = 10; row <= 44; ++row) {
        WriteScreenText({row, kGridLeft, 8, 6, Repeat(176, 45)});
    }
    SetColors(7, 4);
    DrawGridLine(kGridTop, kTopLine);
    for (int r = kBoardRows; r >= 1; --r) {
        const int16_t firstRow = static_cast<int16_t>(46 - 4 * r);
        for (int16_t row = firstRow; row < firstRow + 3; ++row) {
            for (int line = 0; line <= kBoardColumns; ++line) {
                MoveCursor(row, static_cast<int16_t>(kGridLeft + 4 * line));
                WriteLine(Repeat(186, 1));
            }
        }
        // The separator under board row 1 is the bottom line's row; that line replaces it.
        DrawGridLine(static_cast<int16_t>(firstRow + 3), kSeparatorLine);
    }
    DrawGridLine(45, kBottomLine);
    for (int r = kBoardRows; r >= 1; --r) {
        for (int c = 0; c < kBoardColumns; ++c) {
            WriteScreenText({static_cast<int16_t>(47 - 4 * r), static_cast<int16_t>(34 + 4 * c), 0,
                             0, Repeat(219, 1)});
        }
    }
}

const std::vector<ScreenText>& SidePanelTexts() {
    static const std::vector<ScreenText> texts = {
        {9, 3, 15, 4, "    M O R V A N T A    "}, {16, 3, 0, 7, "    TO WIN THE GAME    "},
        {18, 3, 0, 7, "   MORVANTA IN A ROW   "}, {24, 3, 0, 7, "  FROM: LEFT TO RIGHT  "},
        {26, 3, 0, 7, "  FROM: TOP TO BOTTOM  "}, {28, 3, 0, 7, "    OR: DIAGONALLY     "},
    };
    return texts;
}

// The line across the side panel frame below one of its boxes.
void DrawDivider(int16_t row) {
    WriteScreenText({row, 1, 15, 0, Repeat(195, 1) + Repeat(196, 25) + Repeat(180, 1)});
}

// Fills rows `first`..`last`, columns 3..25, with 23 copies of `code` in the colours.
void FillPanelRows(int16_t first, int16_t last, int16_t foreground, int16_t background, int code) {
    for (int16_t row = first; row <= last; ++row) {
        WriteScreenText({row, 3, foreground, background, Repeat(code, 23)});
    }
}

const std::vector<ScreenText>& MouseOfferTexts() {
    static const std::vector<ScreenText> texts = {
        {34, 3, 16, 7, "  *  FOUND A MOUSE  *  "},
        {34, 8, 4, 7, "FOUND A MOUSE"},
        {37, 3, 0, 7, "   WOULD YOU LIKE TO   "},
        {39, 3, 0, 7, "  USE THE MOUSE WHILE  "},
        {41, 3, 0, 7, "   PLAYING MORVANTA?   "},
        {44, 3, 0, 7, "  Y = YES      N = NO  "},
        {44, 7, 4, 7, "="},
        {44, 20, 4, 7, "="},
    };
    return texts;
}

}  // namespace

// Switches to 50 rows and draws the right half of the board screen: an empty board.
void DrawBoard() {
    SelectTextScreen();
    SetColors(0, 0);
    SetScreenSize(80, 50);
    ClearScreen();
    WriteScreenText(BoardTexts()[0]);
    DrawBox(5, 30, 49, 44, 15, 0, 14, 6, 1, 0, 0);
    WriteScreenText(BoardTexts()[1]);
    DrawGrid();
}

// Draws the left half of the board screen: name, rule, directions and an empty message box.
void DrawSidePanel() {
    SetScreenSize(80, 50);
    DrawBox(5, 1, 27, 44, 15, 0, 0, 0, 1, 0, 0);
    DrawBox(6, 2, 25, 8, 7, 0, 0, 0, 2, 0, 0);
    FillPanelRows(7, 11, 15, 4, ' ');
    DrawDivider(13);
    DrawBox(14, 2, 25, 8, 7, 0, 0, 0, 2, 0, 0);
    FillPanelRows(15, 19, 0, 7, 0);
    DrawDivider(21);
    DrawBox(22, 2, 25, 10, 7, 0, 0, 0, 2, 0, 0);
    FillPanelRows(23, 29, 0, 7, 0);
    DrawDivider(31);
    DrawBox(32, 2, 25, 16, 7, 0, 0, 0, 2, 0, 0);
    FillPanelRows(33, 45, 0, 7, 0);
    FillPanelRows(33, 37, 0, 7, ' ');
    for (const ScreenText& text : SidePanelTexts()) WriteScreenText(text);
}

// Asks in the message box whether to play with the mouse, with a short tone.
void OfferMouse() {
    for (const ScreenText& text : MouseOfferTexts()) WriteScreenText(text);
    if (Game().soundOff == 0) PlayTone(850, 1);
}
