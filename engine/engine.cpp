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
    for (int c = 0; c < kEngineColumns; ++c) b |= One << (c * kColumnBits);
    return b;
}
constexpr Bitboard kBottom = BottomRow();
constexpr Bitboard kBoard = kBottom * ((One << kEngineRows) - 1);

constexpr Bitboard ColumnMask(int column) {
    return ((One << kEngineRows) - 1) << (column * kColumnBits);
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

// Rows 1, 3, 5, 7, 9 as the players count them (bit rows 0, 2, 4, 6, 8).
constexpr Bitboard OddRows() {
    Bitboard b = 0;
    for (int r = 0; r < kEngineRows; r += 2) b |= kBottom << r;
    return b;
}
constexpr Bitboard kOddRows = OddRows();
constexpr Bitboard kEvenRows = kBoard & ~kOddRows;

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
int CountFew(Bitboard b) {
    int n = 0;
    for (auto x = static_cast<uint64_t>(b); x; x &= x - 1) ++n;
    for (auto x = static_cast<uint64_t>(b >> 64); x; x &= x - 1) ++n;
    return n;
}

// The index of the lowest set bit of a board that has one.
int LowestBit(Bitboard b) {
    const auto low = static_cast<uint64_t>(b);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(b >> 64));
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

bool HasFour(Bitboard p) {
    for (int s : {1, kColumnBits, kColumnBits - 1, kColumnBits + 1}) {
        const Bitboard m = p & (p >> s);
        if (m & (m >> (2 * s))) return true;
    }
    return false;
}

uint64_t Hash(Bitboard a, Bitboard b) {
    uint64_t h = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<uint64_t>(a >> 64) * 0xC2B2AE3D27D4EB4FULL;
    h ^= (h >> 29) ^ static_cast<uint64_t>(b) * 0x165667B19E3779F9ULL;
    h ^= static_cast<uint64_t>(b >> 64) * 0x27D4EB2F165667C5ULL;
    return h ^ (h >> 32);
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
[[gnu::always_inline]] inline int ThreatPoints(Bitboard wins, Bitboard otherWins, int player) {
    const Bitboard goodRows = player == 0 ? kOddRows : kEvenRows;
    const Bitboard dead = wins & (otherWins << 1);
    const Bitboard live = wins & ~dead;
    if (!live) return 0;
    return 12 * CountFew(live) + 10 * CountFew(live & goodRows) + 40 * CountFew(live & (live >> 1));
}

}  // namespace

// ---- Position ----

bool Position::CanPlay(int column) const {
    return column >= 0 && column < kEngineColumns &&
           (Mask() & (One << (column * kColumnBits + kEngineRows - 1))) == 0;
}

int Position::Height(int column) const {
    return Count(Mask() & ColumnCells(column));
}

void Position::Put(int column, int row, int side) {
    pieces[side] |= One << (column * kColumnBits + row);
    centre[side] += kCentreWeight[column];
    ++moves;
}

void Position::Play(int column) {
    const Bitboard mask = Mask();
    const Bitboard cell = (mask + (One << (column * kColumnBits))) & ColumnCells(column) & ~mask;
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

// The cells that complete a line of four along one direction (shift s).
template <int s>
Bitboard LineWins(Bitboard own) {
    const Bitboard up = (own << s) & (own << (2 * s));
    const Bitboard down = (own >> s) & (own >> (2 * s));
    return (up & ((own << (3 * s)) | (own >> s))) | (down & ((own << s) | (own >> (3 * s))));
}

// WinningCells, inline in the search.
[[gnu::always_inline]] inline Bitboard Wins(Bitboard own, Bitboard mask) {
    // Vertical: three below the cell.
    const Bitboard r = ((own << 1) & (own << 2) & (own << 3)) | LineWins<kColumnBits>(own) |
                       LineWins<kColumnBits - 1>(own) | LineWins<kColumnBits + 1>(own);
    return r & kBoard & ~mask;
}

// ---- The cells a new piece makes winning ----
//
// A piece dropped into cell x can only add winning cells on the lines through x. The board is
// moved so that x sits at bit kCentre, and along each of the three lines that are not vertical
// the seven cells x - 3 s .. x + 3 s (at fixed bits now) are gathered into seven bits by one
// multiplication, for the pieces and for the empty cells; a table gives from the two patterns
// the cells of the line that complete four with x, and a second table puts them back on the
// board. Cells beyond the board, guard bits included, are neither empty nor owned, so a line
// that leaves the board ends there.
constexpr int kCentre = 33;  // room for x - 33, the farthest cell of a diagonal below it

// Bit k (0..6) of the line's pattern is the cell x + (k - 3) s.
constexpr int LineBit(int s, int k) {
    return kCentre + (k - 3) * s;
}
// The bits of the line in the lower 64 of the moved board, and the multiplier that gathers bit
// k of the line into bit 57 + k: its partial products fall on distinct bits (s > 6), so no
// carry reaches the gathered ones, and those of other pairs land below 57 or above 63.
constexpr uint64_t LineMask(int s) {
    uint64_t m = 0;
    for (int k = 0; k < 7; ++k) {
        if (LineBit(s, k) < 64) m |= uint64_t{1} << LineBit(s, k);
    }
    return m;
}
constexpr uint64_t LineGather(int s) {
    uint64_t m = 0;
    for (int k = 0; k < 7; ++k) {
        if (LineBit(s, k) < 64) m |= uint64_t{1} << (57 + k - LineBit(s, k));
    }
    return m;
}

template <int s>
int LinePattern(Bitboard moved) {
    const auto low = static_cast<uint64_t>(moved);
    int pattern = static_cast<int>(((low & LineMask(s)) * LineGather(s)) >> 57);
    if constexpr (LineBit(s, 6) >= 64) {
        pattern |= static_cast<int>((moved >> LineBit(s, 6)) & 1) << 6;
    }
    return pattern;
}

// For the seven cells of a line (own pieces, empty cells; the middle one, x, owned): the empty
// cells that complete four with x.
struct LineWinTable {
    uint8_t wins[1 << 14];
    constexpr LineWinTable() : wins() {
        for (int index = 0; index < (1 << 14); ++index) {
            const int own = (index & 0x7F) | 8, empty = index >> 7;
            int result = 0;
            for (int k = 0; k < 7; ++k) {
                if (k == 3 || !(empty & (1 << k))) continue;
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

// The cells of a line's pattern on the moved board.
struct LineCellTable {
    Bitboard cells[3][1 << 7];
    constexpr LineCellTable() : cells() {
        constexpr int steps[3] = {kColumnBits - 1, kColumnBits, kColumnBits + 1};
        for (int d = 0; d < 3; ++d) {
            for (int pattern = 0; pattern < (1 << 7); ++pattern) {
                Bitboard b = 0;
                for (int k = 0; k < 7; ++k) {
                    if (pattern & (1 << k)) b |= One << LineBit(steps[d], k);
                }
                cells[d][pattern] = b;
            }
        }
    }
};
constexpr LineCellTable kLineCells;

template <int s>
[[gnu::always_inline]] inline Bitboard LineNewWins(Bitboard own, Bitboard empty, int d) {
    const int index = LinePattern<s>(own) | LinePattern<s>(empty) << 7;
    return kLineCells.cells[d][kLineWins.wins[index]];
}

// The winning cells of `own` after its piece in cell x (given in own and mask), from those
// before it (`wins`, none of them under mask but perhaps x): the same as Wins(own, mask).
[[gnu::always_inline]] inline Bitboard WinsAfter(Bitboard wins, Bitboard own, Bitboard mask,
                                                 int x) {
    const Bitboard empty = kBoard & ~mask;
    const Bitboard movedOwn = x >= kCentre ? own >> (x - kCentre) : own << (kCentre - x);
    const Bitboard movedEmpty = x >= kCentre ? empty >> (x - kCentre) : empty << (kCentre - x);
    // Vertical: the cell above x, when the two below x are owned and it is not the guard bit.
    const auto lowOwn = static_cast<uint64_t>(movedOwn);
    Bitboard found = ((lowOwn >> (kCentre - 1)) & (lowOwn >> (kCentre - 2)) &
                      (static_cast<uint64_t>(movedEmpty) >> (kCentre + 1)) & 1)
                     << (kCentre + 1);
    found |= LineNewWins<kColumnBits - 1>(movedOwn, movedEmpty, 0) |
             LineNewWins<kColumnBits>(movedOwn, movedEmpty, 1) |
             LineNewWins<kColumnBits + 1>(movedOwn, movedEmpty, 2);
    found = x >= kCentre ? found << (x - kCentre) : found >> (kCentre - x);
    // Every cell found is empty: the table's only where the pattern has an empty cell, and the
    // bits moved in from beyond the board are neither empty nor owned.
    return (wins & ~mask) | found;
}

}  // namespace

Bitboard WinningCells(Bitboard own, Bitboard mask) {
    return Wins(own, mask);
}

Bitboard WinningCellsAfter(Bitboard winsBefore, Bitboard own, Bitboard mask, int cell) {
    return WinsAfter(winsBefore, own, mask, cell);
}

Bitboard PlayableCells(Bitboard mask) {
    return (mask + kBottom) & kBoard & ~mask;
}

int Evaluate(const Position& position) {
    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard me = position.pieces[side];
    const Bitboard opp = position.pieces[side ^ 1];
    const Bitboard myWins = WinningCells(me, mask);
    const Bitboard oppWins = WinningCells(opp, mask);
    return ThreatPoints(myWins, oppWins, side) - ThreatPoints(oppWins, myWins, side ^ 1) +
           position.centre[side] - position.centre[side ^ 1];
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
    aborted_ = false;
}

bool Engine::OutOfTime() {
    if (nodes_ >= limits_.maxNodes) return true;
    if (limits_.stop && limits_.stop->load(std::memory_order_relaxed)) return true;
    return Seconds() - started_ >= limits_.maxSeconds;
}

namespace {

// For each set of columns (bit c for column c), those columns in the centre order.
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
                if (set & (1 << column)) entry.columns[entry.count++] = static_cast<int8_t>(column);
            }
        }
    }
};
constexpr CentreOrderTable kCentreOrderTable;

// The guard bit of every column.
constexpr Bitboard kGuards = kBottom << kEngineRows;

// The set of columns (bit c for column c) that hold a cell of `cells`, at most one a column:
// adding the nine cells of every column carries each non-empty column into its guard bit, and
// one multiplication a half gathers the guard bits (bit 9 + 10 k) into adjacent bits. No two
// partial products meet, so nothing carries into the gathered bits.
int ColumnSet(Bitboard cells) {
    const Bitboard guards = (cells + kBoard) & kGuards;
    const auto low = static_cast<uint64_t>(guards);         // columns 0..5, bits 9..59
    const auto high = static_cast<uint64_t>(guards >> 64);  // columns 6..10, bits 5..45
    constexpr uint64_t kGatherLow =
        (1ULL << 49) | (1ULL << 40) | (1ULL << 31) | (1ULL << 22) | (1ULL << 13) | (1ULL << 4);
    constexpr uint64_t kGatherHigh =
        (1ULL << 54) | (1ULL << 45) | (1ULL << 36) | (1ULL << 27) | (1ULL << 18);
    return static_cast<int>((low * kGatherLow) >> 58) | static_cast<int>((high * kGatherHigh) >> 59)
                                                            << 6;
}

}  // namespace

// A node at depth 0: the tests every node makes (a draw, two threats or none but under a
// threat lose, no win before our next move), then the evaluation. Kept apart from Negamax so
// that the nodes just above the leaves evaluate their children inline.
[[gnu::always_inline]] inline int Engine::Leaf(const Position& position, Bitboard myWins,
                                               Bitboard oppWins, int alpha, int beta, int ply) {
    ++nodes_;
    if ((nodes_ & 1023) == 0 && OutOfTime()) aborted_ = true;
    if (aborted_) return 0;
    if (position.moves >= kEngineCells - 1) return 0;

    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard playable = PlayableCells(mask);
    const Bitboard forced = playable & oppWins;
    Bitboard moves = playable;
    if (forced) {
        if (forced & (forced - 1)) return -(kWinScore - ply - 1);
        moves = forced;
    }
    if (!(moves & ~(oppWins >> 1))) return -(kWinScore - ply - 1);
    const int most = kWinScore - ply - 2;
    if (beta > most && alpha >= most) return most;
    return ThreatPoints(myWins, oppWins, side) - ThreatPoints(oppWins, myWins, side ^ 1) +
           position.centre[side] - position.centre[side ^ 1];
}

// The side to move's winning cells come from the parent (its opponent's, less the cell just
// taken). The parent blocked a single threat and never played under one, so the side to move
// has no win at once here: only the root has to look for one.
int Engine::Negamax(const Position& position, Bitboard myWins, Bitboard oppWins, int depth,
                    int alpha, int beta, int ply) {
    ++nodes_;
    if ((nodes_ & 1023) == 0 && OutOfTime()) aborted_ = true;
    if (aborted_) return 0;

    const int side = position.Side();
    const Bitboard mask = position.Mask();
    // The last cell cannot be a win any more: a draw.
    if (position.moves >= kEngineCells - 1) return 0;

    const Bitboard playable = PlayableCells(mask);
    const Bitboard forced = playable & oppWins;
    Bitboard moves = playable;
    if (forced) {
        if (forced & (forced - 1)) return -(kWinScore - ply - 1);
        moves = forced;
    }
    // Never under the opponent's winning cell.
    moves &= ~(oppWins >> 1);
    if (!moves) return -(kWinScore - ply - 1);

    // No win is possible before our next move.
    const int most = kWinScore - ply - 2;
    if (beta > most) {
        beta = most;
        if (alpha >= beta) return beta;
    }
    if (depth <= 0) {
        return ThreatPoints(myWins, oppWins, side) - ThreatPoints(oppWins, myWins, side ^ 1) +
               position.centre[side] - position.centre[side ^ 1];
    }

    // Nodes just above the leaves are cheaper searched than looked up.
    Entry* entry = nullptr;
    uint64_t key = 0;
    int first = -1;
    if (depth >= 2) {
        key = Hash(position.pieces[side], mask);
        entry = &table_[key & tableMask_];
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
    }

    // The moves in the order they are searched: the table's move, then by history, ties by
    // the centre order (the centre order alone just above the leaves). Each is picked when its
    // turn comes, as a cut-off often ends the node after the first.
    const CentreOrdered& ordered = kCentreOrderTable.sets[ColumnSet(moves)];
    const int n = ordered.count;
    int64_t keys[kEngineColumns];
    if (depth >= 2) {
        const int* history = history_[side];
        for (int i = 0; i < n; ++i) {
            const int column = ordered.columns[i];
            keys[i] = column == first ? INT32_MAX : history[LowestBit(moves & ColumnCells(column))];
        }
    }
    // The children's table entries are fetched from memory together, ahead of their use.
    if (depth >= 3) {
        for (int i = 0; i < n; ++i) {
            const Bitboard childMask = mask | (moves & ColumnCells(ordered.columns[i]));
            __builtin_prefetch(&table_[Hash(position.pieces[side ^ 1], childMask) & tableMask_]);
        }
    }
    const int alphaAtStart = alpha;
    int best = -kWinScore - 1;
    int bestMove = -1;
    for (int i = 0; i < n; ++i) {
        int column = ordered.columns[i];
        if (depth >= 2) {
            // The first of the highest keys not yet searched.
            int pick = 0;
            for (int j = 1; j < n; ++j) {
                if (keys[j] > keys[pick]) pick = j;
            }
            column = ordered.columns[pick];
            keys[pick] = INT64_MIN;
        }
        if (bestMove < 0) bestMove = column;
        const Bitboard cell = moves & ColumnCells(column);
        Position child = position;
        child.pieces[side] |= cell;
        child.centre[side] += kCentreWeight[column];
        ++child.moves;
        // The mover's winning cells after its piece, from those before it.
        const Bitboard moverWins =
            WinsAfter(myWins, child.pieces[side], child.Mask(), LowestBit(cell));
        const int score =
            depth == 1
                ? -Leaf(child, oppWins & ~cell, moverWins, -beta, -alpha, ply + 1)
                : -Negamax(child, oppWins & ~cell, moverWins, depth - 1, -beta, -alpha, ply + 1);
        if (aborted_) return 0;
        if (score > best) {
            best = score;
            bestMove = column;
            if (score > alpha) alpha = score;
            if (alpha >= beta) {
                history_[side][LowestBit(cell)] += depth * depth;
                break;
            }
        }
    }
    if (ply == 0) rootMove_ = bestMove;
    if (entry) {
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
    const int remaining = kEngineCells - position.moves;
    for (int depth = 1; depth <= std::min(limits.maxDepth, remaining); ++depth) {
        rootMove_ = -1;
        const int score =
            Negamax(position, myWins, oppWins, depth, -kWinScore - 1, kWinScore + 1, 0);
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

// The solver's key of a position: one random 64-bit word for each cell and colour, those of
// every piece on the board added up bitwise (so the key of a child is its parent's with one
// word more), and the whole key checked. An exact solve takes hundreds of millions of look-ups
// in a game; a key any weaker (in an earlier form 32 bits were checked) has been seen to match
// another position's entry within one.
struct SolveWords {
    uint64_t word[2][kEngineColumns * kColumnBits];
    constexpr SolveWords() : word() {
        uint64_t state = 0x5D0C0FFEE1234567ULL;
        for (auto& colour : word) {
            for (uint64_t& w : colour) {
                uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
                w = z ^ (z >> 31);
            }
        }
    }
};
constexpr SolveWords kSolveWords;

uint64_t SolveKey(const Position& position) {
    uint64_t key = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (Bitboard b = position.pieces[colour]; b; b &= b - 1) {
            key ^= kSolveWords.word[colour][LowestBit(b)];
        }
    }
    return key;
}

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

int Engine::SolveNode(Bitboard me, Bitboard mask, int moves, uint64_t key, Bitboard myWins,
                      Bitboard oppWins, int alpha, int beta, Bitboard last) {
    ++nodes_;
    if ((nodes_ & 1023) == 0 && OutOfTime()) aborted_ = true;
    if (aborted_) return 0;

    const Bitboard playable = PlayableCells(mask);
    const Bitboard forced = playable & oppWins;
    Bitboard next = playable;
    if (forced) {
        if (forced & (forced - 1)) return LossNext(moves);
        next = forced;
    }
    next &= ~(oppWins >> 1);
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
    if (!(next & (next - 1))) {
        const int x = LowestBit(next);
        return -SolveNode(mask ^ me, mask | next, moves + 1, key ^ kSolveWords.word[moves & 1][x],
                          oppWins & ~next, WinsAfter(myWins, me | next, mask | next, x), -beta,
                          -alpha, next);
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

    const Bitboard opp = mask ^ me;
    const uint64_t* words = kSolveWords.word[moves & 1];
    const int alphaAtStart = alpha;
    // The most any move is worth as far as the tests below show (fail-soft: a test that ends
    // below alpha says how far below, a bound the root and the table use).
    int best = lowest;
    int bestMove = -1;
    // The table's move first: it often refutes the window alone, before the others are
    // looked at.
    if (first >= 0 && HasColumn(next, first)) {
        const Bitboard cell = next & ColumnCells(first);
        const int x = LowestBit(cell);
        const Bitboard wins = WinsAfter(myWins, me | cell, mask | cell, x);
        const int score = -SolveNode(opp, mask | cell, moves + 1, key ^ words[x], oppWins & ~cell,
                                     wins, -beta, -alpha, cell);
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
    const Bitboard goodRows = (moves & 1) ? kEvenRows : kOddRows;
    const CentreOrdered& ordered = kCentreOrderTable.sets[ColumnSet(next)];
    const int n = ordered.count;
    Bitboard cells[kEngineColumns];
    Bitboard newWins[kEngineColumns];
    uint64_t keys[kEngineColumns];
    int order[kEngineColumns];
    int rank[kEngineColumns];
    unsigned forcing = 0;
    // The children's buckets are fetched from memory together, while the moves are ordered
    // (a child a forced move leads to is not in the table, but which is is known only after).
    for (int i = 0; i < n; ++i) {
        const Bitboard cell = next & ColumnCells(ordered.columns[i]);
        __builtin_prefetch(
            &solveTable_[((key ^ words[LowestBit(cell)]) & solveMask_) & ~uint64_t{1}]);
    }
    for (int i = 0; i < n; ++i) {
        const Bitboard cell = next & ColumnCells(ordered.columns[i]);
        const int x = LowestBit(cell);
        const Bitboard wins = WinsAfter(myWins, me | cell, mask | cell, x);
        cells[i] = cell;
        newWins[i] = wins;
        keys[i] = key ^ words[x];
        // Every move keeps the cells the mover had (none is playable): only the new ones differ.
        const Bitboard added = wins & ~myWins;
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
        const int score = -SolveNode(opp, mask | cells[i], moves + 1, keys[i], oppWins & ~cells[i],
                                     newWins[i], -beta, -alpha, cells[i]);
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
    return SolveNode(me, mask, position.moves, SolveKey(position), WinningCells(me, mask),
                     WinningCells(opp, mask), alpha, beta, 0);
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
