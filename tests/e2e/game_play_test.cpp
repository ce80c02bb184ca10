// Whole games of the real program in an 80 x 50 tmux pane, typed at the keyboard: a vertical
// and a diagonal win, a full board without a line, and the two ways out of a game.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/e2e/support/game_driver.h"

namespace {

constexpr const char* kSoundOnFile = "0,0\r\n";

// The banner of a won game, read back cell by cell: blinking red stars on light grey around
// the black texts and the winner's name in red.
void ExpectWinnerBanner(GameDriver& game, const std::string& name) {
    // The stars blink: wait for the phase in which they show.
    ASSERT_TRUE(game.WaitFor(kBoardScreen, "the stars of the banner", [](const GameScreen& s) {
        return s.Shows(34, 4, "* * * * * * * * * * *") && s.Shows(44, 4, "* * * * * * * * * * *");
    }));
    const GameScreen& s = *game.matched;
    EXPECT_TRUE(s.Coloured(34, 4, 21, kRed, kLightGrey));
    for (int row : {36, 38, 40, 42}) {
        EXPECT_EQ(s.Glyphs(row, 4, 1) + s.Glyphs(row, 24, 1), "**") << row;
        EXPECT_TRUE(s.Coloured(row, 4, 1, kRed, kLightGrey)) << row;
    }
    EXPECT_TRUE(s.Coloured(36, 6, 17, kBlack, kLightGrey));
    const int column = CentredNameColumn(static_cast<int>(name.size()));
    EXPECT_TRUE(s.Shows(40, column, name));
    EXPECT_TRUE(s.Coloured(40, column, static_cast<int>(name.size()), kRed, kLightGrey));
    EXPECT_TRUE(s.Shows(42, 6, " (HIT SPACE BAR) "));
}

// The pieces of the model stand on the screen in their players' colours, the rest are holes.
void ExpectBoard(GameDriver& game) {
    GameScreen s = game.Screen(kBoardScreen);
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 1; r <= kRows; ++r) {
            const int owner = game.board.At(c, r);
            const int colour = owner == 1 ? kLightGreen : owner == 2 ? kYellow : kBlack;
            SCOPED_TRACE(std::string(1, static_cast<char>('A' + c)) + std::to_string(r));
            EXPECT_TRUE(IsFullBlock(s.At(47 - 4 * r, 34 + 4 * c), colour));
        }
    }
}

// A 99-move game with no line of four at any move: the pieces follow a pattern without one
// (pairs of rows, colours alternating along each row, so every line of four holds both), and a
// search finds an order of drops in it that lets the two players take turns.
std::string TieOrder() {
    auto ownerOf = [](int column, int row) { return ((row - 1) / 2 + column) % 2 == 0 ? 1 : 2; };
    BoardModel board;
    std::string order;
    std::function<bool()> search = [&]() {
        if (board.moves == kColumns * kRows) return true;
        for (int c = 0; c < kColumns; ++c) {
            const int row = board.height[static_cast<size_t>(c)] + 1;
            if (row > kRows || ownerOf(c, row) != board.player) continue;
            BoardModel before = board;
            board.Drop(c);
            board.player = 3 - board.player;
            order += static_cast<char>('A' + c);
            if (search()) return true;
            board = before;
            order.pop_back();
        }
        return false;
    };
    search();
    return order;
}

// The order fills the board in 99 moves, the players taking turns, no move making a line.
void ExpectTieOrder(const std::string& order) {
    ASSERT_EQ(order.size(), 99u);
    BoardModel board;
    for (char letter : order) {
        const int column = letter - 'A';
        ASSERT_LT(board.height[static_cast<size_t>(column)], kRows) << letter;
        ASSERT_FALSE(board.Drop(column)) << "move " << board.moves << " in " << letter;
        board.player = 3 - board.player;
    }
    for (int height : board.height) ASSERT_EQ(height, kRows);
}

TEST(GamePlay, VerticalThenDiagonalWinThenQuitLeavesSoundOnForTheNextRun) {
    TempDirectory dir;
    GameDriver game({}, dir.Path());
    ASSERT_TRUE(game.TitleToOptions());
    // Sound off for this run: the file says so until the closing screen.
    game.Keys({"b"});
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 12, 33, "SOUND IS TURNED OFF"));
    EXPECT_TRUE(game.Screen(kMenuScreen).Coloured(12, 33, 19, kRed, kLightGrey));
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "-1,1\r\n");

    ASSERT_TRUE(game.PlayFromOptions(true));
    ASSERT_TRUE(game.AnswerMouseQuestion(false));
    EXPECT_TRUE(game.Screen(kBoardScreen).Coloured(49, 44, 21, kRed, kBlack));
    ASSERT_TRUE(game.EnterNames("ANN", "BOB", false));
    const GameScreen first = *game.matched;
    EXPECT_TRUE(first.Shows(38, 6, "IT'S YOUR TURN TO"));
    EXPECT_TRUE(first.Shows(40, 6, "ENTER A SELECTION"));
    EXPECT_TRUE(first.Coloured(38, 6, 17, kBlack, kRed));

    // Four of ANN's pieces one on another in column A.
    ASSERT_TRUE(game.PlayAll("ABABAB", Choose::Keys));
    ASSERT_TRUE(game.Play('A', Choose::Keys));
    ASSERT_NO_FATAL_FAILURE(ExpectWinnerBanner(game, "ANN"));
    ExpectBoard(game);

    // Play again: a new board, the question and both names once more.
    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForEndMenu());
    game.Keys({"p"});
    ASSERT_TRUE(game.WaitForTopTen());
    game.Keys({"Enter"});
    ASSERT_TRUE(game.WaitForMouseQuestion());
    ASSERT_TRUE(game.AnswerMouseQuestion(false));
    ASSERT_TRUE(game.EnterNames("ANN", "BOB", false));
    ExpectBoard(game);  // empty

    // A1, B2 and D4 are ANN's; C3 between them completes the rising diagonal.
    ASSERT_TRUE(game.PlayAll("ABBCDCDDDK", Choose::Keys));
    ASSERT_TRUE(game.Play('C', Choose::Keys));
    ASSERT_NO_FATAL_FAILURE(ExpectWinnerBanner(game, "ANN"));
    ExpectBoard(game);
    EXPECT_EQ(game.board.moves, 11);

    game.Keys({"x"});  // any key, not only the space bar
    ASSERT_TRUE(game.WaitForEndMenu());
    game.Keys({"q"});
    ASSERT_TRUE(game.WaitForTopTen());
    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForClosingScreen());
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "-1,1\r\n");  // written once answered
    game.Keys({"Enter"});
    ASSERT_TRUE(game.EndsWith(0));
    EXPECT_EQ(Hex(ReadBytes(dir.Path() + "/SOUND.DAT").value_or("")), Hex(kSoundOnFile));
}

TEST(GamePlay, FullBoardIsATieAndEscBetweenTurnsEndsAtOnce) {
    const std::string order = TieOrder();
    ASSERT_NO_FATAL_FAILURE(ExpectTieOrder(order));
    TempDirectory dir;
    const std::string soundFile = dir.Path() + "/SOUND.DAT";
    WriteBytes(soundFile, "0,4\r\n");  // sound on, a count the closing screen never writes
    GameDriver game({"--no-mouse"}, dir.Path());
    ASSERT_TRUE(game.TitleToOptions());
    EXPECT_TRUE(game.Screen(kMenuScreen).Shows(12, 33, "TOGGLE SOUND TO OFF"));
    // No mouse: no question, no confirmation, no mouse reports asked of the terminal.
    ASSERT_TRUE(game.PlayFromOptions(false));
    EXPECT_EQ(game.pane.Format("#{mouse_any_flag} #{mouse_sgr_flag}"), "0 0");
    ASSERT_TRUE(game.EnterNames("EVE", "DAN", false));
    const GameScreen named = *game.matched;
    EXPECT_FALSE(named.Shows(49, 44, "KEYBOARD IS ACTIVATED"));
    EXPECT_FALSE(named.Shows(44, 3, "  Y = YES      N = NO  "));

    ASSERT_TRUE(game.PlayAll(order, Choose::Keys));
    ExpectBoard(game);
    ASSERT_TRUE(game.WaitFor(kBoardScreen, "the tie panel", [](const GameScreen& s) {
        // The stars blink: their showing phase.
        return s.Shows(35, 6, " *  S O R R Y  * ") && s.Shows(43, 6, " (HIT SPACE BAR) ");
    }));
    const GameScreen tie = *game.matched;
    EXPECT_TRUE(tie.Coloured(35, 7, 1, kRed, kLightGrey));  // a blinking star
    EXPECT_TRUE(tie.Coloured(35, 9, 11, kBlack, kLightGrey));
    EXPECT_TRUE(tie.Shows(38, 6, "    NO WINNER    "));
    EXPECT_TRUE(tie.Coloured(38, 10, 9, kRed, kLightGrey));
    EXPECT_TRUE(tie.Shows(43, 6, " (HIT SPACE BAR) "));

    // Any key goes on to the menu; after a tie MENU leads straight back to the options.
    game.Keys({"z"});
    ASSERT_TRUE(game.WaitForEndMenu());
    game.Keys({"m"});
    ASSERT_TRUE(game.WaitForOptions());
    EXPECT_FALSE(ReadBytes(dir.Path() + "/TOPSCORE.DAT").has_value());

    // Esc typed while the first piece of the next game falls ends the program there.
    ASSERT_TRUE(game.PlayFromOptions(false));
    ASSERT_TRUE(game.EnterNames("EVE", "DAN", false));
    game.Keys({"f", "Enter"});
    game.Keys({"Escape"});
    bool closing = false;
    ASSERT_TRUE(game.pane.WaitFor([&] {
        closing |= game.Screen(kMenuScreen).Shows(7, 32, "   T H E   E N D   ");
        Outcome outcome;
        return game.pane.WaitForEnd(outcome, 0);
    }));
    EXPECT_FALSE(closing);
    EXPECT_TRUE(game.EndsWith(0));
    EXPECT_EQ(ReadBytes(soundFile), "0,4\r\n");
    EXPECT_FALSE(ReadBytes(dir.Path() + "/TOPSCORE.DAT").has_value());
}

}  // namespace
