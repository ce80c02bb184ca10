// The computer's simple moves, for where its engine cannot be had (the page's, once its engine's
// workers have failed): chosen on the game's own board by its own win test (winner.h), with no
// search.
#pragma once

#include <array>
#include <cstdint>

#include "engine/engine.h"
#include "src/record.h"

// The column (0..10) for `player` (1 or 2) to drop a piece into: a win at once if there is one,
// else the opponent's win at once blocked, else, of the columns whose piece does not let the
// opponent win on the cell just above it (all columns with room when every one does), the
// centre-most, one of the nearest to the centre at random and one move in four one of the next
// nearest. `random` is advanced by a choice of the last kind only. -1 for a full board.
int SimpleColumn(const std::array<int16_t, kBoardCells>& cells, int16_t player, Random& random);
