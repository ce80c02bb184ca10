// The computer opponent's engine: bitboard, search, evaluation and the choice at a level.
#include "engine.h"

#include <algorithm>
#include <chrono>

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

}  // namespace

Bitboard WinningCells(Bitboard own, Bitboard mask) {
    return Wins(own, mask);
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

Engine::Engine(int tableBits)
    : table_(std::size_t{1} << tableBits), tableMask_((uint64_t{1} << tableBits) - 1) {}

void Engine::Clear() {
    std::fill(table_.begin(), table_.end(), Entry{});
    for (auto& side : history_) std::fill(std::begin(side), std::end(side), 0);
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

// The moves in the order they are searched: the table's move, then by history, ties by the
// centre order (the centre order alone just above the leaves). Returns how many.
int Engine::OrderMoves(const Position& position, Bitboard moves, int first, int depth,
                       int* out) const {
    const CentreOrdered& ordered = kCentreOrderTable.sets[ColumnSet(moves)];
    const int n = ordered.count;
    if (depth <= 1) {
        for (int i = 0; i < n; ++i) out[i] = ordered.columns[i];
        return n;
    }
    int keys[kEngineColumns];
    const int* history = history_[position.Side()];
    for (int i = 0; i < n; ++i) {
        const int column = ordered.columns[i];
        const int key =
            column == first ? INT32_MAX : history[LowestBit(moves & ColumnCells(column))];
        int k = i;
        while (k > 0 && keys[k - 1] < key) {
            keys[k] = keys[k - 1];
            out[k] = out[k - 1];
            --k;
        }
        keys[k] = key;
        out[k] = column;
    }
    return n;
}

// A node at depth 0: the tests every node makes (a draw, two threats or none but under a
// threat lose, no win before our next move), then the evaluation. Kept apart from Negamax so
// that the nodes just above the leaves evaluate their children inline.
[[gnu::always_inline]] inline int Engine::Leaf(const Position& position, Bitboard myWins, int alpha,
                                               int beta, int ply) {
    ++nodes_;
    if ((nodes_ & 1023) == 0 && OutOfTime()) aborted_ = true;
    if (aborted_) return 0;
    if (position.moves >= kEngineCells - 1) return 0;

    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard playable = PlayableCells(mask);
    const Bitboard oppWins = Wins(position.pieces[side ^ 1], mask);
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
int Engine::Negamax(const Position& position, Bitboard myWins, int depth, int alpha, int beta,
                    int ply) {
    ++nodes_;
    if ((nodes_ & 1023) == 0 && OutOfTime()) aborted_ = true;
    if (aborted_) return 0;

    const int side = position.Side();
    const Bitboard mask = position.Mask();
    // The last cell cannot be a win any more: a draw.
    if (position.moves >= kEngineCells - 1) return 0;

    const Bitboard playable = PlayableCells(mask);
    const Bitboard oppWins = Wins(position.pieces[side ^ 1], mask);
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

    int order[kEngineColumns];
    const int n = OrderMoves(position, moves, first, depth, order);
    const int alphaAtStart = alpha;
    int best = -kWinScore - 1;
    int bestMove = order[0];
    for (int i = 0; i < n; ++i) {
        const Bitboard cell = moves & ColumnCells(order[i]);
        Position child = position;
        child.pieces[side] |= cell;
        child.centre[side] += kCentreWeight[order[i]];
        ++child.moves;
        const int score = depth == 1
                              ? -Leaf(child, oppWins & ~cell, -beta, -alpha, ply + 1)
                              : -Negamax(child, oppWins & ~cell, depth - 1, -beta, -alpha, ply + 1);
        if (aborted_) return 0;
        if (score > best) {
            best = score;
            bestMove = order[i];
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
    limits_ = limits;
    started_ = Seconds();
    nodes_ = 0;
    aborted_ = false;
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
        const int score = Negamax(position, myWins, depth, -kWinScore - 1, kWinScore + 1, 0);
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

// ---- Random ----

uint64_t Random::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// ---- Levels ----

const LevelSettings& Level(int level) {
    static constexpr LevelSettings kLevels[] = {
        {2, 20'000, 50, 1000},    {4, 200'000, 15, 1500},           {7, 1'000'000, 6, 2000},
        {10, 4'000'000, 2, 3000}, {kMaxDepth, 12'000'000, 0, 5000},
    };
    return kLevels[std::clamp(level, kLowestLevel, kHighestLevel) - 1];
}

Choice ChooseColumn(Engine& engine, const Position& position, int level, Random& random,
                    const std::atomic<bool>* stop, double budgetScale) {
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

    SearchLimits limits;
    limits.maxDepth = settings.depth;
    limits.maxNodes = static_cast<int64_t>(static_cast<double>(settings.nodes) * budgetScale);
    // The rest of the budget goes to showing the move.
    limits.maxSeconds = settings.budgetMilliseconds * budgetScale * 0.6 / 1000.0;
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
