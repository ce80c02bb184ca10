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

// The verdict's inputs in four words, exact (the key of the search's cache of verdicts): the
// winning cells of the side to move (`mine`) and of the other (`theirs`, all empty cells), each
// with a mark on the top piece of every column that holds a winning cell (in `mine` alone on the
// column's guard bit where it has no piece), and the side to move in bit 63 of the first word.
// Below a column's winning cells lie only pieces, so its mark is its lowest bit in both words
// (or the guard bit): the heights of those columns can be read back, and with the side they give
// the parity of the other columns' cells. The last word's top two bits are free for a value.
struct ZugzwangKey {
    uint64_t word[4];
};
[[gnu::always_inline]] inline ZugzwangKey ZugzwangKeyOf(BoardWords mask, BoardWords mine,
                                                        BoardWords theirs, int side) {
    const BoardWords wins = mine | theirs;
    // The guard bit of each column with a winning cell, and the column's cells.
    const BoardWords guards =
        BoardWords{wins.even + kBoardWords.even, wins.odd + kBoardWords.odd} & Split(kGuards);
    const BoardWords columns = {guards.even - (guards.even >> kEngineRows),
                                guards.odd - (guards.odd >> kEngineRows)};
    const BoardWords pieces = mask & columns;
    const BoardWords tops = pieces & ~(pieces >> 1);
    const BoardWords bare = guards & ~(mask << kEngineRows);
    return ZugzwangKey{{mine.even | tops.even | bare.even | static_cast<uint64_t>(side) << 63,
                        mine.odd | tops.odd | bare.odd, theirs.even | tops.even,
                        theirs.odd | tops.odd}};
}
