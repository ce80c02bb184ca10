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
    int pool = 0;                 // the parity of the cells of the columns without a winning cell
    int8_t* memo = nullptr;       // by state and side: 0 not known, else the value + 2

    int Index(int side) const {
        int index = 0;
        for (int i = 0; i < count; ++i) index += at[i] * stride[i];
        return (index * 2 + pool) * 2 + side;
    }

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
        const int value = Value(side ^ 1);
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
    const Bitboard empty = kBoard & ~Join(mask);
    const Bitboard first = Join(wins0) & empty, second = Join(wins1) & empty;
    SmallGame game;
    int states = 1;
    for (int c = 0; c < kEngineColumns; ++c) {
        const Bitboard cells = ColumnCells(c) & empty;
        if (!cells) continue;
        const int low = LowestBit(cells) - CellBit(c, 0);
        if (!((first | second) & cells)) {
            game.pool ^= (kEngineRows - low) & 1;
            continue;
        }
        GameColumn& column = game.columns[game.count];
        int highest = 0;
        for (int row = low; row < kEngineRows; ++row) {
            const Bitboard bit = kOne << CellBit(c, row);
            const int cell = ((first & bit) ? 1 : 0) | ((second & bit) ? 2 : 0);
            column.cell[row - low] = static_cast<uint8_t>(cell);
            if (cell) highest = row - low;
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
