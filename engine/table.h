// The tables of positions: the search's entries (a score and its bound, the depth, the best
// move), the solver's (bounds on the exact value and the move that last refuted a window, two
// to a bucket), the memory they live in, and the mate scores kept relative to the node.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/bitboard.h"

// What a stored score says of the node's value.
enum class Bound : uint8_t {
    None,   // an empty entry
    Exact,  // the value
    Lower,  // at least the score (the search was cut off above beta)
    Upper,  // at most the score (every move failed low)
};

struct SearchEntry {
    uint64_t key = 0;
    int16_t score = 0;
    uint8_t depth = 0;
    Bound bound = Bound::None;
    uint8_t move = kNoMove;
};

// A mate score kept in the table counts from the stored node, not from the root.
inline constexpr int kMateBound = kWinScore - 200;
inline int ToTable(int score, int ply) {
    if (score > kMateBound) return score + ply;
    if (score < -kMateBound) return score - ply;
    return score;
}
inline int FromTable(int score, int ply) {
    if (score > kMateBound) return score - ply;
    if (score < -kMateBound) return score + ply;
    return score;
}

// An entry of the node's key searched at least as deep: true when it settles the node, its
// score then in `score`; else the window narrowed by the entry's bound.
[[gnu::always_inline]] inline bool Settles(const SearchEntry& entry, int depth, int ply, int& alpha,
                                           int& beta, int& score) {
    if (entry.depth < depth) return false;
    score = FromTable(entry.score, ply);
    if (entry.bound == Bound::Exact) return true;
    if (entry.bound == Bound::Lower) alpha = std::max(alpha, score);
    if (entry.bound == Bound::Upper) beta = std::min(beta, score);
    return alpha >= beta;
}

// The solver's bounds where none is known.
inline constexpr int kNoLower = -128;
inline constexpr int kNoUpper = 127;

// The solver's entry: bounds on the value and the move that last refuted a window, checked by
// the position's whole key.
struct SolveEntry {
    uint64_t key = 0;
    int8_t lower = 0;
    int8_t upper = 0;
    uint8_t move = kNoMove;
    uint8_t used = 0;  // 0 empty, else 1 + the pieces on the board
};

// Each key has a bucket of two entries in the solver's table: the first keeps the position
// nearest the start of the game (the largest tree behind it), the second whatever came last.
inline SolveEntry* SolveBucket(SolveEntry* table, uint64_t mask, uint64_t key) {
    return &table[(key & mask) & ~uint64_t{1}];
}

// The entry of the key in its bucket, or null.
inline const SolveEntry* SolveFind(const SolveEntry* bucket, uint64_t key) {
    if (bucket[0].used && bucket[0].key == key) return &bucket[0];
    if (bucket[1].used && bucket[1].key == key) return &bucket[1];
    return nullptr;
}

// Keeps the bounds (narrowed by those the key's entry has) and the move (the entry's when none,
// -1) of a position of `moves` pieces in its bucket.
inline void SolveKeep(SolveEntry* bucket, uint64_t key, int moves, int lower, int upper, int move) {
    const auto used = static_cast<uint8_t>(moves + 1);
    SolveEntry* entry = nullptr;
    for (int k = 0; k < 2 && !entry; ++k) {
        if (bucket[k].used && bucket[k].key == key) entry = &bucket[k];
    }
    if (entry) {
        lower = std::max<int>(lower, entry->lower);
        upper = std::min<int>(upper, entry->upper);
        if (move < 0) move = entry->move;
    } else {
        entry = !bucket[0].used || bucket[0].used >= used ? &bucket[0] : &bucket[1];
        if (entry == &bucket[0]) bucket[1] = bucket[0];
    }
    *entry = SolveEntry{key, static_cast<int8_t>(lower), static_cast<int8_t>(upper),
                        static_cast<uint8_t>(move), used};
}

// Memory for a table of random accesses: on large pages (where the system has them) a look-up
// misses the address cache far less often. Freed with std::free.
void* TableMemory(std::size_t bytes);
