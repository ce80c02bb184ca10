// The zugzwang verdict: the game of the winning cells already on the board, searched exactly
// over the columns that hold one (zugzwang.h).
#include "engine/zugzwang.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"

namespace {

// The small game's columns as lanes of one word, a bit a column in each: the columns whose next
// cell to play is the first player's winning cell, the second's; whose cell above that is the
// first's, the second's; and those with a cell left to play.
constexpr int kLaneBits = 12;
constexpr unsigned kLane = (1u << kLaneBits) - 1;
constexpr int kLive = 4;
static_assert(kEngineColumns <= kLaneBits && 5 * kLaneBits <= 64);

inline unsigned Lane(uint64_t lanes, int lane) {
    return static_cast<unsigned>(lanes >> (kLaneBits * lane)) & kLane;
}

struct SmallGame {
    // Of each column, by the cells played in it: what a piece more changes in the lanes.
    uint64_t step[kEngineColumns][kEngineRows + 1] = {};
    int stride[kEngineColumns] = {};
    int at[kEngineColumns] = {};  // the cells played in each column
    uint64_t lanes = 0;           // the columns' lanes in this state
    int state = 0;                // the sum of at[i] * stride[i]
    int pool = 0;                 // the parity of the cells of the columns without a winning cell
    int8_t* memo = nullptr;       // by state and side: 0 not known, else the value + 2

    int Index(int side) const { return (state * 2 + pool) * 2 + side; }

    // The value for `side` to move: +1, 0, -1.
    int Value(int side) {
        const int index = Index(side);
        if (memo[index]) return memo[index] - 2;
        // A winning cell of its own to play wins; two of the other's to block lose.
        if (Lane(lanes, side)) return Keep(index, 1);
        const unsigned blocks = Lane(lanes, side ^ 1);
        if (blocks & (blocks - 1)) return Keep(index, -1);
        const unsigned live = Lane(lanes, kLive);
        if (!live && !pool) return Keep(index, 0);
        int best = -1;
        if (blocks) {
            best = -Play(__builtin_ctz(blocks), side);
        } else {
            if (pool) {
                pool = 0;
                best = -Value(side ^ 1);
                pool = 1;
            }
            // Not just below the other's winning cell: that gives it.
            for (unsigned moves = live & ~Lane(lanes, 3 - side); moves && best < 1;
                 moves &= moves - 1) {
                const int value = -Play(__builtin_ctz(moves), side);
                if (value > best) best = value;
            }
        }
        return Keep(index, best);
    }

    int Play(int column, int side) {
        const uint64_t change = step[column][at[column]];
        ++at[column];
        state += stride[column];
        lanes ^= change;
        const int value = Value(side ^ 1);
        lanes ^= change;
        state -= stride[column];
        --at[column];
        return value;
    }

    int Keep(int index, int value) {
        memo[index] = static_cast<int8_t>(value + 2);
        return value;
    }
};

}  // namespace

int ZugzwangValue(BoardWords wins0, BoardWords wins1, BoardWords mask, int side, int maxStates) {
    const BoardWords empty = kBoardWords & ~mask;
    const BoardWords first = wins0 & empty, second = wins1 & empty;
    SmallGame game;
    int states = 1, count = 0;
    constexpr uint64_t kColumn = (uint64_t{1} << kEngineRows) - 1;
    for (int c = 0; c < kEngineColumns; ++c) {
        // The column's cells, bit 0 its bottom row.
        const int shift = CellBit(c, 0) % 64;
        const bool odd = c & 1;
        const uint64_t cells = ((odd ? empty.odd : empty.even) >> shift) & kColumn;
        if (!cells) continue;
        const uint64_t mine = ((odd ? first.odd : first.even) >> shift) & kColumn;
        const uint64_t theirs = ((odd ? second.odd : second.even) >> shift) & kColumn;
        const int low = __builtin_ctzll(cells);
        if (!(mine | theirs)) {
            game.pool ^= (kEngineRows - low) & 1;
            continue;
        }
        const int highest = 63 - __builtin_clzll(mine | theirs) - low;
        // Above the highest winning cell, a cell taken is answered by the one above it.
        const int above = kEngineRows - low - highest - 1;
        const int length = highest + 1 + (above & 1);
        // The column's lanes with `played` of its cells played.
        auto lanes = [&](int played) {
            if (played >= length) return uint64_t{0};
            const int row = low + played;
            uint64_t bits = uint64_t{1} << (kLaneBits * kLive);
            bits |= (mine >> row & 1) | (theirs >> row & 1) << kLaneBits;
            if (played + 1 < length) {
                bits |= (mine >> (row + 1) & 1) << (2 * kLaneBits) | (theirs >> (row + 1) & 1)
                                                                         << (3 * kLaneBits);
            }
            return bits << count;
        };
        game.lanes |= lanes(0);
        for (int played = 0; played < length; ++played) {
            game.step[count][played] = lanes(played) ^ lanes(played + 1);
        }
        game.stride[count] = states;
        states *= length + 1;
        if (states > maxStates) return kZugzwangUnknown;
        ++count;
    }
    // The thread's memo, kept from call to call (the search asks at its leaves).
    thread_local std::vector<int8_t> memo;
    const auto size = static_cast<std::size_t>(states) * 4;
    if (memo.size() < size) memo.resize(size);
    std::fill_n(memo.begin(), size, int8_t{0});
    game.memo = memo.data();
    return game.Value(side);
}

int ZugzwangValue(const Position& position, int maxStates) {
    const Bitboard mask = position.Mask();
    return ZugzwangValue(Split(WinningCells(position.pieces[0], mask)),
                         Split(WinningCells(position.pieces[1], mask)), Split(mask),
                         position.Side(), maxStates);
}
