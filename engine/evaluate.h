// The evaluation's threat points, inline for the search's leaves: a player's threats (the empty
// cells that complete four) count the same on every row, much more two one above the other (the
// lower one must be blocked and the block gives the upper one), and not at all just above the
// opponent's (the opponent's is played first). Which threats the rows' parity makes good is the
// zugzwang verdict's to say, from the whole game the threats leave, later in the game: points for
// a lone threat on its player's rows before it lose games the verdict would have read right.
#pragma once

#include <cstdint>

#include "engine/bitboard.h"

// From the 30th piece on, the zugzwang verdict (zugzwang.h) of a position with winning cells
// counts for so many points to the side it favours; a verdict of more states than the search's
// most counts for none.
inline constexpr int kZugzwangFrom = 30;
inline constexpr int kZugzwangPoints = 120;
inline constexpr int kZugzwangLeafStates = 4096;

// A word's live threats, a cell at a time: there are only a few.
[[gnu::always_inline]] inline int WordThreatPoints(uint64_t live) {
    int points = 0;
    for (uint64_t rest = live; rest; rest &= rest - 1) {
        const uint64_t cell = rest & (~rest + 1);
        points += 12 + (live & (cell << 1) ? 40 : 0);
    }
    return points;
}

// The points of a player's threats `wins`, the other player's being `otherWins`.
[[gnu::always_inline]] inline int ThreatPoints(BoardWords wins, BoardWords otherWins) {
    const BoardWords live = wins & ~(otherWins << 1);
    return WordThreatPoints(live.even) + WordThreatPoints(live.odd);
}
