// The four-in-a-row check. Each cell has a fixed list of the lines of four through it, built
// once from the rule: horizontal and both diagonals through the cell at each of its four places,
// and the one vertical line running down from it (the cell just filled is always the top piece
// of its column, so no vertical line can reach above it).
#include "winner.h"

#include "morvanta.h"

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

}  // namespace

// The lines of four through one cell (an index outside the board has none).
const std::vector<Line>& LinesThrough(int cellIndex) {
    static const LineTable table = BuildLineTable();
    static const std::vector<Line> none;
    if (cellIndex < 0 || cellIndex >= kBoardCells) return none;
    return table[cellIndex];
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
    if (owner == 0) return;
    for (const Line& line : LinesThrough(placed)) {
        bool complete = true;
        for (int cell : line) complete = complete && game.cells[cell] == owner;
        if (complete) {
            AnnounceWinner();
            return;
        }
    }
}
