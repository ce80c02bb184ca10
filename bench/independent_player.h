// An opponent for the engine that shares none of its code: a board of its own (one 128-bit word a
// side, a column every 10 bits from the bottom, its own shifts for the lines of four), plain
// negamax with alpha-beta by iterative deepening against a clock, a table of its own (the best
// move and a bound, by the whole position), the centre order, and an evaluation of its own (the
// empty cells that complete four for each side, more the lower they are, and the centre).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

class IndependentPlayer {
  public:
    explicit IndependentPlayer(int tableBits = 20) : table_(std::size_t{1} << tableBits) {}

    void NewGame() { std::fill(table_.begin(), table_.end(), Entry{}); }

    // The column (0..10) for the side to move, thinking `seconds`; owner[column][row]: the
    // player (0 moved first, 1) of each cell from the bottom up, -1 where it is empty.
    int Choose(const int (&owner)[11][9], double seconds) {
        Board board;
        for (int c = 0; c < 11; ++c) {
            for (int r = 0; r < 9 && owner[c][r] >= 0; ++r) {
                board.own[owner[c][r]] |= One() << (10 * c + r);
                ++board.height[c];
                ++board.moves;
            }
        }
        deadline_ = Now() + seconds;
        stopped_ = false;
        nodes_ = 0;
        int best = -1;
        for (int c : kOrder) {
            if (board.CanPlay(c)) {
                if (board.Wins(c)) return c;
                if (best < 0) best = c;
            }
        }
        for (int depth = 1; depth <= 99 - board.moves; ++depth) {
            int move = -1;
            const int score = Negamax(board, depth, -kWin - 1, kWin + 1, &move);
            if (stopped_) break;
            if (move >= 0) best = move;
            if (score > kWin - 200 || score < -kWin + 200) break;
        }
        return best;
    }

  private:
    __extension__ typedef unsigned __int128 Word;
    static constexpr int kWin = 1'000'000;
    static constexpr int kOrder[11] = {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10};

    static Word One() { return 1; }
    static Word BottomRow() {
        Word w = 0;
        for (int c = 0; c < 11; ++c) w |= One() << (10 * c);
        return w;
    }
    static Word Full() { return BottomRow() * ((One() << 9) - 1); }

    struct Board {
        Word own[2] = {0, 0};
        int height[11] = {};
        int moves = 0;
        Word All() const { return own[0] | own[1]; }
        bool CanPlay(int c) const { return height[c] < 9; }
        void Play(int c) {
            own[moves & 1] |= One() << (10 * c + height[c]);
            ++height[c];
            ++moves;
        }
        // The side to move's piece in column c completes four.
        bool Wins(int c) const {
            const Word me = own[moves & 1] | One() << (10 * c + height[c]);
            return Four(me);
        }
    };

    static bool Four(Word w) {
        for (int shift : {1, 10, 9, 11}) {
            const Word pairs = w & (w >> shift);
            if (pairs & (pairs >> (2 * shift))) return true;
        }
        return false;
    }

    // The empty cells of the board that would complete four for `me`.
    static Word Completing(Word me, Word all) {
        Word cells = 0;
        for (int shift : {1, 10, 9, 11}) {
            if (shift != 1) {
                const Word pair = (me << shift) & (me << 2 * shift);
                cells |= pair & (me << 3 * shift);  // three below-left
                cells |= pair & (me >> shift);      // two below-left, one above-right
                const Word rpair = (me >> shift) & (me >> 2 * shift);
                cells |= rpair & (me >> 3 * shift);  // three above-right
                cells |= rpair & (me << shift);      // one below-left, two above-right
            } else {
                cells |= (me << 1) & (me << 2) & (me << 3);  // three below, up the column
            }
        }
        return cells & Full() & ~all;
    }

    static int Score(Word cells) {
        int points = 0;
        for (int c = 0; c < 11; ++c) {
            const unsigned column = static_cast<unsigned>(cells >> (10 * c)) & 0x1FF;
            for (unsigned rest = column; rest; rest &= rest - 1) {
                points += 30 - 2 * __builtin_ctz(rest);
            }
        }
        return points;
    }

    static int Evaluate(const Board& b) {
        const int side = b.moves & 1;
        const Word all = b.All();
        int points = Score(Completing(b.own[side], all)) - Score(Completing(b.own[side ^ 1], all));
        static constexpr int kCentre[11] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0};
        for (int c = 0; c < 11; ++c) {
            const unsigned mine = static_cast<unsigned>(b.own[side] >> (10 * c)) & 0x1FF;
            const unsigned theirs = static_cast<unsigned>(b.own[side ^ 1] >> (10 * c)) & 0x1FF;
            points += kCentre[c] * (__builtin_popcount(mine) - __builtin_popcount(theirs));
        }
        return points;
    }

    enum Kind : uint8_t { kEmpty, kExact, kLower, kUpper };
    struct Entry {
        Word own = 0, all = 0;
        int32_t score = 0;
        uint8_t depth = 0;
        Kind kind = kEmpty;
        int8_t move = -1;
    };

    static uint64_t Hash(const Board& b) {
        const Word w = b.own[b.moves & 1] * 3 + b.All() * 0x9E3779B97F4A7C15ULL;
        const uint64_t x =
            static_cast<uint64_t>(w) ^ static_cast<uint64_t>(w >> 64) * 0xC2B2AE3D27D4EB4FULL;
        return x ^ (x >> 29);
    }

    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    int Negamax(const Board& b, int depth, int alpha, int beta, int* rootMove) {
        if ((++nodes_ & 4095) == 0 && Now() >= deadline_) stopped_ = true;
        if (stopped_) return 0;
        for (int c : kOrder) {
            if (b.CanPlay(c) && b.Wins(c)) {
                if (rootMove) *rootMove = c;
                return kWin - b.moves;
            }
        }
        if (b.moves >= 98) return 0;  // the last cell cannot win: none of the above did
        if (depth == 0) return Evaluate(b);
        Entry& entry = table_[Hash(b) & (table_.size() - 1)];
        const bool known =
            entry.kind != kEmpty && entry.own == b.own[b.moves & 1] && entry.all == b.All();
        int first = -1;
        if (known) {
            first = entry.move;
            if (!rootMove && entry.depth >= depth) {
                if (entry.kind == kExact) return entry.score;
                if (entry.kind == kLower) alpha = std::max(alpha, entry.score);
                if (entry.kind == kUpper) beta = std::min(beta, entry.score);
                if (alpha >= beta) return entry.score;
            }
        }
        int order[11], n = 0;
        if (first >= 0 && b.CanPlay(first)) order[n++] = first;
        for (int c : kOrder) {
            if (c != first && b.CanPlay(c)) order[n++] = c;
        }
        const int alphaAtStart = alpha;
        int best = -kWin - 1, bestMove = order[0];
        for (int i = 0; i < n; ++i) {
            Board child = b;
            child.Play(order[i]);
            const int score = -Negamax(child, depth - 1, -beta, -alpha, nullptr);
            if (stopped_) return 0;
            if (score > best) {
                best = score;
                bestMove = order[i];
            }
            alpha = std::max(alpha, score);
            if (alpha >= beta) break;
        }
        if (rootMove) *rootMove = bestMove;
        entry.own = b.own[b.moves & 1];
        entry.all = b.All();
        entry.score = best;
        entry.depth = static_cast<uint8_t>(depth);
        entry.kind = best <= alphaAtStart ? kUpper : best >= beta ? kLower : kExact;
        entry.move = static_cast<int8_t>(bestMove);
        return best;
    }

    std::vector<Entry> table_;
    double deadline_ = 0;
    bool stopped_ = false;
    int64_t nodes_ = 0;

  public:
    int64_t Nodes() const { return nodes_; }
};
