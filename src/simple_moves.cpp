// The computer's simple moves: the game's lines of four through the cell a piece would fall to,
// and through the cell above it.
#include "src/simple_moves.h"

#include <cstdlib>
#include <vector>

#include "src/winner.h"

namespace {

// One move in kNextRingOdds goes to a column one step further from the centre.
constexpr int kNextRingOdds = 4;

// The cell the next piece in the column falls to, -1 when the column is full.
int DropCell(const std::array<int16_t, kBoardCells>& cells, int column) {
    for (int row = 0; row < kBoardRows; ++row) {
        if (cells[column * kBoardRows + row] == 0) return column * kBoardRows + row;
    }
    return -1;
}

int FromCentre(int column) {
    return std::abs(column - kBoardColumns / 2);
}

}  // namespace

int SimpleColumn(const std::array<int16_t, kBoardCells>& cells, int16_t player, Random& random) {
    const int16_t opponent = player == 1 ? 2 : 1;
    std::vector<int> open;  // the columns with room, outwards from the centre (F, E, G, D, ...)
    for (int column : kCentreOrder) {
        if (DropCell(cells, column) >= 0) open.push_back(column);
    }
    if (open.empty()) return -1;
    for (int16_t owner : {player, opponent}) {
        for (int column : open) {
            if (CompletesLine(cells, DropCell(cells, column), owner)) return column;
        }
    }
    std::vector<int> safe;
    for (int column : open) {
        const int cell = DropCell(cells, column);
        if (cell % kBoardRows == kBoardRows - 1 || !CompletesLine(cells, cell + 1, opponent)) {
            safe.push_back(column);
        }
    }
    const std::vector<int>& from = safe.empty() ? open : safe;
    // `from` runs outwards from the centre: its first column is one of the nearest.
    int ring = FromCentre(from.front());
    if (random.Below(kNextRingOdds) == 0 && FromCentre(from.back()) > ring) {
        for (int column : from) {
            if (FromCentre(column) > ring) {
                ring = FromCentre(column);
                break;
            }
        }
    }
    std::vector<int> choices;
    for (int column : from) {
        if (FromCentre(column) == ring) choices.push_back(column);
    }
    return choices[static_cast<std::size_t>(random.Below(static_cast<int>(choices.size())))];
}
