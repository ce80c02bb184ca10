// A whole game of the real program against the computer in an 80 x 50 tmux pane: its name
// typed into the field, its turns in the turn box with its column in the field, its win in the
// banner, and a top ten it never enters.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/game_driver.h"

namespace {

constexpr int kComputer = 2;
const std::string kComputerName = "COMPUTER";
const std::string kTopTen =
    "9,\"BOB\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n";

int ScreenRow(int row) {
    return 47 - 4 * row;
}
int ScreenColumn(int column) {
    return 34 + 4 * column;
}

// The computer's move: its letter in the column field, then its piece in the lowest free cell
// of that column; the model follows. Then its banner or the person's turn.
testing::AssertionResult ComputerMoves(GameDriver& game) {
    char letter = 0;
    auto shown =
        game.WaitFor(kBoardScreen, "the computer's column in the field", [&](const GameScreen& s) {
            const std::string field = s.Glyphs(42, 14, 1);
            if (field.size() != 1 || field[0] < 'A' || field[0] > 'K') {
                return false;
            }
            letter = field[0];
            return s.Coloured(42, 14, 1, kWhite, kRed);
        });
    if (!shown) return shown;
    const int column = letter - 'A';
    const bool won = game.board.Drop(column);
    const int row = game.board.height[static_cast<size_t>(column)];
    auto landed = game.WaitFor(
        kBoardScreen, std::string("the computer's piece in ") + letter, [&](const GameScreen& s) {
            return IsFullBlock(s.At(ScreenRow(row), ScreenColumn(column)), kYellow);
        });
    if (!landed) return landed;
    if (won) return game.WaitForWinner(kComputerName);
    game.board.player = 3 - kComputer;
    return game.WaitForTurn();
}

TEST(ComputerGame, NameTurnsAndWinOfTheComputerAndATopTenItNeverEnters) {
    TempDirectory dir;
    WriteBytes(dir.Path() + "/TOPSCORE.DAT", kTopTen);
    GameDriver game({"--no-mouse", "--computer", "--level", "2", "--seed", "11"}, dir.Path());
    ASSERT_TRUE(game.TitleToOptions());
    ASSERT_TRUE(game.PlayFromOptions(false));

    game.board = BoardModel{};
    game.board.names = {"", "ANN", kComputerName};
    ASSERT_TRUE(game.WaitForText(kBoardScreen, 34, 3, "   1ST PLAYER'S NAME   "));
    game.Type("ann");
    game.Keys({"Enter"});
    ASSERT_TRUE(game.WaitForText(kBoardScreen, 41, 3, "   2ND PLAYER'S NAME   "));
    // The name comes a letter at a time: a part of it is seen before the whole.
    ASSERT_TRUE(game.WaitFor(kBoardScreen, "part of the computer's name", [](const GameScreen& s) {
        const std::string field = s.Glyphs(44, 14, 8);
        return field != "        " && field != kComputerName &&
               kComputerName.rfind(field.substr(0, field.find(' ')), 0) == 0;
    }));
    ASSERT_TRUE(game.WaitForText(kBoardScreen, 44, 14, kComputerName));
    EXPECT_TRUE(game.matched->Coloured(44, 14, 8, kRed, kLightGrey));
    ASSERT_TRUE(game.WaitForTurn());

    // ANN plays the first column with room; the computer blocks her and wins.
    while (!game.board.won) {
        ASSERT_LT(game.board.moves, kColumns * kRows);
        int column = 0;
        while (game.board.height[static_cast<size_t>(column)] == kRows) ++column;
        ASSERT_TRUE(game.Play(static_cast<char>('A' + column), Choose::Keys));
        ASSERT_FALSE(game.board.won) << "ANN won";
        ASSERT_TRUE(game.Screen(kBoardScreen).Shows(36, CentredNameColumn(8), kComputerName));
        ASSERT_TRUE(ComputerMoves(game)) << "move " << game.board.moves;
    }

    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForEndMenu());
    game.Keys({"m"});
    ASSERT_TRUE(game.WaitForTopTen());
    const GameScreen table = *game.matched;
    EXPECT_NE(table.Dump().find("BOB"), std::string::npos);
    EXPECT_EQ(table.Dump().find(kComputerName), std::string::npos);
    EXPECT_EQ(ReadBytes(dir.Path() + "/TOPSCORE.DAT"), kTopTen);
    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForOptions());
    game.Keys({"d"});
    ASSERT_TRUE(game.WaitForClosingScreen());
    game.Keys({"Space"});
    ASSERT_TRUE(game.EndsWith(0));
}

// Bad values of the computer's options end at once with the usage, as any bad argument.
TEST(ComputerGame, BadLevelOrSeedPrintsUsageAndExitsTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--level", "6"}, {"--level"}, {"--seed", "x"}}) {
        std::vector<std::string> command = Morvanta(args);
        Finished bad = RunCommand(command);
        EXPECT_EQ(bad.status, 2) << args[0];
        EXPECT_NE(bad.err.find("Usage: morvanta"), std::string::npos) << bad.err;
    }
}

}  // namespace
