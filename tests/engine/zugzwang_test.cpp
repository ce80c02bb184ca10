// The zugzwang verdict: the small game of the winning cells already on the board, on cases
// worked out by hand, and on positions from games whose value the solver confirms.
#include "engine/zugzwang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>

#include "engine/engine.h"
#include "tests/support/test_names.h"

namespace {

struct Cell {
    int column;
    int row;  // from 0 at the bottom (the players' row 1)
};

BoardWords Cells(std::initializer_list<Cell> cells) {
    Bitboard b = 0;
    for (const Cell& cell : cells) b |= Bitboard{1} << CellBit(cell.column, cell.row);
    return Split(b);
}

struct HandCase {
    const char* name;
    std::initializer_list<Cell> first;   // the first player's winning cells
    std::initializer_list<Cell> second;  // the second's
    int side;                            // to move, on the empty board's heights
    int value;                           // for the side to move
};

// On the empty board: 99 cells, each column 9. A column's cells above its highest winning cell
// and the other columns count only by their parity (an even count here, unless said).
const HandCase kHandCases[] = {
    // Row 3: the first takes row 1, the second has to give it row 2 and the win.
    {"FirstPlayersOddRowThreatWins", {{3, 2}}, {}, 0, 1},
    // Row 2: the first has to play row 1 under it.
    {"SecondPlayersEvenRowThreatWins", {}, {{3, 1}}, 0, -1},
    // The second's above the first's in one column is never reached.
    {"ThreatAboveTheOthersIsDead", {{3, 2}}, {{3, 3}}, 0, 1},
    // The second's on row 2 beats the first's on row 3 in another column: the first runs out of
    // cells first (its own it can only give away: the second blocks and plays on above).
    {"EvenRowBeatsOddRowInAnotherColumn", {{6, 2}}, {{2, 1}}, 0, -1},
    // Two of the first's one above the other: it plays below them, the block gives the upper.
    {"TwoOneAboveTheOtherWin", {{5, 3}, {5, 4}}, {}, 1, -1},
    // No winning cell at all: nothing to force, a draw.
    {"NoThreatsDraw", {}, {}, 0, 0},
    // Two of the second's playable at once: the first can block only one.
    {"TwoPlayableThreatsWin", {}, {{1, 0}, {9, 0}}, 0, -1},
    // The block has to be played, and it gives the cell above.
    {"BlockUnderTheOthersThreatLoses", {}, {{4, 0}, {4, 1}}, 0, -1},
    // The side to move wins at once.
    {"PlayableOwnThreatWins", {{4, 0}}, {{6, 0}}, 0, 1},
};

class ZugzwangHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(ZugzwangHand, ValueIsWorkedOutByHand) {
    const HandCase& c = GetParam();
    EXPECT_EQ(ZugzwangValue(Cells(c.first), Cells(c.second), BoardWords{}, c.side), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, ZugzwangHand, ::testing::ValuesIn(kHandCases), CaseName());

// The count of the other columns' cells decides who runs out of safe cells. The second to move
// on the empty board takes row 1 under the first's threat on row 3, and the first has to give it
// away: a draw. With one piece more in column A (89 cells in the other columns) the second runs
// out first.
TEST(Zugzwang, ParityOfTheOtherColumnsDecides) {
    const BoardWords first = Cells({{3, 2}});
    EXPECT_EQ(ZugzwangValue(first, BoardWords{}, BoardWords{}, 1), 0);
    EXPECT_EQ(ZugzwangValue(first, BoardWords{}, Cells({{0, 0}}), 1), -1);
}

TEST(Zugzwang, TooManyStatesIsUnknown) {
    // 4 x 4 x 4 x 6 states of the four columns.
    const BoardWords first = Cells({{1, 2}, {3, 2}});
    const BoardWords second = Cells({{4, 1}, {6, 3}});
    EXPECT_EQ(ZugzwangValue(first, second, BoardWords{}, 0, 100), kZugzwangUnknown);
    EXPECT_NE(ZugzwangValue(first, second, BoardWords{}, 0), kZugzwangUnknown);
}

// The search's cache of verdicts is exact: the key of two different sets of inputs differs. In
// one column (of each word): every height, the winning cells of each side among the three cells
// above it (a cell may be both sides'), each side to move; the board's other columns empty.
TEST(Zugzwang, KeyTellsEveryHeightWinningCellsAndSideApart) {
    for (const int column : {0, 3}) {
        std::set<std::array<uint64_t, 4>> keys;
        int count = 0;
        for (int height = 0; height < kEngineRows; ++height) {
            Bitboard mask = 0;
            for (int row = 0; row < height; ++row) mask |= Bitboard{1} << CellBit(column, row);
            const int above = std::min(3, kEngineRows - height);
            for (int mine = 0; mine < 1 << above; ++mine) {
                for (int theirs = 0; theirs < 1 << above; ++theirs) {
                    if (!(mine | theirs)) continue;
                    Bitboard wins[2] = {0, 0};
                    for (int k = 0; k < above; ++k) {
                        const Bitboard cell = Bitboard{1} << CellBit(column, height + k);
                        if (mine >> k & 1) wins[0] |= cell;
                        if (theirs >> k & 1) wins[1] |= cell;
                    }
                    for (int side = 0; side < 2; ++side) {
                        const ZugzwangKey key =
                            ZugzwangKeyOf(Split(mask), Split(wins[0]), Split(wins[1]), side);
                        EXPECT_EQ(key.word[3] >> 62, 0u);  // the value's bits are free
                        keys.insert({key.word[0], key.word[1], key.word[2], key.word[3]});
                        ++count;
                    }
                }
            }
        }
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(count)) << "column " << column;
    }
}

struct GameCase {
    const char* name;
    const char* moves;
    int winner;  // 0 the first player, 1 the second, -1 a draw
};

// From games of level 2, 22 to 24 cells before the end, where the winning cells already there
// decide the game.
const GameCase kGameCases[] = {
    {"FirstWinsA", "FDGHDEECBCDEFGFFGGCCDDBABBFFGGFDCFCDDGCCBBHCKHHKAAIFIIDKGGKHHHKKJBBKKBAAKAAAA",
     0},
    {"FirstWinsB", "FEGHFGFFGFEEGDDFFDEGEECCEDCGHGGHFJEFGBIECACCBABAAABBIIHHHKBJJJJCCKKKCBJJAAABA",
     0},
    {"FirstWinsC", "FEGHCECFCCGFEGGFFIHCEEEHHJKJJCCFJFFHJJKKFDCKKHHKCHHJJKKEDDDEKEJDDDDDAAAAAAAAA",
     0},
    {"SecondWinsA", "FEGHFGFFGFAFFDDCBCDKEECCGIJDEIIGECCDHHGKCKKCFEEEGEFCJKHHHHGGKHHKKAKAJJJJABBBD",
     1},
    {"SecondWinsB", "FEGHFGFFAGHFGFFEEDDBCIJHFGCCABBCAAJHHBBEGEGCCHHGFGHHCCCBKKBKKAABAABKAJJKKJJJK",
     1},
    {"SecondWinsC", "FEEDFFDHKEEKDDFEFEGGCCFFDGGEEFIIFDDHHHHHEKKBGGGBCCCCBCBIDDACCKHKKKKJJHAAAAIIH",
     1},
    {"Draw", "FEGHFJHGFFGHIGIHKJGFFFHDCJJIIIGHGGECDFGFAHIHHKKBDEEEEDDDDDDJJJAAAJJIIIBEEAB", -1},
};

class ZugzwangGames : public ::testing::TestWithParam<GameCase> {};

TEST_P(ZugzwangGames, VerdictIsTheSolversValue) {
    const GameCase& c = GetParam();
    Position p;
    ASSERT_TRUE(p.PlayMoves(c.moves));
    ASSERT_GE(kEngineCells - p.moves, 22);
    const int value = ZugzwangValue(p);
    const int verdict = value == 0 ? -1 : (value > 0) == (p.Side() == 0) ? 0 : 1;
    EXPECT_EQ(verdict, c.winner);
    Engine engine(20);
    const SolveResult solved = engine.Solve(p, SearchLimits{});
    ASSERT_TRUE(solved.solved);
    const int winner = solved.value == 0 ? -1 : (solved.value > 0) == (p.Side() == 0) ? 0 : 1;
    EXPECT_EQ(winner, c.winner);
}

INSTANTIATE_TEST_SUITE_P(Table, ZugzwangGames, ::testing::ValuesIn(kGameCases), CaseName());

}  // namespace
