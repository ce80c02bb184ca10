// The computer opponent's engine: bitboard, search, evaluation, the endgame solver and the choice
// at a level.
#include "engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr Bitboard One = 1;

// Bit 0 of every column, and every cell of the board (no guard bits).
constexpr Bitboard BottomRow() {
    Bitboard b = 0;
    for (int c = 0; c < kEngineColumns; ++c) b |= One << CellBit(c, 0);
    return b;
}
constexpr Bitboard kBottom = BottomRow();
constexpr Bitboard kBoard = kBottom * ((One << kEngineRows) - 1);

constexpr Bitboard ColumnMask(int column) {
    return ((One << kEngineRows) - 1) << CellBit(column, 0);
}
struct ColumnTable {
    Bitboard mask[kEngineColumns];
    constexpr ColumnTable() : mask() {
        for (int c = 0; c < kEngineColumns; ++c) mask[c] = ColumnMask(c);
    }
};
constexpr ColumnTable kColumnTable;

Bitboard ColumnCells(int column) {
    return kColumnTable.mask[column];
}

// The same tables in words.
constexpr BoardWords kBottomWords = Split(kBottom);
constexpr BoardWords kBoardWords = Split(kBoard);
struct ColumnWordsTable {
    BoardWords mask[kEngineColumns];
    constexpr ColumnWordsTable() : mask() {
        for (int c = 0; c < kEngineColumns; ++c) mask[c] = Split(ColumnMask(c));
    }
};
constexpr ColumnWordsTable kColumnWords;
BoardWords ColumnWords(int column) {
    return kColumnWords.mask[column];
}

// Rows 1, 3, 5, 7, 9 as the players count them (bit rows 0, 2, 4, 6, 8).
constexpr Bitboard OddRows() {
    Bitboard b = 0;
    for (int r = 0; r < kEngineRows; r += 2) b |= kBottom << r;
    return b;
}
constexpr Bitboard kOddRows = OddRows();
constexpr Bitboard kEvenRows = kBoard & ~kOddRows;
constexpr BoardWords kOddRowWords = Split(kOddRows);
constexpr BoardWords kEvenRowWords = Split(kEvenRows);

// Columns from the centre outwards: the order moves are tried in when nothing else decides.
constexpr int kCentreOrder[kEngineColumns] = {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10};

// Without a popcount instruction in the target the builtin is a library call; the bit-parallel
// count stays inline.
int Count64(uint64_t x) {
#if defined(__POPCNT__)
    return __builtin_popcountll(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

int Count(Bitboard b) {
    return Count64(static_cast<uint64_t>(b)) + Count64(static_cast<uint64_t>(b >> 64));
}

// A count for the few bits of a set of threats.
int CountFew(BoardWords b) {
    int n = 0;
    for (uint64_t x = b.even; x; x &= x - 1) ++n;
    for (uint64_t x = b.odd; x; x &= x - 1) ++n;
    return n;
}

// The index of the lowest set bit of a board that has one.
int LowestBit(BoardWords b) {
    return b.even ? __builtin_ctzll(b.even) : 64 + __builtin_ctzll(b.odd);
}
int LowestBit(Bitboard b) {
    return LowestBit(Split(b));
}

bool HasColumn(Bitboard cells, int column) {
    return (cells & ColumnCells(column)) != 0;
}

// The first column of the centre order that holds one of the cells, or -1.
int FirstColumn(Bitboard cells) {
    for (int column : kCentreOrder) {
        if (HasColumn(cells, column)) return column;
    }
    return -1;
}

// ---- Lines of four ----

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
bool HasLine(BoardWords p) {
    const BoardWords r1 = Toward<1, rise>(p);
    const BoardWords m = {p.even & r1.even, p.odd & r1.odd};
    const BoardWords r2 = Toward<2, rise>(m);
    return ((m.even & r2.even) | (m.odd & r2.odd)) != 0;
}

bool HasFour(Bitboard p) {
    const BoardWords w = Split(p);
    const BoardWords up = {w.even & (w.even >> 1), w.odd & (w.odd >> 1)};
    if ((up.even & (up.even >> 2)) | (up.odd & (up.odd >> 2))) return true;
    return HasLine<-1>(w) || HasLine<0>(w) || HasLine<1>(w);
}

// The key of a position in the search's table and in the solver's: one random 64-bit word for
// each cell and colour, those of every piece on the board added up bitwise (so the key of a
// child is its parent's with one word more; the pieces say whose turn it is), and the whole key
// checked. An exact solve takes hundreds of millions of look-ups in a game; a key any weaker (in
// an earlier form 32 bits were checked) has been seen to match another position's entry within
// one.
struct PieceKeys {
    uint64_t key[2][128];  // by colour and the bit of the cell
    constexpr PieceKeys() : key() {
        uint64_t state = 0x5D0C0FFEE1234567ULL;
        for (auto& colour : key) {
            for (uint64_t& k : colour) {
                uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
                k = z ^ (z >> 31);
            }
        }
    }
};
constexpr PieceKeys kPieceKeys;

uint64_t PositionKey(const Position& position) {
    uint64_t key = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (Bitboard b = position.pieces[colour]; b; b &= b - 1) {
            key ^= kPieceKeys.key[colour][LowestBit(b)];
        }
    }
    return key;
}

double Seconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// A mate score kept in the table counts from the stored node, not from the root.
constexpr int kMateBound = kWinScore - 200;
int ToTable(int score, int ply) {
    if (score > kMateBound) return score + ply;
    if (score < -kMateBound) return score - ply;
    return score;
}
int FromTable(int score, int ply) {
    if (score > kMateBound) return score - ply;
    if (score < -kMateBound) return score + ply;
    return score;
}

// The points of one player's threats: more for one on a row that player's parity favours (the
// first player the odd rows, the second the even), much more for two threats one above the
// other (the lower one must be blocked and the block gives the upper one), none for a threat
// just above the opponent's (the opponent's is played first).
// A word's live threats, a cell at a time: there are only a few.
[[gnu::always_inline]] inline int WordThreatPoints(uint64_t live, uint64_t goodRows) {
    int points = 0;
    for (uint64_t rest = live; rest; rest &= rest - 1) {
        const uint64_t cell = rest & (~rest + 1);
        points += 12 + (goodRows & cell ? 10 : 0) + (live & (cell << 1) ? 40 : 0);
    }
    return points;
}
[[gnu::always_inline]] inline int ThreatPoints(BoardWords wins, BoardWords otherWins, int player) {
    // The rows of a column are the same bits in both words.
    const uint64_t goodRows = player == 0 ? kOddRowWords.even : kEvenRowWords.even;
    const BoardWords live = wins & ~(otherWins << 1);
    return WordThreatPoints(live.even, goodRows) + WordThreatPoints(live.odd, goodRows);
}

}  // namespace

// ---- Position ----

bool Position::CanPlay(int column) const {
    return column >= 0 && column < kEngineColumns &&
           (Mask() & (One << CellBit(column, kEngineRows - 1))) == 0;
}

int Position::Height(int column) const {
    return Count(Mask() & ColumnCells(column));
}

void Position::Put(int column, int row, int side) {
    pieces[side] |= One << CellBit(column, row);
    centre[side] += kCentreWeight[column];
    ++moves;
}

void Position::Play(int column) {
    const Bitboard mask = Mask();
    const Bitboard cell = (mask + (One << CellBit(column, 0))) & ColumnCells(column) & ~mask;
    centre[Side()] += kCentreWeight[column];
    pieces[Side()] |= cell;
    ++moves;
}

bool Position::IsWinningMove(int column) const {
    const Bitboard mask = Mask();
    return HasColumn(WinningCells(pieces[Side()], mask) & PlayableCells(mask), column);
}

int Position::Winner() const {
    if (HasFour(pieces[0])) return 0;
    if (HasFour(pieces[1])) return 1;
    return -1;
}

bool Position::PlayMoves(const char* columns) {
    for (const char* p = columns; *p; ++p) {
        const int column = *p - 'A';
        if (!CanPlay(column) || Winner() >= 0) return false;
        Play(column);
    }
    return true;
}

namespace {

// WinningCells, inline in the search.
[[gnu::always_inline]] inline Bitboard Wins(Bitboard own, Bitboard mask) {
    const BoardWords w = Split(own);
    const BoardWords down = LineWins<-1>(w), across = LineWins<0>(w), up = LineWins<1>(w);
    // Vertical: three below the cell.
    const uint64_t even =
        ((w.even << 1) & (w.even << 2) & (w.even << 3)) | down.even | across.even | up.even;
    const uint64_t odd =
        ((w.odd << 1) & (w.odd << 2) & (w.odd << 3)) | down.odd | across.odd | up.odd;
    return Join({even, odd}) & kBoard & ~mask;
}

// ---- The cells a new piece makes winning ----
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
constexpr int kPatternCell[6] = {0, 2, 4, 6, 1, 5};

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
constexpr LineWinTable kLineWins;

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
constexpr LinesTable kLines;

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
// the pieces, the same as Wins(own, mask)), from own's pieces and the other side's.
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
[[gnu::always_inline]] inline BoardWords ThreatMakers(BoardWords own, BoardWords other) {
    const BoardWords free = kBoardWords & ~other;
    return TwoOfFour<-1>(own, free) | TwoOfFour<0>(own, free) | TwoOfFour<1>(own, free) |
           ((own << 1) & (own << 2));
}

[[gnu::always_inline]] inline BoardWords NewWins(BoardWords own, BoardWords mask, int x) {
    return NewWinsOf(own, mask ^ own, x);
}

// The winning cells of `own` after its piece in cell x (given in own and mask), from those
// before it (`wins`, none of them under mask but perhaps x): the same as Wins(own, mask).
[[gnu::always_inline]] inline BoardWords WinsAfter(BoardWords wins, BoardWords own, BoardWords mask,
                                                   int x) {
    return (wins & ~mask) | NewWins(own, mask, x);
}
[[gnu::always_inline]] inline Bitboard WinsAfter(Bitboard wins, Bitboard own, Bitboard mask,
                                                 int x) {
    return Join(WinsAfter(Split(wins), Split(own), Split(mask), x));
}

}  // namespace

Bitboard WinningCells(Bitboard own, Bitboard mask) {
    return Wins(own, mask);
}

Bitboard WinningCellsAfter(Bitboard winsBefore, Bitboard own, Bitboard mask, int cell) {
    return WinsAfter(winsBefore, own, mask, cell);
}

Bitboard ThreatMakerCells(Bitboard own, Bitboard other) {
    return Join(ThreatMakers(Split(own), Split(other)));
}

Bitboard PlayableCells(Bitboard mask) {
    return (mask + kBottom) & kBoard & ~mask;
}

namespace {

// A column's cells never cross from one word to the other, nor does the carry of adding a cell
// to each.
[[gnu::always_inline]] inline BoardWords PlayableCells(BoardWords mask) {
    return BoardWords{mask.even + kBottomWords.even, mask.odd + kBottomWords.odd} & kBoardWords &
           ~mask;
}

}  // namespace

int Evaluate(const Position& position) {
    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard me = position.pieces[side];
    const Bitboard opp = position.pieces[side ^ 1];
    const Bitboard myWins = WinningCells(me, mask);
    const Bitboard oppWins = WinningCells(opp, mask);
    return ThreatPoints(Split(myWins), Split(oppWins), side) -
           ThreatPoints(Split(oppWins), Split(myWins), side ^ 1) + position.centre[side] -
           position.centre[side ^ 1];
}

// ---- Search ----

namespace {

// Memory for a table of random accesses: on large pages (where the system has them) a look-up
// misses the address cache far less often.
void* TableMemory(std::size_t bytes) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (!memory) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

}  // namespace

Engine::Engine(int tableBits)
    : tableBytes_(sizeof(Entry) << tableBits),
      tableMask_((uint64_t{1} << tableBits) - 1),
      tableBits_(tableBits) {
    table_ = static_cast<Entry*>(TableMemory(tableBytes_));
    std::uninitialized_fill_n(table_, std::size_t{1} << tableBits, Entry{});
}

Engine::~Engine() {
    std::free(table_);
    std::free(solveTable_);
}

void Engine::Clear() {
    std::fill_n(table_, tableMask_ + 1, Entry{});
    if (solveTable_) std::fill_n(solveTable_, solveMask_ + 1, SolveEntry{});
    for (auto& side : history_) std::fill(std::begin(side), std::end(side), 0);
}

void Engine::Start(const SearchLimits& limits) {
    limits_ = limits;
    started_ = Seconds();
    nodes_ = 0;
    checkAt_ = kCheckEvery;
    aborted_ = false;
}

void Engine::Check() {
    checkAt_ = nodes_ + kCheckEvery;
    if (OutOfTime()) aborted_ = true;
}

bool Engine::OutOfTime() {
    if (nodes_ >= limits_.maxNodes) return true;
    if (limits_.stop && limits_.stop->load(std::memory_order_relaxed)) return true;
    return Seconds() - started_ >= limits_.maxSeconds;
}

namespace {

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
constexpr CentreOrderTable kCentreOrderTable;

// The guard bit of every column.
constexpr Bitboard kGuards = kBottom << kEngineRows;

// The set of columns that hold a cell of `cells`, at most one a column, as an index of
// kCentreOrderTable: bits 0..5 the even columns 0, 2, .., 10, bits 6..10 the odd ones 1, 3, .., 9.
// Adding the nine cells of every column carries each non-empty column into its guard bit, and
// one multiplication a word gathers the guard bits (bit 9 + 10 k) into adjacent bits. No two
// partial products meet, so nothing carries into the gathered bits.
int ColumnSet(BoardWords cells) {
    const BoardWords guards =
        BoardWords{cells.even + kBoardWords.even, cells.odd + kBoardWords.odd} & Split(kGuards);
    constexpr uint64_t kGatherEven =
        (1ULL << 49) | (1ULL << 40) | (1ULL << 31) | (1ULL << 22) | (1ULL << 13) | (1ULL << 4);
    constexpr uint64_t kGatherOdd =
        (1ULL << 50) | (1ULL << 41) | (1ULL << 32) | (1ULL << 23) | (1ULL << 14);
    return static_cast<int>((guards.even * kGatherEven) >> 58) |
           static_cast<int>((guards.odd * kGatherOdd) >> 59) << 6;
}

// Of each cell (by its bit), the cell above it on the board (none above the top row).
struct AboveTable {
    BoardWords cell[128];
    constexpr AboveTable() : cell() {
        for (int column = 0; column < kEngineColumns; ++column) {
            for (int row = 0; row + 1 < kEngineRows; ++row) {
                cell[CellBit(column, row)] = Split(One << CellBit(column, row + 1));
            }
        }
    }
};
constexpr AboveTable kAbove;

// Two cells or more.
[[gnu::always_inline]] inline bool Several(BoardWords b) {
    return ((b.even & (b.even - 1)) | (b.odd & (b.odd - 1))) != 0 || (b.even && b.odd);
}

// The moves the side to move may play (of `playable`, the other side's winning cells `oppWins`;
// `forced`: those of them it has to block): the one block if there is one, never a cell under a
// winning cell of the other side's. None where it has lost: two cells to block, or no move but
// under one.
[[gnu::always_inline]] inline BoardWords MovesToPlay(BoardWords playable, BoardWords oppWins,
                                                     BoardWords forced) {
    if (forced) return Several(forced) ? BoardWords{} : forced & ~(oppWins >> 1);
    return playable & ~(oppWins >> 1);
}

}  // namespace

// A node at depth 0 and not the last cell: the tests every node makes (two threats or none but
// under a threat lose, no win before our next move), then the evaluation. Inline in Frontier,
// which makes its arguments from the parent's.
[[gnu::always_inline]] inline int Engine::Leaf(BoardWords playable, BoardWords myWins,
                                               BoardWords oppWins, int moves, int centre, int alpha,
                                               int beta, int ply, const int* threats) {
    if (!MovesToPlay(playable, oppWins, playable & oppWins)) return -(kWinScore - ply - 1);
    const int most = kWinScore - ply - 2;
    if (beta > most && alpha >= most) return most;
    if (threats) return *threats + centre;
    const int side = moves & 1;
    return ThreatPoints(myWins, oppWins, side) - ThreatPoints(oppWins, myWins, side ^ 1) + centre;
}

// A node at depth 1: its moves in the centre order, each child a leaf.
int Engine::Frontier(const Node& node, BoardWords makers, int alpha, int beta, int ply) {
    if (++nodes_ >= checkAt_) Check();
    if (aborted_) return 0;
    if (node.moves >= kEngineCells - 1) return 0;

    const BoardWords mask = node.mask;
    const BoardWords playable = PlayableCells(mask);
    const BoardWords forced = playable & node.oppWins;
    const BoardWords moves = MovesToPlay(playable, node.oppWins, forced);
    if (!moves) return -(kWinScore - ply - 1);
    const int most = kWinScore - ply - 2;
    if (beta > most) {
        beta = most;
        if (alpha >= beta) return beta;
    }

    // The node's data in locals: the count of nodes written as the children are searched could
    // otherwise be the node's own words for all the compiler knows.
    const BoardWords me = node.me, myWins = node.myWins, oppWins = node.oppWins;
    const BoardWords opp = mask ^ me;
    const int childMoves = node.moves + 1, centre = node.centre;
    // The last cell cannot be a win any more: each leaf a draw.
    const bool drawn = childMoves >= kEngineCells - 1;
    const CentreOrdered& ordered = kCentreOrderTable.sets[ColumnSet(moves)];
    const int n = ordered.count;
    int best = -kWinScore - 1;
    int bestMove = ordered.columns[0];
    int searched = 0;
    // Where no threat has to be blocked, no move is on a winning cell of either side; one that
    // makes no new winning cell leaves both sides' the same, and their points, found once.
    int sameThreats = 0;
    bool sameThreatsKnown = false;
    for (int i = 0; i < n; ++i) {
        const int column = ordered.columns[i];
        const BoardWords cell = moves & ColumnWords(column);
        const int x = LowestBit(cell);
        // The mover has no winning cell it could play now, so none under its piece. (No line
        // through x has x among its cells, so the pieces before it give the same.)
        const BoardWords added = makers & cell ? NewWinsOf(me, opp, x) : BoardWords{};
        const BoardWords moverWins = myWins | added;
        const int* threats = nullptr;
        if (!forced && !added) {
            if (!sameThreatsKnown) {
                sameThreats = ThreatPoints(oppWins, myWins, childMoves & 1) -
                              ThreatPoints(myWins, oppWins, node.moves & 1);
                sameThreatsKnown = true;
            }
            threats = &sameThreats;
        }
        ++searched;
        // The leaf's moves: the node's but the one played, and the cell above it.
        const BoardWords childPlayable = (playable ^ cell) | kAbove.cell[x];
        // The cell is one of the other side's winning cells only when it blocks the one.
        const BoardWords childWins = forced ? oppWins ^ cell : oppWins;
        const int score =
            drawn ? 0
                  : -Leaf(childPlayable, childWins, moverWins, childMoves,
                          -(centre + kCentreWeight[column]), -beta, -alpha, ply + 1, threats);
        if (score > best) {
            best = score;
            bestMove = column;
            if (score > alpha) alpha = score;
            if (alpha >= beta) {
                ++history_[node.moves & 1][x];
                break;
            }
        }
    }
    nodes_ += searched;
    if (ply == 0) rootMove_ = bestMove;
    return best;
}

// The side to move's winning cells come from the parent (its opponent's, less the cell just
// taken). The parent blocked a single threat and never played under one, so the side to move
// has no win at once here: only the root has to look for one.
int Engine::Negamax(const Node& node, BoardWords makers, int depth, int alpha, int beta, int ply) {
    if (++nodes_ >= checkAt_) Check();
    if (aborted_) return 0;

    const int side = node.moves & 1;
    const BoardWords mask = node.mask;
    // The last cell cannot be a win any more: a draw.
    if (node.moves >= kEngineCells - 1) return 0;

    const BoardWords playable = PlayableCells(mask);
    const BoardWords forced = playable & node.oppWins;
    const BoardWords moves = MovesToPlay(playable, node.oppWins, forced);
    if (!moves) return -(kWinScore - ply - 1);

    // No win is possible before our next move.
    const int most = kWinScore - ply - 2;
    if (beta > most) {
        beta = most;
        if (alpha >= beta) return beta;
    }

    const uint64_t key = node.key;
    const uint64_t* pieceKeys = kPieceKeys.key[side];
    Entry* entry = &table_[key & tableMask_];
    int first = -1;
    if (entry->bound != 0 && entry->key == key) {
        first = entry->move == 0xFF ? -1 : entry->move;
        // The root always searches: it has to name its move.
        if (entry->depth >= depth && ply > 0) {
            const int score = FromTable(entry->score, ply);
            if (entry->bound == 1) return score;
            if (entry->bound == 2) alpha = std::max(alpha, score);
            if (entry->bound == 3) beta = std::min(beta, score);
            if (alpha >= beta) return score;
        }
    }

    // The moves in the order they are searched: the table's move, then by history, ties by
    // the centre order (the centre order alone just above the leaves). The first is picked as
    // the keys are made and the rest sorted only when it has not cut the node off, as it often
    // does.
    const CentreOrdered& ordered = kCentreOrderTable.sets[ColumnSet(moves)];
    const int n = ordered.count;
    const BoardWords opp = mask ^ node.me;
    int keys[kEngineColumns];
    int cells[kEngineColumns];  // the bit of each move's cell
    const int* history = history_[side];
    int pick = 0;  // the move searched first: the first of the highest keys
    for (int i = 0; i < n; ++i) {
        const int column = ordered.columns[i];
        cells[i] = LowestBit(moves & ColumnWords(column));
        keys[i] = column == first ? INT32_MAX : history[cells[i]];
        if (keys[i] > keys[pick]) pick = i;
    }
    // The children's table entries are fetched from memory together, ahead of their use.
    if (depth >= 3) {
        for (int i = 0; i < n; ++i) {
            __builtin_prefetch(&table_[(key ^ pieceKeys[cells[i]]) & tableMask_]);
        }
    }
    // Where the other side's moves below can make a new winning cell.
    const BoardWords childMakers = ThreatMakers(opp, node.me);
    const int alphaAtStart = alpha;
    int best = -kWinScore - 1;
    int bestMove = -1;
    int order[kEngineColumns];  // after the first: the rest
    for (int i = 0; i < n; ++i) {
        if (i == 1) {
            int count = 0;
            for (int j = 0; j < n; ++j) {
                if (j == pick) continue;
                int at = count++;
                for (; at > 0 && keys[order[at - 1]] < keys[j]; --at) order[at] = order[at - 1];
                order[at] = j;
            }
        }
        if (i > 0) pick = order[i - 1];
        const int column = ordered.columns[pick];
        if (bestMove < 0) bestMove = column;
        const int x = cells[pick];
        const BoardWords cell = moves & ColumnWords(column);
        Node child;
        child.me = opp;
        child.mask = mask | cell;
        child.myWins = forced ? node.oppWins ^ cell : node.oppWins;  // the block's cell taken
        // The mover's winning cells after its piece, from those before it (none of which it
        // could play now, so none under the piece).
        child.oppWins = node.myWins | (makers & cell ? NewWinsOf(node.me, opp, x) : BoardWords{});
        child.moves = node.moves + 1;
        child.centre = -(node.centre + kCentreWeight[column]);
        child.key = key ^ pieceKeys[x];
        const int score = depth == 2
                              ? -Frontier(child, childMakers, -beta, -alpha, ply + 1)
                              : -Negamax(child, childMakers, depth - 1, -beta, -alpha, ply + 1);
        if (aborted_) return 0;
        if (score > best) {
            best = score;
            bestMove = column;
            if (score > alpha) alpha = score;
            if (alpha >= beta) {
                history_[side][x] += depth * depth;
                break;
            }
        }
    }
    if (ply == 0) rootMove_ = bestMove;
    {
        entry->key = key;
        entry->score = static_cast<int16_t>(ToTable(best, ply));
        entry->depth = static_cast<uint8_t>(depth);
        entry->bound = best <= alphaAtStart ? 3 : best >= beta ? 2 : 1;
        entry->move = static_cast<uint8_t>(bestMove);
    }
    return best;
}

SearchResult Engine::Search(const Position& position, const SearchLimits& limits) {
    SearchResult result;
    Start(limits);
    const Bitboard mask = position.Mask();
    const Bitboard playable = PlayableCells(mask);
    const Bitboard oppWins = WinningCells(position.pieces[position.Side() ^ 1], mask);
    const Bitboard myWins = WinningCells(position.pieces[position.Side()], mask);
    const Bitboard wins = myWins & playable;
    // Something to play whatever the search finds: a win, a block, a safe move, any move.
    Bitboard fallback = wins ? wins : (playable & oppWins) ? (playable & oppWins) : playable;
    if (fallback & ~(oppWins >> 1)) fallback &= ~(oppWins >> 1);
    result.column = FirstColumn(fallback);
    if (wins || !playable) {
        result.score = wins ? kWinScore : 0;
        return result;
    }
    const int side = position.Side();
    const Node root{Split(position.pieces[side]),
                    Split(mask),
                    Split(myWins),
                    Split(oppWins),
                    position.moves,
                    position.centre[side] - position.centre[side ^ 1],
                    PositionKey(position)};
    const BoardWords makers = ThreatMakers(root.me, root.mask ^ root.me);
    const int remaining = kEngineCells - position.moves;
    for (int depth = 1; depth <= std::min(limits.maxDepth, remaining); ++depth) {
        rootMove_ = -1;
        const int score = depth == 1
                              ? Frontier(root, makers, -kWinScore - 1, kWinScore + 1, 0)
                              : Negamax(root, makers, depth, -kWinScore - 1, kWinScore + 1, 0);
        if (aborted_) break;
        if (rootMove_ >= 0) result.column = rootMove_;
        result.score = score;
        result.depth = depth;
        if (score > kMateBound || score < -kMateBound) break;
    }
    result.nodes = nodes_;
    result.seconds = Seconds() - started_;
    return result;
}

// ---- Solver ----
//
// A null-window negamax to the end of the game: the side to move never plays a move that loses
// at once (the search's rule), so a node knows before it searches that its value lies between
// the loss after the opponent's next-but-one move and the win with its own next-but-one piece.
// The window test tells "value > alpha" from "value <= alpha"; the root narrows the value by such
// tests, each cheap for the bounds the table keeps of the tests before. A test that fails says
// how far (fail-soft), a tighter bound for the root and the table. The table's entries are
// facts of the position, true in every game, and so kept from move to move.

namespace {

constexpr int kNoLower = -128;
constexpr int kNoUpper = 127;
constexpr int kSolveBitsAbove = 1;  // the solver's table: twice the search's entries
// From how many empty cells on a node looks its children up in the table before it searches
// one: nearer the end the subtrees are too small to pay for the wait on memory.
constexpr int kSolveLookAheadEmpty = 20;

// The value of the side to move when the opponent wins with its next piece.
constexpr int LossNext(int moves) {
    return -((kEngineCells - moves) / 2);
}

}  // namespace

// Each key has a bucket of two entries: the first keeps the position nearest the start of the
// game (the largest tree behind it), the second whatever came last.
const Engine::SolveEntry* Engine::SolveFind(uint64_t key) const {
    const SolveEntry* bucket = &solveTable_[(key & solveMask_) & ~uint64_t{1}];
    const uint64_t check = key;
    if (bucket[0].used && bucket[0].check == check) return &bucket[0];
    if (bucket[1].used && bucket[1].check == check) return &bucket[1];
    return nullptr;
}

void Engine::SolveKeep(uint64_t key, int moves, int lower, int upper, int move) {
    SolveEntry* bucket = &solveTable_[(key & solveMask_) & ~uint64_t{1}];
    const uint64_t check = key;
    const auto used = static_cast<uint8_t>(moves + 1);
    SolveEntry* entry = nullptr;
    for (int k = 0; k < 2 && !entry; ++k) {
        if (bucket[k].used && bucket[k].check == check) entry = &bucket[k];
    }
    if (entry) {
        lower = std::max<int>(lower, entry->lower);
        upper = std::min<int>(upper, entry->upper);
        if (move < 0) move = entry->move;
    } else {
        entry = !bucket[0].used || bucket[0].used >= used ? &bucket[0] : &bucket[1];
        if (entry == &bucket[0]) bucket[1] = bucket[0];
    }
    *entry = SolveEntry{check, static_cast<int8_t>(lower), static_cast<int8_t>(upper),
                        static_cast<uint8_t>(move), used};
}

// The solver's child after the side to move's piece in the cell (its bit x).
Engine::Node Engine::Child(const Node& node, BoardWords cell, int x) {
    const BoardWords opp = node.mask ^ node.me;
    return {opp,
            node.mask | cell,
            node.oppWins & ~cell,
            (node.myWins & ~cell) | NewWinsOf(node.me, opp, x),
            node.moves + 1,
            0,
            node.key ^ kPieceKeys.key[node.moves & 1][x]};
}

int Engine::SolveNode(const Node& node, int alpha, int beta, BoardWords last) {
    ++nodes_;
    if ((nodes_ & 1023) == 0 && OutOfTime()) aborted_ = true;
    if (aborted_) return 0;

    // The node's data in locals (the count of nodes written below could otherwise be them).
    const BoardWords me = node.me, mask = node.mask, myWins = node.myWins, oppWins = node.oppWins;
    const int moves = node.moves;
    const uint64_t key = node.key;
    const BoardWords playable = PlayableCells(mask);
    BoardWords next = MovesToPlay(playable, oppWins, playable & oppWins);
    if (!next) return LossNext(moves);
    // Two cells or one left, neither a win for anybody now: a draw.
    if (moves >= kEngineCells - 2) return 0;

    // We survive the opponent's next piece and cannot win with this one.
    const int lowest = LossNext(moves + 2);
    const int highest = WinValue(moves + 2);
    if (alpha < lowest) {
        alpha = lowest;
        if (alpha >= beta) return alpha;
    }
    if (beta > highest) {
        beta = highest;
        if (alpha >= beta) return beta;
    }
    // A node with one move is not kept in the table (its child is): it passes the window on.
    if (!Several(next)) {
        const int x = LowestBit(next);
        return -SolveNode(Child(node, next, x), -beta, -alpha, next);
    }
    int first = -1;
    if (const SolveEntry* entry = SolveFind(key)) {
        if (entry->upper < beta) {
            beta = entry->upper;
            if (alpha >= beta) return beta;
        }
        if (entry->lower > alpha) {
            alpha = entry->lower;
            if (alpha >= beta) return alpha;
        }
        first = entry->move == 0xFF ? -1 : entry->move;
    }

    const BoardWords opp = mask ^ me;
    const uint64_t* words = kPieceKeys.key[moves & 1];
    const int alphaAtStart = alpha;
    // The most any move is worth as far as the tests below show (fail-soft: a test that ends
    // below alpha says how far below, a bound the root and the table use).
    int best = lowest;
    int bestMove = -1;
    // The table's move first: it often refutes the window alone, before the others are
    // looked at.
    if (first >= 0 && (next & ColumnWords(first))) {
        const BoardWords cell = next & ColumnWords(first);
        const int score = -SolveNode(Child(node, cell, LowestBit(cell)), -beta, -alpha, cell);
        if (aborted_) return 0;
        if (score >= beta) {
            SolveKeep(key, moves, score, kNoUpper, first);
            return score;
        }
        bestMove = first;
        best = std::max(best, score);
        if (score > alpha) alpha = score;
        next &= ~cell;
    }

    // The others by the winning cells they leave the mover (more for one the opponent must
    // take at once, for those on the rows the mover's parity favours, less for those just
    // above the opponent's), ties by the centre order.
    const BoardWords goodRows = (moves & 1) ? kEvenRowWords : kOddRowWords;
    const CentreOrdered& ordered = kCentreOrderTable.sets[ColumnSet(next)];
    const int n = ordered.count;
    BoardWords cells[kEngineColumns];
    BoardWords newWins[kEngineColumns];
    uint64_t keys[kEngineColumns];
    int order[kEngineColumns];
    int rank[kEngineColumns];
    unsigned forcing = 0;
    // The children's buckets are fetched from memory together, while the moves are ordered
    // (a child a forced move leads to is not in the table, but which is is known only after).
    for (int i = 0; i < n; ++i) {
        const BoardWords cell = next & ColumnWords(ordered.columns[i]);
        __builtin_prefetch(
            &solveTable_[((key ^ words[LowestBit(cell)]) & solveMask_) & ~uint64_t{1}]);
    }
    for (int i = 0; i < n; ++i) {
        const BoardWords cell = next & ColumnWords(ordered.columns[i]);
        const int x = LowestBit(cell);
        const BoardWords wins = (myWins & ~cell) | NewWinsOf(me, opp, x);
        cells[i] = cell;
        newWins[i] = wins;
        keys[i] = key ^ words[x];
        // Every move keeps the cells the mover had (none is playable): only the new ones differ.
        const BoardWords added = wins & ~myWins;
        int k = 0;
        if (added & ((playable & ~cell) | (cell << 1))) {
            // The opponent's one move is forced: that node is not in the table.
            forcing |= 1u << i;
            k = 12;
        }
        // The cell on top of the opponent's last piece: answering in the same column keeps
        // the parity of the cells left there, the endgame's usual way to win or hold.
        if (cell == (last << 1)) k += 16;
        if (added) {
            k += 4 * CountFew(added) + 2 * CountFew(added & goodRows) -
                 CountFew(added & (oppWins << 1));
        }
        int at = i;
        while (at > 0 && rank[at - 1] < k) {
            rank[at] = rank[at - 1];
            order[at] = order[at - 1];
            --at;
        }
        rank[at] = k;
        order[at] = i;
    }
    // A child the table already holds can settle the window before any is searched: one
    // that refutes it ends the node, one that cannot raise alpha is passed over.
    unsigned skip = 0;
    if (n > 1 && kEngineCells - moves >= kSolveLookAheadEmpty) {
        for (int i = 0; i < n; ++i) {
            if (forcing >> i & 1) continue;
            const SolveEntry* child = SolveFind(keys[i]);
            if (!child) continue;
            if (-child->upper >= beta) {
                SolveKeep(key, moves, -child->upper, kNoUpper, ordered.columns[i]);
                return -child->upper;
            }
            if (-child->lower <= alpha) {
                skip |= 1u << i;
                best = std::max(best, -child->lower);
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        const int i = order[j];
        if (skip >> i & 1) continue;
        const Node child{opp, mask | cells[i], oppWins & ~cells[i], newWins[i], moves + 1,
                         0,   keys[i]};
        const int score = -SolveNode(child, -beta, -alpha, cells[i]);
        if (aborted_) return 0;
        if (score >= beta) {
            SolveKeep(key, moves, score, kNoUpper, ordered.columns[i]);
            return score;
        }
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                bestMove = ordered.columns[i];
            }
        }
    }
    // Where every move failed low, none is better than another: the entry keeps the move it
    // had, if any.
    SolveKeep(key, moves, best > alphaAtStart ? best : kNoLower, best,
              best > alphaAtStart ? bestMove : -1);
    return best;
}

int Engine::SolveWindow(const Position& position, int alpha, int beta) {
    const Bitboard mask = position.Mask();
    const Bitboard me = position.pieces[position.Side()];
    const Bitboard opp = position.pieces[position.Side() ^ 1];
    const Node root{
        Split(me),      Split(mask), Split(WinningCells(me, mask)), Split(WinningCells(opp, mask)),
        position.moves, 0,           PositionKey(position)};
    return SolveNode(root, alpha, beta, BoardWords{});
}

// The first column of the centre order among `moves` whose child holds the opponent to at most
// -value, that is, keeps at least `value` for the side to move; -1 when the limits end it.
int Engine::SolveKeeping(const Position& position, Bitboard moves, int value) {
    for (int column : kCentreOrder) {
        if (!HasColumn(moves, column)) continue;
        Position child = position;
        child.Play(column);
        const int r = -SolveWindow(child, -value, -value + 1);
        if (aborted_) return -1;
        if (r >= value) return column;
    }
    return -1;
}

SolveResult Engine::Solve(const Position& position, const SearchLimits& limits) {
    SolveResult result;
    Start(limits);
    if (!solveTable_) {
        const int bits = tableBits_ + kSolveBitsAbove;
        solveTable_ = static_cast<SolveEntry*>(TableMemory(sizeof(SolveEntry) << bits));
        solveMask_ = (uint64_t{1} << bits) - 1;
        std::uninitialized_fill_n(solveTable_, solveMask_ + 1, SolveEntry{});
    }
    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard playable = PlayableCells(mask);
    const Bitboard myWins = WinningCells(position.pieces[side], mask);
    const Bitboard oppWins = WinningCells(position.pieces[side ^ 1], mask);
    if (myWins & playable || !playable) {
        result.solved = true;
        result.exact = true;
        result.column = playable ? FirstColumn(myWins & playable) : -1;
        result.value = playable ? WinValue(position.moves) : 0;
        return Finish(result);
    }
    // A move that loses at once has the value of every move when all do.
    Bitboard next = playable & oppWins ? playable & oppWins : playable;
    if (next & ~(oppWins >> 1)) next &= ~(oppWins >> 1);

    // First win, draw or loss, and a move that keeps it: a win never let go, a draw never lost.
    int low = LossNext(position.moves);
    int high = WinValue(position.moves + 2);
    const int r = SolveWindow(position, 0, 1);
    if (aborted_) return Finish(result);
    if (r > 0) {
        low = r;
    } else {
        high = r;
        if (high == 0) {
            const int d = SolveWindow(position, -1, 0);
            if (aborted_) return Finish(result);
            if (d > -1) low = 0;
            high = d > -1 ? 0 : d;
        }
    }
    // Then the value itself, by window tests that halve the range left: the quickest win,
    // the longest defence. Each time a win or a draw is proved worth more, the move that
    // keeps that much is found (cheaply, the table just filled): where the limits end it,
    // the best proved so far stands with its move.
    bool keep = low >= 0 || low == high;
    while (true) {
        if (keep) {
            const int column = low > LossNext(position.moves) ? SolveKeeping(position, next, low)
                                                              : FirstColumn(next);
            if (aborted_) break;
            result.solved = true;
            result.column = column;
            result.value = low;
            result.exact = low == high;
        }
        if (low >= high) break;
        const int middle = low + (high - low) / 2;
        const int w = SolveWindow(position, middle, middle + 1);
        if (aborted_) break;
        if (w <= middle) {
            high = w;
            keep = low == high && !result.exact;
        } else {
            low = w;
            keep = low >= 0 || low == high;
        }
    }
    return Finish(result);
}

SolveResult Engine::Finish(SolveResult result) const {
    result.nodes = nodes_;
    result.seconds = Seconds() - started_;
    return result;
}

// ---- Random ----

uint64_t Random::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// ---- Levels ----

namespace {

// Of a level's budget, the time the game takes to show the move (the letter in the column
// field, the waits around it) is not the engine's.
constexpr int kShowMilliseconds = 400;
// How far from the end the levels with a solver try it, and on how many nodes.
constexpr int kSolveEmptyFour = 44;
constexpr int64_t kSolveNodesFour = 2'000'000;
constexpr int kSolveEmptyFive = 56;
constexpr int64_t kSolveNodesFive = 8'000'000;
// Of the time, the solve's most: the rest is the search's when the solve does not finish.
constexpr double kSolveShare = 0.75;

}  // namespace

const LevelSettings& Level(int level) {
    static constexpr LevelSettings kLevels[] = {
        {2, 20'000, 50, 1000, 0, 0},
        {4, 200'000, 15, 1500, 0, 0},
        {7, 1'000'000, 6, 2000, 0, 0},
        {10, 4'000'000, 2, 3000, kSolveEmptyFour, kSolveNodesFour},
        {kMaxDepth, 12'000'000, 0, 2000, kSolveEmptyFive, kSolveNodesFive},
    };
    return kLevels[std::clamp(level, kLowestLevel, kHighestLevel) - 1];
}

double ThinkingSeconds(int level, double budgetScale) {
    // The rest of the budget goes to showing the move.
    return std::max(0, Level(level).budgetMilliseconds - kShowMilliseconds) * budgetScale / 1000.0;
}

SearchLimits SolveLimits(int level, double budgetScale) {
    SearchLimits limits;
    limits.maxNodes =
        static_cast<int64_t>(static_cast<double>(Level(level).solveNodes) * budgetScale);
    limits.maxSeconds = ThinkingSeconds(level, budgetScale) * kSolveShare;
    return limits;
}

Choice ChooseColumn(Engine& engine, const Position& position, int level, Random& random,
                    const std::atomic<bool>* stop, double budgetScale, bool solver) {
    const LevelSettings& settings = Level(level);
    Choice choice;
    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard playable = PlayableCells(mask);
    const Bitboard wins = WinningCells(position.pieces[side], mask) & playable;
    if (wins) {
        choice.column = FirstColumn(wins);
        return choice;
    }
    const Bitboard oppWins = WinningCells(position.pieces[side ^ 1], mask);
    if (playable & oppWins) {
        choice.column = FirstColumn(playable & oppWins);
        return choice;
    }
    const Bitboard safe = playable & ~(oppWins >> 1);
    if (Count(safe) <= 1) {
        choice.column = FirstColumn(safe ? safe : playable);
        return choice;
    }

    double seconds = ThinkingSeconds(level, budgetScale);
    auto nodes = static_cast<int64_t>(static_cast<double>(settings.nodes) * budgetScale);
    if (solver && kEngineCells - position.moves <= settings.solveEmpty) {
        SearchLimits limits = SolveLimits(level, budgetScale);
        limits.stop = stop;
        choice.solve = engine.Solve(position, limits);
        if (choice.solve.solved) {
            choice.column = choice.solve.column;
            choice.solved = true;
            return choice;
        }
        seconds = std::max(0.0, seconds - choice.solve.seconds);
        nodes = std::max<int64_t>(nodes / 3, nodes - choice.solve.nodes);
    }
    SearchLimits limits;
    limits.maxDepth = settings.depth;
    limits.maxNodes = nodes;
    limits.maxSeconds = seconds;
    limits.stop = stop;
    choice.search = engine.Search(position, limits);
    choice.searched = true;
    choice.column = choice.search.column;
    if (settings.worsePercent > 0 && random.Below(100) < settings.worsePercent) {
        int others[kEngineColumns];
        int n = 0;
        for (int column : kCentreOrder) {
            if (column != choice.column && HasColumn(safe, column)) others[n++] = column;
        }
        if (n > 0) {
            choice.column = others[random.Below(n)];
            choice.worse = true;
        }
    }
    return choice;
}
