// The exact solver of the endgame, in the search's words.
//
// A null-window negamax to the end of the game: the side to move never plays a move that loses
// at once (the search's rule), so a node knows before it searches that its value lies between
// the loss after the opponent's next-but-one move and the win with its own next-but-one piece.
// The window test tells "value > alpha" from "value <= alpha"; the root narrows the value by such
// tests, each cheap for the bounds the table keeps of the tests before. A test that fails says
// how far (fail-soft), a tighter bound for the root and the table. The table's entries are
// facts of the position, true in every game, and so kept from move to move.
//
// Moves are ordered by the threats they make, the reply on top of the opponent's last piece
// favoured; a child the table already holds is looked at before any child is searched.

#include <algorithm>
#include <memory>

#include "engine/engine.h"
#include "engine/lines.h"
#include "engine/node.h"
#include "engine/position.h"
#include "engine/table.h"

namespace {

constexpr int kSolveBitsAbove = 1;  // the solver's table: twice the search's entries
// From how many empty cells on a node looks its children up in the table before it searches
// one: nearer the end the subtrees are too small to pay for the wait on memory.
constexpr int kSolveLookAheadEmpty = 20;

// The value of the side to move when the opponent wins with its next piece.
constexpr int LossNext(int moves) {
    return -((kEngineCells - moves) / 2);
}

}  // namespace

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

namespace {

// A node's moves but the table's, as the solver orders them: their cells, the mover's winning
// cells after each, the children's keys, and which of them force the opponent's reply.
struct SolveChildren {
    const CentreOrdered* ordered;  // the moves in the centre order; index i below is into it
    BoardWords cells[kEngineColumns];
    BoardWords newWins[kEngineColumns];
    uint64_t keys[kEngineColumns];
    MoveSorter order;
    unsigned forcing = 0;  // bit i: the move leaves the opponent one move (not in the table)
};

// The moves `next` by the winning cells they leave the mover (more for one the opponent must
// take at once, for those on the rows the mover's parity favours, less for those just above the
// opponent's), ties by the centre order; the children's buckets fetched from memory together
// while the moves are ordered (a child a forced move leads to is not in the table, but which
// is is known only after).
[[gnu::always_inline]] inline void OrderSolveChildren(SolveChildren& children, BoardWords next,
                                                      BoardWords playable, BoardWords me,
                                                      BoardWords opp, BoardWords myWins,
                                                      BoardWords oppWins, int moves, uint64_t key,
                                                      BoardWords last, SolveEntry* table,
                                                      uint64_t tableMask) {
    const uint64_t* words = kPieceKeys.key[moves & 1];
    const BoardWords goodRows = (moves & 1) ? kEvenRowWords : kOddRowWords;
    const CentreOrdered& ordered = CentreOrderOf(next);
    children.ordered = &ordered;
    const int n = ordered.count;
    for (int i = 0; i < n; ++i) {
        const BoardWords cell = next & ColumnWords(ordered.columns[i]);
        __builtin_prefetch(SolveBucket(table, tableMask, key ^ words[LowestBit(cell)]));
    }
    for (int i = 0; i < n; ++i) {
        const BoardWords cell = next & ColumnWords(ordered.columns[i]);
        const int x = LowestBit(cell);
        const BoardWords wins = (myWins & ~cell) | NewWinsOf(me, opp, x);
        children.cells[i] = cell;
        children.newWins[i] = wins;
        children.keys[i] = key ^ words[x];
        // Every move keeps the cells the mover had (none is playable): only the new ones differ.
        const BoardWords added = wins & ~myWins;
        int k = 0;
        if (added & ((playable & ~cell) | (cell << 1))) {
            // The opponent's one move is forced: that node is not in the table.
            children.forcing |= 1u << i;
            k = 12;
        }
        // The cell on top of the opponent's last piece: answering in the same column keeps
        // the parity of the cells left there, the endgame's usual way to win or hold.
        if (cell == (last << 1)) k += 16;
        if (added) {
            k += 4 * CountFew(added) + 2 * CountFew(added & goodRows) -
                 CountFew(added & (oppWins << 1));
        }
        children.order.Add(i, k);
    }
}

}  // namespace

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
    SolveEntry* const bucket = SolveBucket(solveTable_, solveMask_, key);
    int first = -1;
    if (const SolveEntry* entry = SolveFind(bucket, key)) {
        if (entry->upper < beta) {
            beta = entry->upper;
            if (alpha >= beta) return beta;
        }
        if (entry->lower > alpha) {
            alpha = entry->lower;
            if (alpha >= beta) return alpha;
        }
        first = entry->move == kNoMove ? -1 : entry->move;
    }

    const BoardWords opp = mask ^ me;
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
            SolveKeep(bucket, key, moves, score, kNoUpper, first);
            return score;
        }
        bestMove = first;
        best = std::max(best, score);
        if (score > alpha) alpha = score;
        next &= ~cell;
    }

    SolveChildren children;
    OrderSolveChildren(children, next, playable, me, opp, myWins, oppWins, moves, key, last,
                       solveTable_, solveMask_);
    const CentreOrdered& ordered = *children.ordered;
    const int n = ordered.count;
    // A child the table already holds can settle the window before any is searched: one
    // that refutes it ends the node, one that cannot raise alpha is passed over.
    unsigned skip = 0;
    if (n > 1 && kEngineCells - moves >= kSolveLookAheadEmpty) {
        for (int i = 0; i < n; ++i) {
            if (children.forcing >> i & 1) continue;
            const uint64_t childKey = children.keys[i];
            const SolveEntry* child =
                SolveFind(SolveBucket(solveTable_, solveMask_, childKey), childKey);
            if (!child) continue;
            if (-child->upper >= beta) {
                SolveKeep(bucket, key, moves, -child->upper, kNoUpper, ordered.columns[i]);
                return -child->upper;
            }
            if (-child->lower <= alpha) {
                skip |= 1u << i;
                best = std::max(best, -child->lower);
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        const int i = children.order[j];
        if (skip >> i & 1) continue;
        const BoardWords cell = children.cells[i];
        const Node child{opp,       mask | cell, oppWins & ~cell, children.newWins[i],
                         moves + 1, 0,           children.keys[i]};
        const int score = -SolveNode(child, -beta, -alpha, cell);
        if (aborted_) return 0;
        if (score >= beta) {
            SolveKeep(bucket, key, moves, score, kNoUpper, ordered.columns[i]);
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
    SolveKeep(bucket, key, moves, best > alphaAtStart ? best : kNoLower, best,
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
