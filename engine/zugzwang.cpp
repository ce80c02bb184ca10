// The zugzwang verdict: the game of the winning cells already on the board, searched exactly
// over the columns that hold one (zugzwang.h).
#include "engine/zugzwang.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"

namespace {

// A column's empty cells from its lowest up, each the players' winning cell or not: bit 0 the
// first player's, bit 1 the second's.
struct GameColumn {
    int length = 0;
    uint8_t cell[kEngineRows] = {};
};

struct SmallGame {
    GameColumn columns[kEngineColumns];
    int count = 0;
    int stride[kEngineColumns] = {};
    int at[kEngineColumns] = {};  // the cells played in each column
    int state = 0;                // the sum of at[i] * stride[i]
    int pool = 0;                 // the parity of the cells of the columns without a winning cell
    int8_t* memo = nullptr;       // by state and side: 0 not known, else the value + 2

    int Index(int side) const { return (state * 2 + pool) * 2 + side; }

    // The value for `side` to move: +1, 0, -1.
    int Value(int side) {
        const int index = Index(side);
        if (memo[index]) return memo[index] - 2;
        const int own = 1 << side, other = 2 >> side;
        int forced = -1, blocks = 0;
        bool any = pool != 0;
        for (int i = 0; i < count; ++i) {
            const GameColumn& column = columns[i];
            if (at[i] >= column.length) continue;
            any = true;
            const int cell = column.cell[at[i]];
            if (cell & own) return Keep(index, 1);
            if (cell & other) {
                forced = i;
                ++blocks;
            }
        }
        if (blocks > 1) return Keep(index, -1);
        if (!any) return Keep(index, 0);
        int best = -1;
        if (blocks == 1) {
            best = -Play(forced, side);
        } else {
            if (pool) {
                pool = 0;
                best = -Value(side ^ 1);
                pool = 1;
            }
            for (int i = 0; i < count && best < 1; ++i) {
                const GameColumn& column = columns[i];
                if (at[i] >= column.length) continue;
                // Just below the other's winning cell: that gives it.
                if (at[i] + 1 < column.length && column.cell[at[i] + 1] & other) continue;
                const int value = -Play(i, side);
                if (value > best) best = value;
            }
        }
        return Keep(index, best);
    }

    int Play(int column, int side) {
        ++at[column];
        state += stride[column];
        const int value = Value(side ^ 1);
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
    int states = 1;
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
        GameColumn& column = game.columns[game.count];
        const int highest = 63 - __builtin_clzll(mine | theirs) - low;
        for (int row = low; row <= low + highest; ++row) {
            column.cell[row - low] =
                static_cast<uint8_t>((mine >> row & 1) | (theirs >> row & 1) << 1);
        }
        // Above the highest winning cell, a cell taken is answered by the one above it.
        const int above = kEngineRows - low - highest - 1;
        column.length = highest + 1 + (above & 1);
        game.stride[game.count] = states;
        states *= column.length + 1;
        if (states > maxStates) return kZugzwangUnknown;
        ++game.count;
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
