// What the search and the solver share of a node: the node as the side to move sees it, the
// moves it may play, the order they are tried in (MoveSorter), and the clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/bitboard.h"
#include "engine/engine.h"

struct Engine::Node {
    BoardWords me;       // the side to move's pieces
    BoardWords mask;     // all pieces
    BoardWords myWins;   // the empty cells that complete four for the side to move
    BoardWords oppWins;  // and for the other side
    int moves;           // pieces on the board; the side to move is moves % 2
    int centre;          // the side to move's centre weight less the other side's
    uint64_t key;        // the position's key in the table
};

// The moves the side to move may play (of `playable`, the other side's winning cells `oppWins`;
// `forced`: those of them it has to block): the one block if there is one, never a cell under a
// winning cell of the other side's. None where it has lost: two cells to block, or no move but
// under one.
[[gnu::always_inline]] inline BoardWords MovesToPlay(BoardWords playable, BoardWords oppWins,
                                                     BoardWords forced) {
    if (forced) return Several(forced) ? BoardWords{} : forced & ~(oppWins >> 1);
    return playable & ~(oppWins >> 1);
}

// A node's moves (by their index among the node's moves) in the order they are searched: the
// highest key first, equal keys in the order they were added.
class MoveSorter {
  public:
    void Add(int move, int key) {
        int at = count_++;
        for (; at > 0 && keys_[at - 1] < key; --at) {
            keys_[at] = keys_[at - 1];
            moves_[at] = moves_[at - 1];
        }
        keys_[at] = key;
        moves_[at] = move;
    }
    int Count() const { return count_; }
    // The move at `rank` (0 the first searched).
    int operator[](int rank) const { return moves_[rank]; }

  private:
    int count_ = 0;
    int keys_[kEngineColumns];
    int moves_[kEngineColumns];
};

// The time now, in seconds of the steady clock.
inline double Seconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}
