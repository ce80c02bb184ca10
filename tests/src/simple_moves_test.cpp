// The computer's simple moves: what a position forces (a win, a block, the cell under the
// opponent's win left alone, a full column), over many seeds; and whole games of simple moves,
// every move legal and a seed's game the same each time.
#include "src/simple_moves.h"

#include <array>
#include <set>
#include <string>

#include "src/winner.h"
#include "tests/support/test_names.h"

namespace {

using Cells = std::array<int16_t, kBoardCells>;

// A board from its columns A..K, each the owners of its pieces from the bottom up ("12": 1's
// piece in row 1, 2's in row 2).
Cells Board(const std::array<const char*, kBoardColumns>& columns) {
    Cells cells{};
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 0; columns[c][r] != '\0'; ++r) {
            cells[c * kBoardRows + r] = static_cast<int16_t>(columns[c][r] - '0');
        }
    }
    return cells;
}

struct PickCase {
    std::string name;
    std::array<const char*, kBoardColumns> columns;
    int16_t player;
    std::string allowed;  // the columns the choice may be, whatever the seed
};

class SimpleMoves : public ::testing::TestWithParam<PickCase> {};

TEST_P(SimpleMoves, ChoosesOnlyWhatThePositionAllows) {
    const PickCase& c = GetParam();
    const Cells cells = Board(c.columns);
    std::set<char> chosen;
    for (uint64_t seed = 0; seed < 200; ++seed) {
        Random random(seed);
        const int column = SimpleColumn(cells, c.player, random);
        ASSERT_GE(column, 0);
        ASSERT_LT(column, kBoardColumns);
        chosen.insert(static_cast<char>('A' + column));
    }
    for (char column : chosen) {
        EXPECT_NE(c.allowed.find(column), std::string::npos) << "chose " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimpleMoves,
    ::testing::Values(
        // 1 wins on D1; 2 would win on K4: the win comes first.
        PickCase{
            "WinTakenBeforeABlock", {"1", "1", "1", "", "", "", "", "", "", "", "222"}, 1, "D"},
        // 1 has no win (A1 B1 . . E1); 2 wins on K4 unless 1 goes there.
        PickCase{"OpponentsWinBlocked", {"1", "1", "", "", "1", "", "", "", "", "", "222"}, 1, "K"},
        // 2's row C2 D2 E2 wins on B2 and F2: a piece on B1 or F1 would give 2 the cell above.
        PickCase{"CellUnderTheOpponentsWinAvoided",
                 {"11", "", "22", "12", "22", "", "", "", "", "", "11"},
                 1,
                 "ACDEGHIJK"},
        // The centre's column is full.
        PickCase{"FullColumnNeverChosen",
                 {"", "", "", "", "", "121212121", "", "", "", "", ""},
                 2,
                 "ABCDEGHIJK"}),
    CaseName());

// A game of simple moves from the empty board to a win or a full board: its columns, each
// checked to have room as it is chosen.
std::string PlayOut(uint64_t seed) {
    Cells cells{};
    Random random(seed);
    std::string moves;
    for (int16_t player = 1;; player = player == 1 ? 2 : 1) {
        const int column = SimpleColumn(cells, player, random);
        if (column < 0) {
            EXPECT_EQ(moves.size(), static_cast<std::size_t>(kBoardCells)) << "board not full";
            return moves;
        }
        EXPECT_LT(column, kBoardColumns);
        int row = 0;
        while (row < kBoardRows && cells[column * kBoardRows + row] != 0) ++row;
        EXPECT_LT(row, kBoardRows) << "full column chosen after " << moves;
        if (row == kBoardRows) return moves;
        moves += static_cast<char>('A' + column);
        if (CompletesLine(cells, column * kBoardRows + row, player)) return moves;
        cells[column * kBoardRows + row] = player;
    }
}

TEST(SimpleMoves, WholeGamesAreLegalAndASeedPlaysTheSameGame) {
    std::set<std::string> games;
    for (uint64_t seed = 0; seed < 200; ++seed) {
        const std::string game = PlayOut(seed);
        EXPECT_EQ(PlayOut(seed), game) << "seed " << seed;
        games.insert(game);
    }
    // The randomness: the seeds do not all play one game.
    EXPECT_GT(games.size(), 100u);
}

}  // namespace
