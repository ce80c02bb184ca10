// The zugzwang of the filling board: the game the threats already on it leave, played out to the
// last cell. Only the winning cells there are now count; every other empty cell is a piece that
// makes nothing. A player wins by playing one of its winning cells, so neither plays the cell
// just below one of the other's (that gives it), and a playable winning cell of the other's is
// blocked. As the safe cells run out, the player to move has to give the other a winning cell,
// or play just below one of its own (the other blocks it, and the cells above it come free);
// which player that is follows from the parity of the cells left (the columns have 9 cells,
// an odd height, and the board's 99 an odd count: the first player drops the last piece).
//
// The verdict is that small game's value, searched exactly: the columns without a winning cell
// above their lowest empty cell count only by the parity of their cells (a cell taken there is
// answered by another), as do the cells above a column's highest winning cell.
#pragma once

#include <cstdint>

#include "engine/bitboard.h"

// The small game's value for the side to move (side: 0 the first player, 1 the second):
// +1 a win, 0 a draw, -1 a loss; kZugzwangUnknown when it has more than `maxStates` states.
inline constexpr int kZugzwangUnknown = 2;
int ZugzwangValue(BoardWords wins0, BoardWords wins1, BoardWords mask, int side,
                  int maxStates = 1 << 16);

// The same for a position: the first player's and the second's winning cells counted afresh.
int ZugzwangValue(const Position& position, int maxStates = 1 << 16);
