// The keys of positions in the search's table and in the solver's: one random 64-bit word for
// each cell and colour, those of every piece on the board added up bitwise (so the key of a
// child is its parent's with one word more; the pieces say whose turn it is), and the whole key
// checked. An exact solve takes hundreds of millions of look-ups in a game; a key any weaker (in
// an earlier form 32 bits were checked) has been seen to match another position's entry within
// one.
#pragma once

#include <cstdint>

#include "engine/bitboard.h"

struct PieceKeys {
    uint64_t key[2][128];  // by colour and the bit of the cell
    constexpr PieceKeys() : key() {
        uint64_t state = 0x5D0C0FFEE1234567ULL;
        for (auto& colour : key) {
            for (uint64_t& k : colour) k = SplitMix64(state);
        }
    }
};
inline constexpr PieceKeys kPieceKeys;

// The key of the position's pieces.
inline uint64_t PositionKey(const Position& position) {
    uint64_t key = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (Bitboard b = position.pieces[colour]; b; b &= b - 1) {
            key ^= kPieceKeys.key[colour][LowestBit(b)];
        }
    }
    return key;
}
