// The lines of four: the cells that complete four for a side, the cells a new piece makes
// winning (read only along the lines through it, by tables made and checked at compile time),
// and the cells where a piece can make a new winning cell at all. Inline, for the search's and
// the solver's inner loops.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/bitboard.h"

// x >> n, or x << -n.
template <int n>
[[gnu::always_inline]] inline uint64_t ShiftDown(uint64_t x) {
    if constexpr (n >= 0) {
        return x >> n;
    } else {
        return x << -n;
    }
}

// The cells whose neighbour `steps` columns to the right (to the left when negative) and
// steps * rise rows up is set in b. From an even column 2j the neighbour's column 2j + steps is
// in the same word when steps is even, at slot j + steps / 2, else in the odd word at slot
// j + (steps - 1) / 2; from an odd column likewise. A neighbour beyond the top or the bottom row
// falls on a guard bit, one beyond the sides on a bit that is never set, so a line of four that
// leaves the board is never found (its cells are consecutive, so one of them is such a bit).
template <int steps, int rise>
[[gnu::always_inline]] inline BoardWords Toward(BoardWords b) {
    constexpr int up = steps * rise;
    if constexpr (steps % 2 == 0) {
        constexpr int by = kColumnBits * (steps / 2) + up;
        return {ShiftDown<by>(b.even), ShiftDown<by>(b.odd)};
    } else {
        return {ShiftDown<kColumnBits*((steps - 1) / 2) + up>(b.odd),
                ShiftDown<kColumnBits*((steps + 1) / 2) + up>(b.even)};
    }
}

// The cells that complete a line of four of `own` across the columns, rising by `rise` (-1, 0,
// 1) a column: the four ways a cell can be one of four in a row.
template <int rise>
[[gnu::always_inline]] inline BoardWords LineWins(BoardWords own) {
    const BoardWords l1 = Toward<-1, rise>(own), l2 = Toward<-2, rise>(own),
                     l3 = Toward<-3, rise>(own);
    const BoardWords r1 = Toward<1, rise>(own), r2 = Toward<2, rise>(own),
                     r3 = Toward<3, rise>(own);
    return {(l1.even & l2.even & (l3.even | r1.even)) | (r1.even & r2.even & (l1.even | r3.even)),
            (l1.odd & l2.odd & (l3.odd | r1.odd)) | (r1.odd & r2.odd & (l1.odd | r3.odd))};
}

// The cells of every four in a row across the columns (rising by `rise`) that holds two of
// own's pieces or more and none of the other side's (`free`: the board's cells but the other
// side's): a piece of own's can make a new winning cell only in such a four.
template <int rise>
[[gnu::always_inline]] inline BoardWords TwoOfFour(BoardWords own, BoardWords free) {
    // Each four is found at its left end from pairs of cells side by side, the pair there and
    // the one two steps on. A four that leaves the board has a cell that is not free: its first
    // cell beyond, one step from a cell on the board, is a bit that is never set.
    const BoardWords freePair = free & Toward<1, rise>(free);
    const BoardWords open = freePair & Toward<2, rise>(freePair);
    const BoardWords next = Toward<1, rise>(own);
    const BoardWords either = own | next, both = own & next;
    const BoardWords left =
        open & ((either & Toward<2, rise>(either)) | both | Toward<2, rise>(both));
    const BoardWords pair = left | Toward<-1, rise>(left);
    return pair | Toward<-2, rise>(pair);
}

template <int rise>
inline bool HasLine(BoardWords p) {
    const BoardWords r1 = Toward<1, rise>(p);
    const BoardWords m = {p.even & r1.even, p.odd & r1.odd};
    const BoardWords r2 = Toward<2, rise>(m);
    return ((m.even & r2.even) | (m.odd & r2.odd)) != 0;
}

// The pieces hold four in a row.
inline bool HasFour(Bitboard p) {
    const BoardWords w = Split(p);
    const BoardWords up = {w.even & (w.even >> 1), w.odd & (w.odd >> 1)};
    if ((up.even & (up.even >> 2)) | (up.odd & (up.odd >> 2))) return true;
    return HasLine<-1>(w) || HasLine<0>(w) || HasLine<1>(w);
}

// The cells a new piece makes winning.
//
// A piece dropped into cell x can only add winning cells on the lines through x. Along each of
// the three lines across the columns lie the seven cells k = 0..6 (x - 3 columns .. x + 3
// columns): k = 1 and 5 in x's word, k = 0, 2, 4 and 6 in the other. In each word one
// multiplication gathers the line's cells into a pattern of two bits a cell, one for a piece of
// the mover's and one for the other side's (which is added one bit up, on the cell above, to be
// gathered with it); a table gives from the two words' patterns the cells that complete four
// with x, and one multiplication a word puts those back on the board. The multiplications are
// exact, checked for every pattern as the tables are made: the cells of a line in one word lie
// at least 8 bits apart, so no two partial products meet where they could carry into a pattern.
// Cells beyond the board count as the other side's, so a line that leaves it ends there.
// Vertically, only the cell above x can be new: when the two below x are owned.

// The cells k of a line in the order of their two bits in a pattern: first the other word's
// (bits 0..7), then those of x's word (bits 8..11).
inline constexpr int kPatternCell[6] = {0, 2, 4, 6, 1, 5};

// For a line's pattern (bit 2i: the mover's piece in cell kPatternCell[i], bit 2i + 1: the
// other side's or beyond the board; x itself the mover's): the empty cells that complete four
// with x, bit k for cell k.
struct LineWinTable {
    uint8_t wins[1 << 12];
    constexpr LineWinTable() : wins() {
        for (int index = 0; index < (1 << 12); ++index) {
            int own = 8, empty = 0;
            for (int i = 0; i < 6; ++i) {
                const int cell = index >> (2 * i) & 3;
                if (cell == 1) own |= 1 << kPatternCell[i];
                if (cell == 0) empty |= 1 << kPatternCell[i];
            }
            int result = 0;
            for (int k = 0; k < 7; ++k) {
                if (!(empty & (1 << k))) continue;
                for (int start = std::max(0, k - 3); start <= std::min(3, k); ++start) {
                    bool rest = true;
                    for (int j = start; j < start + 4; ++j) {
                        if (j != k && !(own & (1 << j))) rest = false;
                    }
                    if (rest) result |= 1 << k;
                }
            }
            wins[index] = static_cast<uint8_t>(result);
        }
    }
};
inline constexpr LineWinTable kLineWins;

// One line through a cell, a word at a time (0: x's word, 1: the other): the bits of its cells,
// the multiplier that gathers them (x's word into bits 60..63, the other into 56..63), and the
// bits k of its cells, the multiplier and the shift that put bit k of the table's answer back on
// the cell's bit; and the pattern's bits of the cells beyond the board.
struct LineCells {
    uint64_t cells[2] = {};
    uint64_t gather[2] = {};
    uint64_t scatter[2] = {};
    uint8_t ks[2] = {};
    uint8_t shift[2] = {};
    uint16_t beyond = 0;
};
// Of each cell (by its bit) the three lines (falling, level, rising), and the cell above it
// when a piece there with two of the same below makes it winning (else none).
struct CellLines {
    LineCells lines[3] = {};
    uint64_t below = 0;  // the two cells below, in the cell's word
    uint64_t above = 0;  // the cell above, in the cell's word; 0 where there is no such win
};

// The two bits of a word's pattern that hold cell k of a line, counted from the lowest bit
// the word's multiplication gathers into (60 in x's word, 56 in the other).
constexpr int PatternBit(int k) {
    return k == 1 ? 0 : k == 5 ? 2 : k;
}

struct LinesTable {
    CellLines cell[128];
    constexpr LinesTable() : cell() {
        for (int column = 0; column < kEngineColumns; ++column) {
            for (int row = 0; row < kEngineRows; ++row) {
                const int x = CellBit(column, row);
                CellLines& at = cell[x];
                for (int d = 0; d < 3; ++d) {
                    MakeLine(at.lines[d], column, row, d - 1);
                }
                if (row >= 2 && row + 1 < kEngineRows) {
                    at.below = uint64_t{3} << (x % 64 - 2);
                    at.above = uint64_t{1} << (x % 64 + 1);
                }
            }
        }
    }

    static constexpr void MakeLine(LineCells& line, int column, int row, int rise) {
        int bitOf[7] = {-1, -1, -1, -1, -1, -1, -1};  // the bit in its word of cell k, or -1
        for (int k = 0; k < 7; ++k) {
            if (k == 3) continue;
            const int c = column + k - 3, r = row + (k - 3) * rise;
            const int word = k % 2 == 1 ? 0 : 1;
            if (c < 0 || c >= kEngineColumns || r < 0 || r >= kEngineRows) {
                const int i = word == 1 ? k / 2 : 4 + k / 4;
                line.beyond = static_cast<uint16_t>(line.beyond | 2 << (2 * i));
                continue;
            }
            const int bit = CellBit(c, r) % 64;
            const int to = (word == 0 ? 60 : 56) + PatternBit(k);
            if (bit > to || bit + 1 > 63) throw "a cell the gather cannot reach";
            bitOf[k] = bit;
            line.cells[word] |= uint64_t{1} << bit;
            line.gather[word] |= uint64_t{1} << (to - bit);
        }
        for (int word = 0; word < 2; ++word) {
            int shift = 0;
            for (int k = 0; k < 7; ++k) {
                if (bitOf[k] >= 0 && (k % 2 == 1) == (word == 0))
                    shift = std::max(shift, k - bitOf[k]);
            }
            for (int k = 0; k < 7; ++k) {
                if (bitOf[k] < 0 || (k % 2 == 1) != (word == 0)) continue;
                const int to = bitOf[k] - k + shift;
                if (to > 63) throw "a cell the scatter cannot reach";
                line.scatter[word] |= uint64_t{1} << to;
                line.ks[word] = static_cast<uint8_t>(line.ks[word] | 1 << k);
            }
            line.shift[word] = static_cast<uint8_t>(shift);
            // Every choice of the word's cells (a piece of the mover's, of the other side's,
            // none) gathers into its pattern, and every set of them scatters back onto them.
            for (int choice = 0; choice < 81; ++choice) {
                uint64_t gathered = 0, expected = 0;
                uint64_t cells = 0;
                int rest = choice;
                for (int k = 0; k < 7; ++k) {
                    if (bitOf[k] < 0 || (k % 2 == 1) != (word == 0)) continue;
                    const int piece = rest % 3;
                    rest /= 3;
                    if (piece == 1) gathered |= uint64_t{1} << bitOf[k];
                    if (piece == 2) gathered |= uint64_t{2} << bitOf[k];
                    expected |= static_cast<uint64_t>(piece) << PatternBit(k);
                    if (piece != 0) cells |= uint64_t{1} << bitOf[k];
                }
                if (rest != 0) break;
                const int from = word == 0 ? 60 : 56;
                if ((gathered * line.gather[word]) >> from != expected) {
                    throw "a pattern the gather takes wrong";
                }
                uint64_t ks = 0;
                for (int k = 0; k < 7; ++k) {
                    if (bitOf[k] >= 0 && cells >> bitOf[k] & 1) ks |= uint64_t{1} << k;
                }
                if (((ks * line.scatter[word]) >> shift & line.cells[word]) != cells) {
                    throw "a pattern the scatter takes wrong";
                }
            }
        }
    }
};
inline constexpr LinesTable kLines;

// The line's cells that complete four with the new piece, from the mover's pieces and the other
// side's in x's word (near) and in the other word (far).
[[gnu::always_inline]] inline void LineNewWins(const LineCells& line, uint64_t ownNear,
                                               uint64_t otherNear, uint64_t ownFar,
                                               uint64_t otherFar, uint64_t& foundNear,
                                               uint64_t& foundFar) {
    const uint64_t near = (ownNear & line.cells[0]) + ((otherNear & line.cells[0]) << 1);
    const uint64_t far = (ownFar & line.cells[1]) + ((otherFar & line.cells[1]) << 1);
    const auto pattern = static_cast<unsigned>((far * line.gather[1]) >> 56 |
                                               ((near * line.gather[0]) >> 60) << 8 | line.beyond);
    const uint64_t wins = kLineWins.wins[pattern];
    if (wins) {
        foundNear |= (((wins & line.ks[0]) * line.scatter[0]) >> line.shift[0]) & line.cells[0];
        foundFar |= (((wins & line.ks[1]) * line.scatter[1]) >> line.shift[1]) & line.cells[1];
    }
}

// The cells that own's piece in cell x makes winning (with those before it, none of them under
// the pieces, the same as WinningCells(own, mask)), from own's pieces and the other side's.
[[gnu::always_inline]] inline BoardWords NewWinsOf(BoardWords own, BoardWords other, int x) {
    const CellLines& at = kLines.cell[x];
    const bool odd = x >= 64;
    const uint64_t ownNear = odd ? own.odd : own.even, ownFar = odd ? own.even : own.odd;
    const uint64_t otherNear = odd ? other.odd : other.even;
    const uint64_t otherFar = odd ? other.even : other.odd;
    uint64_t foundNear = 0, foundFar = 0;
    LineNewWins(at.lines[0], ownNear, otherNear, ownFar, otherFar, foundNear, foundFar);
    LineNewWins(at.lines[1], ownNear, otherNear, ownFar, otherFar, foundNear, foundFar);
    LineNewWins(at.lines[2], ownNear, otherNear, ownFar, otherFar, foundNear, foundFar);
    // Vertically: the cell above x (empty: the piece has just fallen), when the two below are
    // owned.
    if ((ownNear & at.below) == at.below) foundNear |= at.above;
    return odd ? BoardWords{foundFar, foundNear} : BoardWords{foundNear, foundFar};
}

// The cells where a piece of own's can make a new winning cell: NewWinsOf(own, other, x) is
// empty for every other cell x, and stays so after more pieces of the other side's.
[[gnu::always_inline]] inline BoardWords ThreatMakerCells(BoardWords own, BoardWords other) {
    const BoardWords free = kBoardWords & ~other;
    return TwoOfFour<-1>(own, free) | TwoOfFour<0>(own, free) | TwoOfFour<1>(own, free) |
           ((own << 1) & (own << 2));
}
