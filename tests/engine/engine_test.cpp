// The engine: its board against a cell-by-cell check, a table of positions each with the one
// right move or the moves to avoid, at every level, and the solver's values and moves against
// an exhaustive search of the last cells.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"

namespace {

// The side to move wins within `plies` plies (1, 3, 5, ...) whatever the opponent does: an
// exhaustive search that shares nothing with the engine's.
bool WinsWithin(const Position& p, int plies) {
    for (int c = 0; c < kEngineColumns; ++c) {
        if (p.CanPlay(c) && p.IsWinningMove(c)) return true;
    }
    if (plies < 3) return false;
    for (int c = 0; c < kEngineColumns; ++c) {
        if (!p.CanPlay(c)) continue;
        Position after = p;
        after.Play(c);
        bool every = true;
        for (int reply = 0; reply < kEngineColumns && every; ++reply) {
            if (!after.CanPlay(reply)) continue;
            if (after.IsWinningMove(reply)) {
                every = false;
                break;
            }
            Position next = after;
            next.Play(reply);
            every = WinsWithin(next, plies - 2);
        }
        if (every) return true;
    }
    return false;
}

// The owner (0, 1) of a cell, or -1, read bit by bit.
int Owner(const Position& p, int column, int row) {
    const Bitboard bit = Bitboard{1} << CellBit(column, row);
    if (p.pieces[0] & bit) return 0;
    if (p.pieces[1] & bit) return 1;
    return -1;
}

// The empty cell completes four for the side, counted along the board cell by cell.
bool CompletesFour(const Position& p, int column, int row, int side) {
    const int directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : directions) {
        int run = 1;
        for (int sign : {1, -1}) {
            for (int k = 1; k < 4; ++k) {
                const int c = column + sign * k * d[0], r = row + sign * k * d[1];
                if (c < 0 || c >= kEngineColumns || r < 0 || r >= kEngineRows) break;
                if (Owner(p, c, r) != side) break;
                ++run;
            }
        }
        if (run >= 4) return true;
    }
    return false;
}

TEST(EngineBoard, WinningCellsAreTheCellsThatCompleteFour) {
    Random random(7);
    for (int game = 0; game < 1500; ++game) {
        Position p;
        const int length = random.Below(80);
        for (int k = 0; k < length; ++k) {
            const int column = random.Below(kEngineColumns);
            if (p.CanPlay(column)) p.Play(column);
        }
        for (int side = 0; side < 2; ++side) {
            const Bitboard wins = WinningCells(p.pieces[side], p.Mask());
            for (int c = 0; c < kEngineColumns; ++c) {
                for (int r = 0; r < kEngineRows; ++r) {
                    const bool expected = Owner(p, c, r) < 0 && CompletesFour(p, c, r, side);
                    const bool got = (wins >> CellBit(c, r)) & 1;
                    ASSERT_EQ(got, expected) << "game " << game << " side " << side << " cell "
                                             << static_cast<char>('A' + c) << r + 1;
                }
            }
        }
    }
}

// The search finds each side's winning cells after a move from those before it, along the
// lines through the new piece: the same cells as counted afresh, on every cell of the board
// (the edges, the top row under the guard bits) and in every game until the board is full.
TEST(EngineBoard, WinningCellsAfterAMoveAreThoseCountedAfresh) {
    Random random(11);
    for (int game = 0; game < 400; ++game) {
        Position p;
        Bitboard wins[2] = {0, 0};
        while (p.moves < kEngineCells) {
            int column = random.Below(kEngineColumns);
            while (!p.CanPlay(column)) column = (column + 1) % kEngineColumns;
            const int side = p.Side();
            const int row = p.Height(column);
            const int cell = CellBit(column, row);
            p.Play(column);
            wins[side] = WinningCellsAfter(wins[side], p.pieces[side], p.Mask(), cell);
            wins[side ^ 1] &= ~(Bitboard{1} << cell);
            for (int s = 0; s < 2; ++s) {
                ASSERT_TRUE(wins[s] == WinningCells(p.pieces[s], p.Mask()))
                    << "game " << game << " move " << p.moves << " side " << s << " cell "
                    << static_cast<char>('A' + column) << row + 1;
            }
        }
    }
}

// Wherever a piece makes a new winning cell, in random games and in one that builds fours at
// the edges, it is one of the cells ThreatMakerCells names for its side: with the pieces now, and
// for the side that did not move last, with the other side's before that move.
TEST(EngineBoard, EveryCellWhereAPieceMakesAWinningCellIsAThreatMaker) {
    // The game's moves from `columns`, or random ones.
    auto play = [](const char* columns, Random* random, const std::string& name) {
        Position p;
        Bitboard makers[2] = {0, 0};  // each side's, after its last move
        for (int i = 0; p.moves < kEngineCells && p.Winner() < 0; ++i) {
            int column = 0;
            if (random) {
                column = random->Below(kEngineColumns);
                while (!p.CanPlay(column)) column = (column + 1) % kEngineColumns;
            } else if (columns[i]) {
                column = columns[i] - 'A';
            } else {
                break;
            }
            const int mover = p.Side();
            p.Play(column);
            makers[mover] = ThreatMakerCells(p.pieces[mover], p.pieces[mover ^ 1]);
            const Bitboard mask = p.Mask();
            for (int side = 0; side < 2; ++side) {
                const Bitboard own = p.pieces[side];
                const Bitboard wins = WinningCells(own, mask);
                for (int c = 0; c < kEngineColumns; ++c) {
                    for (int row = 0; row < kEngineRows; ++row) {
                        const Bitboard x = Bitboard{1} << CellBit(c, row);
                        if (mask & x || !(WinningCells(own | x, mask | x) & ~wins)) continue;
                        ASSERT_TRUE(makers[side] & x)
                            << name << " move " << p.moves << " side " << side << " cell "
                            << static_cast<char>('A' + c) << row + 1;
                    }
                }
            }
        }
    };
    play("AABBKKJJAKBJCCIIACBDDHHEEGGFF", nullptr, "edges");
    Random random(5);
    for (int game = 0; game < 300; ++game) play("", &random, "game " + std::to_string(game));
}

// The search's rules, written plainly from the board's public operations: a draw at the last
// cell; two threats to block, or no move but under a threat, lose; no win before our next move;
// the evaluation at depth 0; every move in the centre order with alpha-beta.
int PlainSearch(const Position& p, int depth, int alpha, int beta, int ply) {
    if (p.moves >= kEngineCells - 1) return 0;
    const int side = p.Side();
    const Bitboard mask = p.Mask();
    const Bitboard oppWins = WinningCells(p.pieces[side ^ 1], mask);
    std::vector<int> moves;
    int forced = 0;
    for (int c : {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10}) {
        if (!p.CanPlay(c)) continue;
        const int row = p.Height(c);
        if (oppWins >> CellBit(c, row) & 1) ++forced;
    }
    if (forced > 1) return -(kWinScore - ply - 1);
    for (int c : {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10}) {
        if (!p.CanPlay(c)) continue;
        const int row = p.Height(c);
        if (forced == 1 && !(oppWins >> CellBit(c, row) & 1)) continue;
        if (row + 1 < kEngineRows && oppWins >> CellBit(c, row + 1) & 1) continue;
        moves.push_back(c);
    }
    if (moves.empty()) return -(kWinScore - ply - 1);
    const int most = kWinScore - ply - 2;
    if (beta > most) {
        beta = most;
        if (alpha >= beta) return beta;
    }
    if (depth == 0) return Evaluate(p);
    int best = -kWinScore - 1;
    for (int c : moves) {
        Position child = p;
        child.Play(c);
        best = std::max(best, -PlainSearch(child, depth - 1, -beta, -alpha, ply + 1));
        alpha = std::max(alpha, best);
        if (alpha >= beta) break;
    }
    return best;
}

// A game of `length` random moves that complete no four, where there are any; false when it
// ends won, full but for a cell, or with the side to move able to win at once.
bool QuietGame(Random& random, int length, Position& p) {
    for (int k = 0; k < length; ++k) {
        std::vector<int> quiet;
        for (int c = 0; c < kEngineColumns; ++c) {
            if (p.CanPlay(c) && !p.IsWinningMove(c)) quiet.push_back(c);
        }
        if (quiet.empty()) break;
        p.Play(quiet[random.Below(static_cast<int>(quiet.size()))]);
    }
    const Bitboard mask = p.Mask();
    return p.Winner() < 0 && p.moves < kEngineCells - 1 &&
           !(WinningCells(p.pieces[p.Side()], mask) & PlayableCells(mask));
}

// The search made not selective, with its table, its ordering, its null windows and its
// shortcuts at the leaves and above them, finds the value the plain search does at every depth,
// in positions from the opening to the end.
TEST(EngineSearch, ValuesAreThoseOfAPlainSearchOfTheSameDepth) {
    Random random(23);
    int compared = 0;
    for (int game = 0; game < 200; ++game) {
        Position p;
        if (!QuietGame(random, 4 + random.Below(80), p)) continue;
        for (int depth = 1; depth <= 5; ++depth) {
            Engine engine(16);
            SearchLimits limits;
            limits.maxDepth = depth;
            limits.selective = false;
            const SearchResult r = engine.Search(p, limits);
            if (r.depth < depth) break;  // a proven result ended the deepening
            EXPECT_EQ(r.score, PlainSearch(p, depth, -kWinScore - 1, kWinScore + 1, 0))
                << "game " << game << " after " << p.moves << " moves, depth " << depth;
            ++compared;
        }
    }
    EXPECT_GT(compared, 150);
}

// The selective search (a node of a single move counted as no ply) proves no result that is not
// there and misses none that a plain search of its depth proves: every win or loss it finds is
// the plain search's of that many plies, and every one the plain search finds at its depth it
// finds too, as quick.
TEST(EngineSearch, SelectiveSearchFindsThePlainSearchsWinsAndLossesAndNoOthers) {
    Random random(29);
    int plainMates = 0, checkedMates = 0;
    for (int game = 0; game < 1500; ++game) {
        Position p;
        if (!QuietGame(random, 20 + random.Below(60), p)) continue;
        for (int depth = 3; depth <= 7; ++depth) {
            Engine engine(16);
            SearchLimits limits;
            limits.maxDepth = depth;
            const SearchResult r = engine.Search(p, limits);
            const int plain = PlainSearch(p, depth, -kWinScore - 1, kWinScore + 1, 0);
            if (std::abs(plain) > kWinScore - 200) {
                ++plainMates;
                EXPECT_EQ(r.score, plain)
                    << "game " << game << " after " << p.moves << " moves, depth " << depth;
            }
            if (std::abs(r.score) > kWinScore - 200) {
                // The ply of the last piece: a win at ply P scores kWinScore - (P - 1).
                const int plies = kWinScore + 1 - std::abs(r.score);
                if (plies > 8) continue;
                ++checkedMates;
                EXPECT_EQ(PlainSearch(p, plies, -kWinScore - 1, kWinScore + 1, 0), r.score)
                    << "game " << game << " after " << p.moves << " moves, depth " << depth;
            }
            if (r.depth < depth) break;  // a proven result ended the deepening
        }
    }
    EXPECT_GT(plainMates, 60);
    EXPECT_GT(checkedMates, 60);
}

// The trees the speed benchmark counts (bench_engine --only speed --depth 11): a change to the
// search that changes a tree changes its nodes, and the instructions a node measured before no
// longer compare. Such a change names its new counts here, and measures the benchmark again.
struct SearchTree {
    const char* moves;
    int64_t nodes;
    char column;
    int score;
};
const SearchTree kDepthElevenTrees[] = {
    {"", 1'933'296, 'D', 4},
    {"BGDCHDBEDD", 934'417, 'E', -2},
    {"BGDCHDBEDDCCGCDGGEII", 715'404, 'I', -2},
    {"BGDCHDBEDDCCGCDGGEIIIFFIKJJGGG", 624'642, 'J', 100},
};

TEST(EngineSearch, DepthElevenTreesAreTheBenchmarksOwn) {
    int64_t total = 0;
    for (const SearchTree& tree : kDepthElevenTrees) {
        Position p;
        ASSERT_TRUE(p.PlayMoves(tree.moves));
        Engine engine(22);
        SearchLimits limits;
        limits.maxDepth = 11;
        const SearchResult r = engine.Search(p, limits);
        EXPECT_EQ(r.nodes, tree.nodes) << "after " << tree.moves;
        EXPECT_EQ('A' + r.column, tree.column) << "after " << tree.moves;
        EXPECT_EQ(r.score, tree.score) << "after " << tree.moves;
        total += r.nodes;
    }
    EXPECT_EQ(total, 4'207'759);
}

TEST(EngineBoard, ColumnsFillFromTheBottomAndHoldNine) {
    Position p;
    ASSERT_TRUE(p.PlayMoves("KKKKKKKKK"));
    EXPECT_FALSE(p.CanPlay(10));
    EXPECT_EQ(p.Height(10), 9);
    EXPECT_EQ(p.Winner(), -1);  // alternating colours
    EXPECT_FALSE(p.PlayMoves("K"));
    Position line;
    ASSERT_TRUE(line.PlayMoves("HAIAJAK"));  // H1..K1 for the first player
    EXPECT_EQ(line.Winner(), 0);
}

enum class Rule { Play, Avoid, ForcedWin };

struct PositionCase {
    const char* name;
    const char* moves;  // column letters from the empty board, the first player first
    Rule rule;
    const char* columns;  // the right moves (Play, ForcedWin) or the moves to avoid
    int plies = 0;        // ForcedWin: the win comes at the latest with this ply
};

const PositionCase kRulePositions[] = {
    // First player: A1 B1 C1; second: K1 K2 K3.
    {"WinAtOnceInARow", "AKBKCK", Rule::Play, "D"},
    // Both have a win at once: the second player's own comes first.
    {"WinRatherThanBlock", "AKBKCKE", Rule::Play, "K"},
    {"BlockAtOnceInARow", "AKBJC", Rule::Play, "D"},
    {"BlockAtOnceInAColumn", "AKAKAJ", Rule::Play, "A"},
    // The first player holds A2 B2 C2 over an empty D1: D would give it D2.
    {"NotUnderTheOpponentsWinningCell", "BAACBKC", Rule::Avoid, "D"},
    {"FullCentreColumnNeverChosen", "FFFFFFFFF", Rule::Avoid, "F"},
    {"FullColumnsNeverChosen", "EEEEEEEEEFFFFFFFFFGGGGGGGGG", Rule::Avoid, "EFG"},
};

const PositionCase kForcedWins[] = {
    // B1 C1: D1 makes two winning cells, A1 and E1.
    {"ForcedWinInThreePlies", "BKCK", Rule::ForcedWin, "D", 3},
    {"ForcedWinInFivePlies", "HGGGFHHEKJDHFC", Rule::ForcedWin, "E", 5},
    {"AnotherForcedWinInFivePlies", "FABGGFHDAIKJAGKDIBGI", Rule::ForcedWin, "H", 5},
};

class PositionTest : public ::testing::TestWithParam<PositionCase> {
  protected:
    Position Start() const {
        Position p;
        EXPECT_TRUE(p.PlayMoves(GetParam().moves)) << GetParam().moves;
        return p;
    }
    void ExpectRight(int column, const std::string& who) const {
        const PositionCase& c = GetParam();
        ASSERT_GE(column, 0) << who;
        ASSERT_LT(column, kEngineColumns) << who;
        const char letter = static_cast<char>('A' + column);
        const bool listed = std::string(c.columns).find(letter) != std::string::npos;
        if (c.rule == Rule::Avoid) {
            EXPECT_FALSE(listed) << who << " chose " << letter;
            EXPECT_TRUE(Start().CanPlay(column)) << who << " chose the full column " << letter;
        } else {
            EXPECT_TRUE(listed) << who << " chose " << letter << ", not one of " << c.columns;
        }
    }
};

// Each row's premise holds by exhaustive search: the listed moves are the forced wins, and no
// quicker win exists.
class EnginePositions : public PositionTest {};
class EngineForcedWins : public PositionTest {};

TEST_P(EngineForcedWins, RowsAreWhatTheySay) {
    const PositionCase& c = GetParam();
    const Position p = Start();
    EXPECT_TRUE(WinsWithin(p, c.plies));
    EXPECT_FALSE(WinsWithin(p, c.plies - 2));
    for (int column = 0; column < kEngineColumns; ++column) {
        if (!p.CanPlay(column)) continue;
        Position after = p;
        after.Play(column);
        bool wins = true;  // every reply leaves a win within plies - 2
        for (int reply = 0; reply < kEngineColumns && wins; ++reply) {
            if (!after.CanPlay(reply)) continue;
            Position next = after;
            next.Play(reply);
            wins = !after.IsWinningMove(reply) && WinsWithin(next, c.plies - 2);
        }
        const bool listed =
            std::string(c.columns).find(static_cast<char>('A' + column)) != std::string::npos;
        EXPECT_EQ(wins, listed) << static_cast<char>('A' + column);
    }
}

// Forced wins are found by the strongest level and by a search of that many plies.
TEST_P(EngineForcedWins, StrongestLevelAndASearchOfThatDepthFindThem) {
    const PositionCase& c = GetParam();
    const Position p = Start();
    Engine engine(16);
    Random random(1);
    ExpectRight(ChooseColumn(engine, p, kHighestLevel, random).column, "level 5");
    SearchLimits limits;
    limits.maxDepth = c.plies;
    const SearchResult r = engine.Search(p, limits);
    ExpectRight(r.column, "search of " + std::to_string(c.plies) + " plies");
    EXPECT_EQ(r.score, kWinScore - (c.plies - 1));
}

// Win, block and avoid rows hold at every level and every seed (on a twentieth of the levels'
// budgets: what is checked does not depend on how deep the search goes).
TEST_P(EnginePositions, EveryLevelChoosesARightMove) {
    const Position p = Start();
    for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            Engine engine(16);
            Random random(seed);
            ExpectRight(ChooseColumn(engine, p, level, random, nullptr, 0.05).column,
                        "level " + std::to_string(level) + " seed " + std::to_string(seed));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EnginePositions, ::testing::ValuesIn(kRulePositions), CaseName());
INSTANTIATE_TEST_SUITE_P(Table, EngineForcedWins, ::testing::ValuesIn(kForcedWins), CaseName());

// Two games between the same levels from the same seed are the same game, move for move.
TEST(EngineChoice, SameSeedSameGame) {
    auto game = [](uint64_t seed) {
        Engine engines[2] = {Engine(16), Engine(16)};
        Random random(seed);
        Position p;
        std::string moves;
        while (p.moves < kEngineCells && p.Winner() < 0) {
            const int column = ChooseColumn(engines[p.Side()], p, 1 + p.Side(), random).column;
            EXPECT_TRUE(p.CanPlay(column));
            if (!p.CanPlay(column)) break;
            p.Play(column);
            moves += static_cast<char>('A' + column);
        }
        return moves;
    };
    const std::string first = game(42);
    EXPECT_EQ(game(42), first);
    EXPECT_NE(game(43), first);
}

// ---- Solved endgames ----

// The value of the position for the side to move by plain minimax over every move to the end:
// a win with the piece dropped onto n pieces is worth (99 + 1 - n) / 2, a loss the negative of
// the opponent's win, a full board 0. Only for the last few empty cells.
int ExactValue(const Position& p) {
    for (int c = 0; c < kEngineColumns; ++c) {
        if (p.CanPlay(c) && p.IsWinningMove(c)) return (kEngineCells + 1 - p.moves) / 2;
    }
    if (p.moves == kEngineCells) return 0;
    int best = -kEngineCells;
    for (int c = 0; c < kEngineColumns; ++c) {
        if (!p.CanPlay(c)) continue;
        Position child = p;
        child.Play(c);
        best = std::max(best, -ExactValue(child));
    }
    return best;
}

// What the move is worth to the side that makes it, by the same minimax.
int ValueOfMove(const Position& p, int column) {
    if (p.IsWinningMove(column)) return (kEngineCells + 1 - p.moves) / 2;
    Position child = p;
    child.Play(column);
    return -ExactValue(child);
}

struct SolvedCase {
    const char* name;
    const char* moves;
    int value;            // for the side to move, as ExactValue counts it
    const char* columns;  // the only moves that keep it
};

// From games of the lower levels, 11 to 14 cells before the end.
const SolvedCase kSolvedPositions[] = {
    {"OnlyOneMoveKeepsTheDraw",
     "FFFIEGDCEEFGIHJHIHHJDIHIGGHHKIIGFFEGGCFGCCJEIEEEHEGHIDDACCKCKKKCCJJJKFFBKKKAAAAAADDDDDAAJ", 0,
     "J"},
    {"OnlyOneOfThreeKeepsTheDraw",
     "CGCBFEFFEGHGGEJIFIJIIGEFFEFGFFDDDDDHHHHEEGGDEICCCECCKCDDDIBBKJJIIHHHGHKKCIKKKAAJJJJJB", 0,
     "B"},
    {"DrawAtTheRightEdge",
     "FFCDDGFFCCGGHDDEEFIHGFFJKJKGGGFFDDGGJJCJDDDCCCCCBBBHHHHJJBBIIIIJKKEEEEEEEHIHIIIHBBBBJ", 0,
     "K"},
    {"QuickestOfTwoWins",
     "CEKKHDGIGHIGIIGJJJGDDGEDEEFFCFFFCCDFDEGKDDFGJFFDGKKIIIIIKJCCJJCKAKJBBBBBBBBBAAAJKAAAAAEEE", 4,
     "E"},
    {"QuickestWinNotTheSlowOne",
     "AHFCEGGCFEGFGGHCCFHHIIIIEDFGHHFGGCDIEGDIIDDCDCCACBEEEAAIHEEBBIDDDHHJAAABBBAKKKKKBAKKKKJJJ", 2,
     "F"},
    {"QuickestWinAtTheEdge",
     "HIFGGIFFGGDCJGGFFHJJIIDFGIGGKDDJEEEECFBFFCBBDDEDDKKJJJKDJJAAAEEEEIIICCCCCBCIBABBBBAKKKK", 5,
     "K"},
    {"LongestDefence",
     "KFFBEFCKHIEHEEFHFIIHHJJIFFCCHKKBHHFKIIKKABBBEEIIKEFEEHKIDDDBDGGDCCCCJDDDDBBBJJJAJJJGGGAAA",
     -3, "A"},
    {"LongestDefenceLosesLast",
     "FFFCGEHIGGFECDBDCDDBGICCDGBGIIFFDDFIIHGJIJJJJBGFGJFKKKEEEEEBDDBKEEIIJJJKKKBBBKCCCCAAKHHHH",
     -1, "H"},
};

class EngineSolved : public ::testing::TestWithParam<SolvedCase> {
  protected:
    Position Start() const {
        Position p;
        EXPECT_TRUE(p.PlayMoves(GetParam().moves)) << GetParam().moves;
        return p;
    }
};

// The row's value and its only moves, by the test's own minimax.
TEST_P(EngineSolved, RowsAreWhatTheySay) {
    const SolvedCase& c = GetParam();
    const Position p = Start();
    ASSERT_LE(kEngineCells - p.moves, 14);
    EXPECT_EQ(ExactValue(p), c.value);
    for (int column = 0; column < kEngineColumns; ++column) {
        if (!p.CanPlay(column)) continue;
        const bool listed =
            std::string(c.columns).find(static_cast<char>('A' + column)) != std::string::npos;
        EXPECT_EQ(ValueOfMove(p, column) == c.value, listed) << static_cast<char>('A' + column);
    }
}

// The solver gives the value and one of the moves that keep it, and so do the levels that
// solve (on their own budgets: these positions take a few thousand nodes).
TEST_P(EngineSolved, SolverAndLevelsWithASolverKeepTheValue) {
    const SolvedCase& c = GetParam();
    const Position p = Start();
    Engine engine(16);
    const SolveResult r = engine.Solve(p, SearchLimits{});
    ASSERT_TRUE(r.solved);
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.value, c.value);
    ASSERT_TRUE(p.CanPlay(r.column));
    EXPECT_NE(std::string(c.columns).find(static_cast<char>('A' + r.column)), std::string::npos)
        << "solver chose " << static_cast<char>('A' + r.column);
    for (int level : {4, 5}) {
        Engine fresh(16);
        Random random(3);
        const Choice choice = ChooseColumn(fresh, p, level, random);
        EXPECT_EQ(std::string(c.columns).find(static_cast<char>('A' + choice.column)) !=
                      std::string::npos,
                  true)
            << "level " << level << " chose " << static_cast<char>('A' + choice.column);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EngineSolved, ::testing::ValuesIn(kSolvedPositions), CaseName());

// Every position one and two moves on from the table's: the solver's value is the exhaustive
// search's and its move keeps it, whatever the table held before (one engine through all).
TEST(EngineSolver, AgreesWithExhaustiveSearchAroundTheTable) {
    Engine engine(16);
    int checked = 0, values[3] = {};
    auto check = [&](const Position& p, const std::string& moves) {
        ++checked;
        const int value = ExactValue(p);
        ++values[value < 0 ? 0 : value == 0 ? 1 : 2];
        const SolveResult r = engine.Solve(p, SearchLimits{});
        ASSERT_TRUE(r.solved && r.exact) << moves;
        EXPECT_EQ(r.value, value) << moves;
        ASSERT_TRUE(p.CanPlay(r.column)) << moves;
        EXPECT_EQ(ValueOfMove(p, r.column), value) << moves;
    };
    for (const SolvedCase& c : kSolvedPositions) {
        Position start;
        ASSERT_TRUE(start.PlayMoves(c.moves));
        for (int first = 0; first < kEngineColumns; ++first) {
            if (!start.CanPlay(first) || start.IsWinningMove(first)) continue;
            Position one = start;
            one.Play(first);
            check(one, std::string(c.moves) + static_cast<char>('A' + first));
            for (int second = 0; second < kEngineColumns; ++second) {
                if (!one.CanPlay(second) || one.IsWinningMove(second)) continue;
                Position two = one;
                two.Play(second);
                if (two.moves < kEngineCells) {
                    check(two, std::string(c.moves) + static_cast<char>('A' + first) +
                                   static_cast<char>('A' + second));
                }
            }
        }
    }
    // Losses, draws and wins all among them.
    EXPECT_GT(checked, 50);
    for (int count : values) EXPECT_GT(count, 3);
}

// The value by minimax with alpha-beta, for the positions where the game is nearly forced.
int PrunedValue(const Position& p, int alpha, int beta) {
    for (int c = 0; c < kEngineColumns; ++c) {
        if (p.CanPlay(c) && p.IsWinningMove(c)) return (kEngineCells + 1 - p.moves) / 2;
    }
    if (p.moves == kEngineCells) return 0;
    int best = -kEngineCells;
    for (int c = 0; c < kEngineColumns && alpha < beta; ++c) {
        if (!p.CanPlay(c)) continue;
        Position child = p;
        child.Play(c);
        best = std::max(best, -PrunedValue(child, -beta, -alpha));
        alpha = std::max(alpha, best);
    }
    return best;
}

// One engine solves a position of a level-5 game, then each position after it: what the table
// learnt of the first holds for the others (a key that matched another position's entry once
// made the value of K here one move short).
TEST(EngineSolver, OneTableThroughAPositionAndTheMovesFromIt) {
    Position p;
    ASSERT_TRUE(
        p.PlayMoves("EGGEHGGHHJIIIIJHIIJGGJEEEEECHCBHIHBCCJBBJHHEAICEIBBABBCCCCBJFFJFJFFFAAAA"));
    Engine engine(20);  // the computer's table, as in the game
    const SolveResult r = engine.Solve(p, SearchLimits{});
    ASSERT_TRUE(r.solved && r.exact);
    EXPECT_EQ(r.value, PrunedValue(p, -kEngineCells, kEngineCells));
    for (int column = 0; column < kEngineColumns; ++column) {
        if (!p.CanPlay(column) || p.IsWinningMove(column)) continue;
        Position child = p;
        child.Play(column);
        const SolveResult c = engine.Solve(child, SearchLimits{});
        ASSERT_TRUE(c.solved && c.exact);
        EXPECT_EQ(c.value, PrunedValue(child, -kEngineCells, kEngineCells))
            << static_cast<char>('A' + column);
    }
}

// 52 cells before the end the first player wins only with D (found by an exact search apart
// from this engine); every other move loses or lets the win go. A search to a fixed depth
// once chose A here.
TEST(EngineSolver, FindsTheOnlyWinFiftyTwoCellsBeforeTheEnd) {
    Position p;
    ASSERT_TRUE(p.PlayMoves("FGFFFEEGGHHIJGFGFFGBGBDDGGDAABBDFFIIIJJIICBABBB"));
    ASSERT_EQ(kEngineCells - p.moves, 52);
    Engine engine(20);
    const SolveResult r = engine.Solve(p, SearchLimits{});
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.column, 'D' - 'A');
    EXPECT_GT(r.value, 0);
    // From the position after D the opponent cannot hold it.
    Position after = p;
    after.Play('D' - 'A');
    const SolveResult reply = engine.Solve(after, SearchLimits{});
    ASSERT_TRUE(reply.solved && reply.exact);
    EXPECT_EQ(-reply.value, r.value);
}

// Two fresh engines solve a position alike, node for node, whether the budget ends the solve or
// not; the first solved again on the table it kept gives the same answer for fewer nodes.
TEST(EngineSolver, SamePositionAndTableSameSolve) {
    const struct {
        const char* moves;
        int64_t maxNodes;
    } cases[] = {
        {"EGGEHGGHHJIIIIJHIIJGGJEEEEECHCBHIHBCCJBBJHHEAICEIBBABBCCCCBJFFJFJFFFAAAA", INT64_MAX},
        {"FGFFFEEGGHHIJGFGFFGBGBDDGGDAABBDFFIIIJJIICBABBB", 200'000},
    };
    for (const auto& c : cases) {
        Position p;
        ASSERT_TRUE(p.PlayMoves(c.moves));
        SearchLimits limits;
        limits.maxNodes = c.maxNodes;
        Engine one(18), other(18);
        const SolveResult a = one.Solve(p, limits);
        const SolveResult b = other.Solve(p, limits);
        EXPECT_EQ(a.solved, c.maxNodes == INT64_MAX) << c.moves;
        EXPECT_EQ(a.nodes, b.nodes) << c.moves;
        EXPECT_EQ(a.solved, b.solved) << c.moves;
        EXPECT_EQ(a.exact, b.exact) << c.moves;
        EXPECT_EQ(a.column, b.column) << c.moves;
        EXPECT_EQ(a.value, b.value) << c.moves;
        if (!a.solved) continue;
        const SolveResult again = one.Solve(p, limits);
        EXPECT_TRUE(again.solved && again.exact);
        EXPECT_EQ(again.value, a.value);
        EXPECT_EQ(again.column, a.column);
        EXPECT_LT(again.nodes, a.nodes);
    }
}

// A solve its budget ends says so and names nothing; the level then plays the search's move.
TEST(EngineSolver, BudgetTooSmallLeavesTheMoveToTheSearch) {
    Position p;
    ASSERT_TRUE(p.PlayMoves("FGFFFEEGGHHIJGFGFFGBGBDDGGDAABBDFFIIIJJIICBABBB"));
    Engine engine(16);
    SearchLimits limits;
    limits.maxNodes = 5000;
    EXPECT_FALSE(engine.Solve(p, limits).solved);
    std::atomic<bool> stop{true};
    limits = SearchLimits{};
    limits.stop = &stop;
    EXPECT_FALSE(engine.Solve(p, limits).solved);
    Random random(1);
    const Choice choice = ChooseColumn(engine, p, kHighestLevel, random, nullptr, 0.001);
    EXPECT_FALSE(choice.solved);
    EXPECT_TRUE(choice.searched);
    EXPECT_TRUE(p.CanPlay(choice.column));
}

// A move whose time the game has already spent (a thread's or a worker's slow start) ends its
// solve and its search at their first look at the clock, and still names a column.
TEST(EngineChoice, TimeAlreadySpentEndsTheMoveAtOnce) {
    for (const char* moves :
         {"BGDCHDBEDDCCGCDGGEII", "FGFFFEEGGHHIJGFGFFGBGBDDGGDAABBDFFIIIJJIICBABBB"}) {
        Position p;
        ASSERT_TRUE(p.PlayMoves(moves));
        Engine engine(16);
        Random random(1);
        const Choice choice = ChooseColumn(engine, p, kHighestLevel, random, nullptr, 1.0, true,
                                           ThinkingSeconds(kHighestLevel));
        EXPECT_TRUE(choice.searched) << moves;
        EXPECT_FALSE(choice.solved) << moves;
        EXPECT_LT(choice.search.nodes + choice.solve.nodes, 10'000) << moves;
        EXPECT_TRUE(p.CanPlay(choice.column)) << moves;
    }
}

}  // namespace
