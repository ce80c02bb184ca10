// The search: negamax with alpha-beta by iterative deepening, the transposition table, the moves
// that make a new winning cell first, then killers and history; the moves after the first on a
// null window, a node of a single move no ply; the nodes above the leaves in a function of their
// own and the leaves inline in it. Each node hands its children the cells where their mover can
// make a new winning cell.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "engine/engine.h"
#include "engine/evaluate.h"
#include "engine/lines.h"
#include "engine/node.h"
#include "engine/position.h"
#include "engine/table.h"
#include "engine/zugzwang.h"

namespace {
// The order's keys above any history: a move that makes a new winning cell, a killer.
constexpr int kThreatKey = 1 << 28;
constexpr int kKillerKey = 1 << 27;
// The bits of a cached zugzwang verdict's value in its key's last word.
constexpr uint64_t kVerdictBits = uint64_t{3} << 62;
}  // namespace

Engine::Engine(int tableBits)
    : tableBytes_(sizeof(SearchEntry) << tableBits),
      tableMask_((uint64_t{1} << tableBits) - 1),
      tableBits_(tableBits) {
    table_ = static_cast<SearchEntry*>(TableMemory(tableBytes_));
    zugzwang_ = new ZugzwangKey[std::size_t{1} << kZugzwangBits]();
    std::uninitialized_fill_n(table_, std::size_t{1} << tableBits, SearchEntry{});
}

Engine::~Engine() {
    std::free(table_);
    std::free(solveTable_);
    delete[] zugzwang_;
}

void Engine::Clear() {
    std::fill_n(table_, tableMask_ + 1, SearchEntry{});
    if (solveTable_) std::fill_n(solveTable_, solveMask_ + 1, SolveEntry{});
    for (auto& side : history_) std::fill(std::begin(side), std::end(side), 0);
}

void Engine::Start(const SearchLimits& limits) {
    limits_ = limits;
    started_ = Seconds();
    nodes_ = 0;
    for (auto& side : history_) {
        for (int& h : side) h = std::min(h, kKillerKey - 1);
    }
    for (auto& k : killers_) k[0] = k[1] = -1;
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

[[gnu::always_inline]] inline int Engine::ZugzwangPoints(BoardWords mask, BoardWords myWins,
                                                         BoardWords oppWins, int side) {
    // The verdict reads only the columns with a winning cell: their heights, and the parity of
    // the others' cells (the side to move's and the heights give it). Its key holds them all.
    const ZugzwangKey key = ZugzwangKeyOf(mask, myWins, oppWins, side);
    const uint64_t hash =
        (key.word[0] * 0x9E3779B97F4A7C15ULL ^ key.word[1]) * 0xC2B2AE3D27D4EB4FULL +
        (key.word[2] * 0x165667B19E3779F9ULL ^ key.word[3]) * 0xD6E8FEB86659FD93ULL;
    ZugzwangKey& entry = zugzwang_[hash >> (64 - kZugzwangBits)];
    if (entry.word[0] == key.word[0] && entry.word[1] == key.word[1] &&
        entry.word[2] == key.word[2] && (entry.word[3] & ~kVerdictBits) == key.word[3]) {
        return (static_cast<int>(entry.word[3] >> 62) - 1) * kZugzwangPoints;
    }
    return ZugzwangSearched(mask, myWins, oppWins, side, entry, key);
}

int Engine::ZugzwangSearched(BoardWords mask, BoardWords myWins, BoardWords oppWins, int side,
                             ZugzwangKey& entry, const ZugzwangKey& key) {
    const BoardWords wins0 = side == 0 ? myWins : oppWins;
    const BoardWords wins1 = side == 0 ? oppWins : myWins;
    int value = ZugzwangValue(wins0, wins1, mask, side, kZugzwangLeafStates);
    if (value == kZugzwangUnknown) value = 0;
    entry = key;
    entry.word[3] |= static_cast<uint64_t>(value + 1) << 62;
    return value * kZugzwangPoints;
}

// A node at depth 0 and not the last cell: the tests every node makes (two threats or none but
// under a threat lose, no win before our next move), then the evaluation. Inline in Frontier,
// which makes its arguments from the parent's.
[[gnu::always_inline]] inline int Engine::Leaf(BoardWords mask, BoardWords playable,
                                               BoardWords myWins, BoardWords oppWins, int moves,
                                               int centre, int alpha, int beta, int ply,
                                               const int* threats) {
    if (!MovesToPlay(playable, oppWins, playable & oppWins)) return -(kWinScore - ply - 1);
    const int most = kWinScore - ply - 2;
    if (beta > most && alpha >= most) return most;
    const int side = moves & 1;
    const int points =
        threats ? *threats : ThreatPoints(myWins, oppWins) - ThreatPoints(oppWins, myWins);
    if (moves < kZugzwangFrom || !(myWins | oppWins)) return points + centre;
    return points + centre + ZugzwangPoints(mask, myWins, oppWins, side);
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
    const CentreOrdered& ordered = CentreOrderOf(moves);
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
                sameThreats = ThreatPoints(oppWins, myWins) - ThreatPoints(myWins, oppWins);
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
                  : -Leaf(mask | cell, childPlayable, childWins, moverWins, childMoves,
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
    SearchEntry* entry = &table_[key & tableMask_];
    int first = -1;
    if (entry->bound != Bound::None && entry->key == key) {
        first = entry->move == kNoMove ? -1 : entry->move;
        // The root always searches: it has to name its move.
        int score;
        if (ply > 0 && Settles(*entry, depth, ply, alpha, beta, score)) return score;
    }

    // The moves in the order they are searched: the table's move, then the moves that make a new
    // winning cell, the killers, then by history, ties by the centre order (the centre order
    // alone just above the leaves). The first is picked as the keys are made and the rest sorted
    // only when it has not cut the node off, as it often does.
    const CentreOrdered& ordered = CentreOrderOf(moves);
    const int n = ordered.count;
    const BoardWords opp = mask ^ node.me;
    int keys[kEngineColumns];
    int cells[kEngineColumns];  // the bit of each move's cell
    // The winning cells each move makes, in words that are not cleared first (a BoardWords is).
    uint64_t addedEven[kEngineColumns], addedOdd[kEngineColumns];
    const int* history = history_[side];
    const int* killers = killers_[ply];
    int pick = 0;  // the move searched first: the first of the highest keys
    for (int i = 0; i < n; ++i) {
        const int column = ordered.columns[i];
        const BoardWords cell = moves & ColumnWords(column);
        const int x = LowestBit(cell);
        cells[i] = x;
        const BoardWords added = makers & cell ? NewWinsOf(node.me, opp, x) : BoardWords{};
        addedEven[i] = added.even;
        addedOdd[i] = added.odd;
        const bool threat = static_cast<bool>(added & ~node.myWins);
        keys[i] = column == first   ? INT32_MAX
                  : threat          ? kThreatKey + history[x]
                  : x == killers[0] ? kKillerKey + 1
                  : x == killers[1] ? kKillerKey
                                    : history[x];
        if (keys[i] > keys[pick]) pick = i;
    }
    // The children's table entries are fetched from memory together, ahead of their use.
    if (depth >= 3) {
        for (int i = 0; i < n; ++i) {
            __builtin_prefetch(&table_[(key ^ pieceKeys[cells[i]]) & tableMask_]);
        }
    }
    // Where the other side's moves below can make a new winning cell.
    const BoardWords childMakers = ThreatMakerCells(opp, node.me);
    const int alphaAtStart = alpha;
    // A single move is no choice: its tree is searched as deep as the node's.
    const int childDepth = limits_.selective && n == 1 ? depth : depth - 1;
    int best = -kWinScore - 1;
    int bestMove = -1;
    MoveSorter rest;  // after the first: the others
    for (int i = 0; i < n; ++i) {
        if (i == 1) {
            for (int j = 0; j < n; ++j) {
                if (j != pick) rest.Add(j, keys[j]);
            }
        }
        if (i > 0) pick = rest[i - 1];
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
        child.oppWins = node.myWins | BoardWords{addedEven[pick], addedOdd[pick]};
        child.moves = node.moves + 1;
        child.centre = -(node.centre + kCentreWeight[column]);
        child.key = key ^ pieceKeys[x];
        auto search = [&](int d, int a, int b) {
            return d == 1 ? -Frontier(child, childMakers, -b, -a, ply + 1)
                          : -Negamax(child, childMakers, d, -b, -a, ply + 1);
        };
        int score;
        if (i == 0) {
            score = search(childDepth, alpha, beta);
        } else {
            // The later moves are first searched on a null window to show that they are no
            // better.
            score = search(childDepth, alpha, alpha + 1);
            if (score > alpha && score < beta && !aborted_) score = search(childDepth, alpha, beta);
        }
        if (aborted_) return 0;
        if (score > best) {
            best = score;
            bestMove = column;
            // At the root a move that beats the first (the last iteration's best) is the better
            // move even where the iteration does not finish.
            if (ply == 0 && i > 0 && score > alpha) rootMove_ = column;
            if (score > alpha) alpha = score;
            if (alpha >= beta) {
                history_[side][x] += depth * depth;
                if (killers_[ply][0] != x) {
                    killers_[ply][1] = killers_[ply][0];
                    killers_[ply][0] = x;
                }
                break;
            }
        }
    }
    if (ply == 0) rootMove_ = bestMove;
    const Bound bound = best <= alphaAtStart ? Bound::Upper
                        : best >= beta       ? Bound::Lower
                                             : Bound::Exact;
    *entry = SearchEntry{key, static_cast<int16_t>(ToTable(best, ply)), static_cast<uint8_t>(depth),
                         bound, static_cast<uint8_t>(bestMove)};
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
    const BoardWords makers = ThreatMakerCells(root.me, root.mask ^ root.me);
    const int remaining = kEngineCells - position.moves;
    for (int depth = 1; depth <= std::min(limits.maxDepth, remaining); ++depth) {
        rootMove_ = -1;
        const int score = depth == 1
                              ? Frontier(root, makers, -kWinScore - 1, kWinScore + 1, 0)
                              : Negamax(root, makers, depth, -kWinScore - 1, kWinScore + 1, 0);
        if (aborted_) {
            if (depth > 1 && rootMove_ >= 0) result.column = rootMove_;
            break;
        }
        if (rootMove_ >= 0) result.column = rootMove_;
        result.score = score;
        result.depth = depth;
        if (score > kMateBound || score < -kMateBound) break;
    }
    result.nodes = nodes_;
    result.seconds = Seconds() - started_;
    return result;
}
