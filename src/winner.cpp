// The four-in-a-row check and the winner banner. Each cell has a fixed list of the lines of four
// through it, built once from the rule: horizontal and both diagonals through the cell at each of
// its four places, and the one vertical line running down from it (the cell just filled is always
// the top piece of its column, so no vertical line can reach above it).
#include "src/winner.h"

#include "console/console.h"
#include "src/draw.h"
#include "src/game.h"
#include "src/record.h"
#include "src/screen_text.h"

namespace {

using LineTable = std::array<std::vector<Line>, kBoardCells>;

bool OnBoard(int column, int row) {
    return column >= 0 && column < kBoardColumns && row >= 1 && row <= kBoardRows;
}

int CellIndex(int column, int row) {
    return column * kBoardRows + row - 1;
}

// Adds the line of four from (column, row) stepping by (dc, dr), when it lies on the board.
void AddLine(std::vector<Line>& list, int column, int row, int dc, int dr) {
    if (!OnBoard(column, row) || !OnBoard(column + 3 * dc, row + 3 * dr)) return;
    Line line{};
    for (int j = 0; j < 4; ++j) line[j] = CellIndex(column + j * dc, row + j * dr);
    list.push_back(line);
}

LineTable BuildLineTable() {
    LineTable table;
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 1; r <= kBoardRows; ++r) {
            std::vector<Line>& list = table[CellIndex(c, r)];
            for (int k = 0; k < 4; ++k) {
                AddLine(list, c - k, r, 1, 0);       // horizontal
                AddLine(list, c - k, r - k, 1, 1);   // rising diagonal
                AddLine(list, c - k, r + k, 1, -1);  // falling diagonal
            }
            AddLine(list, c, r, 0, -1);  // vertical, downward only
        }
    }
    return table;
}

// ---- The winner banner ----

const ScreenText kBanner[] = {
    {34, 4, 20, 7, "* * * * * * * * * * *"}, {36, 4, 20, 7, "*                   *"},
    {38, 4, 20, 7, "*                   *"}, {40, 4, 20, 7, "*                   *"},
    {42, 4, 20, 7, "*                   *"}, {44, 4, 20, 7, "* * * * * * * * * * *"},
    {36, 6, 0, 7, " M O R V A N T A "},      {38, 6, 0, 7, "   W I N N E R   "},
    {42, 6, 0, 7, " (HIT SPACE BAR) "},
};
constexpr int16_t kWinnerNameRow = 40;

// Three rising sweeps, 550 to 2000 Hz in steps of 10, each tone 300 / f ticks long.
void PlayFanfare() {
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (int frequency = 550; frequency <= 2000; frequency += 10) {
            PlayTone(frequency, 300.0 / frequency);
        }
    }
}

// Any key at all goes on; it is used up.
void WaitForAnyKey() {
    while (PollKey().empty()) {
    }
}

}  // namespace

// The lines of four through one cell (an index outside the board has none).
const std::vector<Line>& LinesThrough(int cellIndex) {
    static const LineTable table = BuildLineTable();
    static const std::vector<Line> none;
    if (cellIndex < 0 || cellIndex >= kBoardCells) return none;
    return table[cellIndex];
}

bool CompletesLine(const std::array<int16_t, kBoardCells>& cells, int cellIndex, int16_t owner) {
    for (const Line& line : LinesThrough(cellIndex)) {
        bool complete = true;
        for (int cell : line) complete = complete && (cell == cellIndex || cells[cell] == owner);
        if (complete) return true;
    }
    return false;
}

// Announces the winner once when the piece in lastCell completes one of its lines.
void CheckForWin() {
    const GameState& game = Game();
    if (game.lastCell.size() != 2) return;
    const int column = game.lastCell[0] - 'A';
    const int row = game.lastCell[1] - '0';
    if (!OnBoard(column, row)) return;
    const int placed = CellIndex(column, row);
    const int16_t owner = game.cells[placed];
    if (owner != 0 && CompletesLine(game.cells, placed, owner)) AnnounceWinner();
}

// The starred banner with the winner's name, the fanfare, a key, then the end-of-game menu.
void AnnounceWinner() {
    GameState& game = Game();
    ClearSidePanel();
    const std::string& name = game.playerName[game.currentPlayer == 1 ? 1 : 2];
    for (const ScreenText& line : kBanner) WriteScreenText(line);
    WriteScreenText(
        {kWinnerNameRow, CentredColumn(17, static_cast<int>(name.size()), 6), 4, 7, name});
    if (game.soundOff == 0) PlayFanfare();
    WaitForAnyKey();
    AskEndOfGame();
    game.winMark = "NO";
}
