// The board in the search's words and the helpers every file of the engine uses: the masks of
// the board, its columns and its rows, bit counts, the columns of a set of cells in the centre
// order (the random mixer is engine.h's). Below every other file of the engine (engine.h gives
// the layout of the bits); nothing here calls into another file.
#pragma once

#include <cstdint>

#include "engine/engine.h"

// A Bitboard as its two words, the even columns and the odd ones: the form the search works in,
// a word at a time (no line of four and no column crosses from one word to the other).
struct BoardWords {
    uint64_t even = 0;
    uint64_t odd = 0;

    constexpr explicit operator bool() const { return (even | odd) != 0; }
    friend constexpr BoardWords operator&(BoardWords a, BoardWords b) {
        return {a.even & b.even, a.odd & b.odd};
    }
    friend constexpr BoardWords operator|(BoardWords a, BoardWords b) {
        return {a.even | b.even, a.odd | b.odd};
    }
    friend constexpr BoardWords operator^(BoardWords a, BoardWords b) {
        return {a.even ^ b.even, a.odd ^ b.odd};
    }
    friend constexpr BoardWords operator~(BoardWords a) { return {~a.even, ~a.odd}; }
    friend constexpr bool operator==(BoardWords a, BoardWords b) = default;
    constexpr BoardWords& operator&=(BoardWords b) { return *this = *this & b; }
    constexpr BoardWords& operator|=(BoardWords b) { return *this = *this | b; }
    // Up and down a column, a word at a time.
    friend constexpr BoardWords operator<<(BoardWords a, int n) {
        return {a.even << n, a.odd << n};
    }
    friend constexpr BoardWords operator>>(BoardWords a, int n) {
        return {a.even >> n, a.odd >> n};
    }
};
constexpr BoardWords Split(Bitboard b) {
    return {static_cast<uint64_t>(b), static_cast<uint64_t>(b >> 64)};
}
constexpr Bitboard Join(BoardWords w) {
    return static_cast<Bitboard>(w.odd) << 64 | w.even;
}

// A table's "no move".
inline constexpr uint8_t kNoMove = 0xFF;

inline constexpr Bitboard kOne = 1;

// Bit 0 of every column, and every cell of the board (no guard bits).
constexpr Bitboard BottomRow() {
    Bitboard b = 0;
    for (int c = 0; c < kEngineColumns; ++c) b |= kOne << CellBit(c, 0);
    return b;
}
inline constexpr Bitboard kBottom = BottomRow();
inline constexpr Bitboard kBoard = kBottom * ((kOne << kEngineRows) - 1);
// The guard bit of every column.
inline constexpr Bitboard kGuards = kBottom << kEngineRows;

constexpr Bitboard ColumnMask(int column) {
    return ((kOne << kEngineRows) - 1) << CellBit(column, 0);
}
struct ColumnTable {
    Bitboard mask[kEngineColumns];
    BoardWords words[kEngineColumns];
    constexpr ColumnTable() : mask(), words() {
        for (int c = 0; c < kEngineColumns; ++c) {
            mask[c] = ColumnMask(c);
            words[c] = Split(mask[c]);
        }
    }
};
inline constexpr ColumnTable kColumnTable;

inline Bitboard ColumnCells(int column) {
    return kColumnTable.mask[column];
}
inline BoardWords ColumnWords(int column) {
    return kColumnTable.words[column];
}

// The same masks in words.
inline constexpr BoardWords kBottomWords = Split(kBottom);
inline constexpr BoardWords kBoardWords = Split(kBoard);

// Rows 1, 3, 5, 7, 9 as the players count them (bit rows 0, 2, 4, 6, 8).
constexpr Bitboard OddRows() {
    Bitboard b = 0;
    for (int r = 0; r < kEngineRows; r += 2) b |= kBottom << r;
    return b;
}
inline constexpr Bitboard kOddRows = OddRows();
inline constexpr Bitboard kEvenRows = kBoard & ~kOddRows;
inline constexpr BoardWords kOddRowWords = Split(kOddRows);
inline constexpr BoardWords kEvenRowWords = Split(kEvenRows);

// Without a popcount instruction in the target the builtin is a library call; the bit-parallel
// count stays inline.
inline int Count64(uint64_t x) {
#if defined(__POPCNT__)
    return __builtin_popcountll(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

inline int Count(Bitboard b) {
    return Count64(static_cast<uint64_t>(b)) + Count64(static_cast<uint64_t>(b >> 64));
}

// A count for the few bits of a set of threats.
inline int CountFew(BoardWords b) {
    int n = 0;
    for (uint64_t x = b.even; x; x &= x - 1) ++n;
    for (uint64_t x = b.odd; x; x &= x - 1) ++n;
    return n;
}

// Two cells or more.
[[gnu::always_inline]] inline bool Several(BoardWords b) {
    return ((b.even & (b.even - 1)) | (b.odd & (b.odd - 1))) != 0 || (b.even && b.odd);
}

// The index of the lowest set bit of a board that has one.
inline int LowestBit(BoardWords b) {
    return b.even ? __builtin_ctzll(b.even) : 64 + __builtin_ctzll(b.odd);
}
inline int LowestBit(Bitboard b) {
    return LowestBit(Split(b));
}

inline bool HasColumn(Bitboard cells, int column) {
    return (cells & ColumnCells(column)) != 0;
}

// The first column of the centre order that holds one of the cells, or -1.
inline int FirstColumn(Bitboard cells) {
    for (int column : kCentreOrder) {
        if (HasColumn(cells, column)) return column;
    }
    return -1;
}

// A column's cells never cross from one word to the other, nor does the carry of adding a cell
// to each.
[[gnu::always_inline]] inline BoardWords PlayableCells(BoardWords mask) {
    return BoardWords{mask.even + kBottomWords.even, mask.odd + kBottomWords.odd} & kBoardWords &
           ~mask;
}

// Of each cell (by its bit), the cell above it on the board (none above the top row).
struct AboveTable {
    BoardWords cell[128];
    constexpr AboveTable() : cell() {
        for (int column = 0; column < kEngineColumns; ++column) {
            for (int row = 0; row + 1 < kEngineRows; ++row) {
                cell[CellBit(column, row)] = Split(kOne << CellBit(column, row + 1));
            }
        }
    }
};
inline constexpr AboveTable kAbove;

// For each set of columns (as ColumnSet gives it), those columns in the centre order.
struct CentreOrdered {
    int8_t count;
    int8_t columns[kEngineColumns];
};
struct CentreOrderTable {
    CentreOrdered sets[1 << kEngineColumns];
    constexpr CentreOrderTable() : sets() {
        for (int set = 0; set < (1 << kEngineColumns); ++set) {
            CentreOrdered& entry = sets[set];
            entry.count = 0;
            for (int8_t& column : entry.columns) column = 0;
            for (int column : kCentreOrder) {
                const int bit = column & 1 ? 6 + column / 2 : column / 2;
                if (set & (1 << bit)) entry.columns[entry.count++] = static_cast<int8_t>(column);
            }
        }
    }
};
inline constexpr CentreOrderTable kCentreOrderTable;

// The set of columns that hold a cell of `cells`, at most one a column, as an index of
// kCentreOrderTable: bits 0..5 the even columns 0, 2, .., 10, bits 6..10 the odd ones 1, 3, .., 9.
// Adding the nine cells of every column carries each non-empty column into its guard bit, and
// one multiplication a word gathers the guard bits (bit 9 + 10 k) into adjacent bits. No two
// partial products meet, so nothing carries into the gathered bits.
inline int ColumnSet(BoardWords cells) {
    const BoardWords guards =
        BoardWords{cells.even + kBoardWords.even, cells.odd + kBoardWords.odd} & Split(kGuards);
    constexpr uint64_t kGatherEven =
        (1ULL << 49) | (1ULL << 40) | (1ULL << 31) | (1ULL << 22) | (1ULL << 13) | (1ULL << 4);
    constexpr uint64_t kGatherOdd =
        (1ULL << 50) | (1ULL << 41) | (1ULL << 32) | (1ULL << 23) | (1ULL << 14);
    return static_cast<int>((guards.even * kGatherEven) >> 58) |
           static_cast<int>((guards.odd * kGatherOdd) >> 59) << 6;
}

// The columns of a set of cells (at most one a column) in the centre order.
inline const CentreOrdered& CentreOrderOf(BoardWords cells) {
    return kCentreOrderTable.sets[ColumnSet(cells)];
}
