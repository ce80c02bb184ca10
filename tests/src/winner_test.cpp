// The four-in-a-row check: the table of lines and the announcement through the last piece.
#include "src/winner.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_names.h"

namespace {

// Checks which lines of four run through a cell and whether a win is announced for the piece just
// placed. The LineTable tests walk the table directly, while the win tests, listed or generated,
// go through ExpectCheck, which fills a fresh record, scripts the answering keys and judges how
// the run ended. Cells are named as on the board and turned into indexes that run up one column
// before the next begins: with nine rows, A1 is 0, A9 is 8 and B1 is 9.
int Index(int column, int row) {
    return column * kBoardRows + row - 1;
}

// Takes a capital letter and a single row digit, as "E5": column 4, row 5, so 4 * 9 + 5 - 1 = 40
// on nine rows.
int IndexOf(const std::string& cell) {
    return Index(cell[0] - 'A', cell[1] - '0');
}

// The inverse of IndexOf: the column counts from 0, the row from 1.
std::string NameOf(int column, int row) {
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

}  // namespace

// On 11 columns by 9 rows there are 72 horizontal, 96 diagonal and 66 vertical lines. A horizontal
// or diagonal line is listed under each of its four cells, a vertical one only under its top cell:
// 4 * 72 + 4 * 96 + 66 = 738.
TEST(LineTable, Holds738LinesFromTwoToThirteenACell) {
    size_t total = 0;
    for (int cell = 0; cell < kBoardCells; ++cell) total += LinesThrough(cell).size();
    EXPECT_EQ(total, 738u);
    EXPECT_EQ(LinesThrough(IndexOf("A1")).size(), 2u);
    EXPECT_EQ(LinesThrough(IndexOf("K9")).size(), 3u);
    // Four horizontal, four rising and four falling lines, plus the one vertical line down to E2.
    EXPECT_EQ(LinesThrough(IndexOf("E5")).size(), 13u);
    for (const char* cell : {"A2", "A3", "K1", "K2", "K3"}) {
        EXPECT_EQ(LinesThrough(IndexOf(cell)).size(), 2u) << cell;
    }
    // In this middle block no edge cuts a line off, so each cell has the full 13.
    for (int column = 3; column <= 7; ++column) {
        for (int row = 4; row <= 6; ++row) {
            EXPECT_EQ(LinesThrough(Index(column, row)).size(), 13u) << NameOf(column, row);
        }
    }
    // An index just off either end must give an empty list, not a read outside the table.
    EXPECT_TRUE(LinesThrough(-1).empty());
    EXPECT_TRUE(LinesThrough(kBoardCells).empty());
}

// Every line is four distinct cells in a straight row through its cell, a vertical one only
// downward from it, and no line is listed twice for a cell.
TEST(LineTable, EveryLineIsFourInARowThroughItsCell) {
    for (int cell = 0; cell < kBoardCells; ++cell) {
        SCOPED_TRACE(NameOf(cell / kBoardRows, cell % kBoardRows + 1));
        std::set<std::vector<int>> seen;
        for (const Line& line : LinesThrough(cell)) {
            // Sorted, the same four cells listed in another order still count as a repeat.
            std::vector<int> sorted(line.begin(), line.end());
            std::sort(sorted.begin(), sorted.end());
            EXPECT_TRUE(seen.insert(sorted).second) << "listed twice";
            EXPECT_NE(std::find(line.begin(), line.end(), cell), line.end());
            // Columns and rows are compared apart, because plain index steps would accept a line
            // that runs over a column's end: 7, 8, 9, 10 are A8, A9, B1, B2.
            const int dc = line[1] / kBoardRows - line[0] / kBoardRows;
            const int dr = line[1] % kBoardRows - line[0] % kBoardRows;
            // A step of at most one each way, and not zero in both, also makes the four cells
            // distinct once the loop below finds it repeated.
            EXPECT_TRUE(std::abs(dc) <= 1 && std::abs(dr) <= 1 && (dc != 0 || dr != 0));
            for (int j = 1; j < 4; ++j) {
                EXPECT_EQ(line[j] / kBoardRows - line[j - 1] / kBoardRows, dc);
                EXPECT_EQ(line[j] % kBoardRows - line[j - 1] % kBoardRows, dr);
            }
            if (dc == 0) {
                // Within a column the index grows with the row, so the largest index is the line's
                // top cell.
                EXPECT_EQ(*std::max_element(line.begin(), line.end()), cell) << "vertical upward";
            }
        }
    }
}

class CheckForWinTest : public GameTest {
  protected:
    // Puts the pieces on the board, the last one in `placed` for its owner, and runs the
    // check. An expected win is answered (any key for the banner, then M); a second banner, or
    // one not expected, would wait for a key the script does not have.
    void ExpectCheck(const std::vector<std::string>& mine, const std::vector<std::string>& theirs,
                     const std::string& placed, bool wins, int16_t owner = 1) {
        // A test may call this many times, so the marks of the previous check must go before
        // winMark and endChoice are compared.
        Game() = GameState{};
        Game().soundOff = -1;
        Game().currentPlayer = owner;
        Game().playerName = {"", "ANN", "BOB"};
        const int16_t other = owner == 1 ? 2 : 1;
        for (const std::string& cell : mine) Game().cells[IndexOf(cell)] = owner;
        for (const std::string& cell : theirs) Game().cells[IndexOf(cell)] = other;
        // Set after both lists, so the last piece belongs to its owner whatever the lists say.
        Game().cells[IndexOf(placed)] = owner;
        Game().lastCell = placed;
        if (wins) device.Type(" M");
        const End end = Run([] {
            SetScreenSize(80, 50);
            CheckForWin();
        });
        EXPECT_EQ(end, End::Returned) << (wins ? "announced more than once" : "announced");
        EXPECT_EQ(Game().winMark, wins ? "NO" : "");
        EXPECT_EQ(Game().endChoice, wins ? "M" : "");
        // Keys left over would mean that the banner or the choice after it never asked for them.
        EXPECT_TRUE(device.ScriptDone());
    }
};

struct WinCase {
    const char* name;
    // The owner's other pieces; the last one is given in `placed` alone.
    std::vector<std::string> mine;
    std::vector<std::string> theirs;
    std::string placed;
    bool wins;
};

class CheckForWinCases : public CheckForWinTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(CheckForWinCases, AnnouncesOnceOnlyALineThroughTheLastPiece) {
    const WinCase& c = GetParam();
    SCOPED_TRACE(c.name);
    ExpectCheck(c.mine, c.theirs, c.placed, c.wins);
}

// The cases that give one piece two lines, such as C1 within A1 to E1 (A to D and B to E), check
// that the announcement still comes once. In the last case E5 makes three in a row in all four
// directions, but never four.
INSTANTIATE_TEST_SUITE_P(
    Lines, CheckForWinCases,
    ::testing::Values(
        WinCase{"horizontal, third place", {"A1", "B1", "D1"}, {}, "C1", true},
        WinCase{"vertical", {"A1", "A2", "A3"}, {}, "A4", true},
        WinCase{"rising, second place", {"B3", "D5", "E6"}, {}, "C4", true},
        WinCase{"rising, second place, further right", {"E3", "G5", "H6"}, {}, "F4", true},
        WinCase{"falling, third place", {"A4", "B3", "D1"}, {}, "C2", true},
        WinCase{
            "horizontal and rising at once", {"A1", "B1", "D1", "D2", "E3", "F4"}, {}, "C1", true},
        WinCase{"inside a row of five", {"A1", "B1", "D1", "E1"}, {}, "C1", true},
        WinCase{"two apart, gap empty", {"A1", "B1", "D1"}, {}, "E1", false},
        WinCase{"fourth cell the opponent's", {"A1", "B1"}, {"D1"}, "C1", false},
        WinCase{"vertical broken by the opponent", {"A1", "A3", "A4"}, {"A2"}, "A5", false},
        WinCase{"four in a row elsewhere", {"A1", "B1", "C1", "D1"}, {}, "F5", false},
        WinCase{"three only, in each direction",
                {"E4", "E3", "D5", "F5", "D4", "F6", "D6", "F4"},
                {},
                "E5",
                false}),
    CaseName());

// Each kind of line, with the last piece at each of its four places (a vertical line only at
// its top): all four the mover's wins; one of the other three empty or the opponent's does not.
TEST_F(CheckForWinTest, EachKindOfLineAtEachPlace) {
    struct Kind {
        const char* name;
        int startColumn, startRow, dc, dr;
        // The first place to try: 0 tries all four, 3 only the last, which is the top of the
        // vertical line.
        int fromPlace;
    };
    // From the start cells these give D5 to G5, D3 to G6, D7 down to G4, and F2 to F5.
    const Kind kinds[] = {{"horizontal", 3, 5, 1, 0, 0},
                          {"rising", 3, 3, 1, 1, 0},
                          {"falling", 3, 7, 1, -1, 0},
                          {"vertical", 5, 2, 0, 1, 3}};
    for (const Kind& kind : kinds) {
        for (int place = kind.fromPlace; place < 4; ++place) {
            std::vector<std::string> others;
            std::string placed;
            for (int j = 0; j < 4; ++j) {
                const std::string cell =
                    NameOf(kind.startColumn + j * kind.dc, kind.startRow + j * kind.dr);
                if (j == place) {
                    placed = cell;
                } else {
                    others.push_back(cell);
                }
            }
            SCOPED_TRACE(std::string(kind.name) + " through " + placed);
            for (int16_t owner : {1, 2}) ExpectCheck(others, {}, placed, true, owner);
            for (size_t gap = 0; gap < others.size(); ++gap) {
                // Works on a copy, so that each round lacks just one of the three other pieces.
                std::vector<std::string> mine = others;
                const std::string missing = mine[gap];
                mine.erase(mine.begin() + static_cast<long>(gap));
                SCOPED_TRACE("without " + missing);
                // First with the gap empty, then with the opponent's piece in it: a check that
                // only looked for a non-empty cell would pass the first and fail the second.
                ExpectCheck(mine, {}, placed, false);
                ExpectCheck(mine, {missing}, placed, false);
            }
        }
    }
}
