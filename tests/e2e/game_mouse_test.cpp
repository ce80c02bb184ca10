// The mouse in a real terminal: SGR reports written into an 80 x 50 tmux pane as a mouse
// sends them, the pointer read back as the cell with inverted colours, and every screen's
// click regions, pointer limits and ways out.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/support/game_driver.h"
#include "tests/support/test_names.h"

namespace {

// The pointer alone on a row of black cells (space-bar prompts, the title's choices).
testing::AssertionResult PointerOnBlackRow(GameDriver& game, int row, int column) {
    return game.WaitForPointer(kMenuScreen, row, column, row, row, 1, kPaneColumns, kBlack);
}

testing::AssertionResult PointerInOptionsMenu(GameDriver& game, int row, int column) {
    return game.WaitForPointer(kMenuScreen, row, column, 6, 20, 24, 58, kLightGrey);
}

testing::AssertionResult PointerOnAnswerLine(GameDriver& game, int column) {
    return game.WaitForPointer(kBoardScreen, 44, column, 44, 44, 3, 25, kLightGrey);
}

testing::AssertionResult PointerInEndMenu(GameDriver& game, int row, int column) {
    return game.WaitForPointer(kBoardScreen, row, column, 35, 43, 6, 22, kLightGrey);
}

// A click that must change nothing: the pointer goes where it was clicked (or its clamped
// place) and then the screen stays as it is.
testing::AssertionResult ClickIgnored(GameDriver& game, int screenRows, int row, int column,
                                      const std::function<testing::AssertionResult()>& pointer) {
    game.Click(screenRows, row, column);
    if (auto r = pointer(); !r) return r;
    return game.StaysUnchanged(screenRows, 0.3);
}

TEST(GameMouse, ChosenAndPlayedByClicksFromTitleToClosingScreen) {
    TempDirectory dir;
    GameDriver game({}, dir.Path());
    // The title: its space-bar prompt, then S and I on row 24.
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 32, "  R O R A Z U V I  "));
    ASSERT_TRUE(PointerOnBlackRow(game, 24, 48));
    game.Click(kMenuScreen, 24, 40);
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 32, "  M O R V A N T A  "));
    ASSERT_TRUE(PointerOnBlackRow(game, 24, 63));
    ASSERT_TRUE(ClickIgnored(game, kMenuScreen, 24, 40, [&] {
        return PointerOnBlackRow(game, 24, 40);  // between START NOW and INFORMATION
    }));
    game.Click(kMenuScreen, 24, 50);
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 19, "P R O F E S S I O N A L"));
    ASSERT_TRUE(PointerOnBlackRow(game, 23, 48));
    game.Click(kMenuScreen, 23, 37);
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 21, "M O R V A N T A    I N F O R M A T I O N"));
    ASSERT_TRUE(PointerOnBlackRow(game, 23, 48));
    game.Click(kMenuScreen, 10, 60);  // off the prompt: the pointer's place on it counts
    ASSERT_TRUE(game.WaitForOptions());

    // The options menu: B, C and A by clicks beside their letters.
    ASSERT_TRUE(PointerInOptionsMenu(game, 9, 26));
    game.Click(kMenuScreen, 12, 29);
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 12, 33, "SOUND IS TURNED OFF"));
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "-1,1\r\n");
    ASSERT_TRUE(PointerInOptionsMenu(game, 9, 26));
    game.Click(kMenuScreen, 15, 30);
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 15, 33, "OLD SCORES ARE DELETED"));
    ASSERT_TRUE(PointerInOptionsMenu(game, 9, 26));
    game.Click(kMenuScreen, 8, 28);  // above A's letter box: the pointer stops at row 9
    ASSERT_TRUE(game.WaitForMouseQuestion());

    // The mouse question: YES from its left end; the pointer cannot go further than column 5.
    game.Click(kBoardScreen, 44, 3);
    ASSERT_TRUE(game.WaitForConfirmation(true));
    GameScreen chosen = game.Screen(kBoardScreen);
    EXPECT_TRUE(chosen.Coloured(49, 47, 15, kRed, kBlack));
    EXPECT_FALSE(chosen.Shows(49, 44, "KEYBOARD"));
    ASSERT_TRUE(game.EnterNames("ANN", "BOB", true));
    const GameScreen first = *game.matched;
    std::string divider = "├";
    for (int k = 0; k < 19; ++k) divider += "─";
    EXPECT_EQ(first.Glyphs(38, 4, 21), divider + "┤");
    EXPECT_TRUE(first.Coloured(38, 4, 21, kWhite, kRed));
    EXPECT_TRUE(first.Shows(40, 6, "IT'S YOUR TURN TO"));
    EXPECT_TRUE(first.Shows(42, 6, "CLICK ON A COLUMN"));
    EXPECT_TRUE(first.Coloured(42, 6, 17, kBlack, kRed));

    // Column A filled by clicks on its three columns, then refused to BOB.
    ASSERT_TRUE(game.Play('A', Choose::Click, 7, 33));
    ASSERT_TRUE(game.Play('A', Choose::Click, 7, 35));
    ASSERT_TRUE(game.PlayAll("AAAAAAA", Choose::Click));
    ASSERT_EQ(game.board.height[0], 9);
    game.Reports({"\x1b[<35;50;7M"});
    ASSERT_TRUE(game.WaitForLetterRowPointer(50));
    game.Click(kBoardScreen, 7, 34);
    ASSERT_TRUE(game.WaitForLetterRowPointer(32));  // put back just left of A
    EXPECT_TRUE(game.StaysUnchanged(kBoardScreen, 0.3));
    EXPECT_TRUE(game.Screen(kBoardScreen).Shows(36, 13, "BOB"));
    // The full column's letter typed is refused too, and the pointer stays where it is.
    game.Reports({"\x1b[<35;46;7M"});
    ASSERT_TRUE(game.WaitForLetterRowPointer(46));
    game.Keys({"a"});
    EXPECT_TRUE(game.StaysUnchanged(kBoardScreen, 0.3));

    // BOB goes on and wins in column K.
    ASSERT_TRUE(game.PlayAll("KBKBKBK", Choose::Click));
    EXPECT_TRUE(game.pointerHiddenWhileFalling);
    EXPECT_EQ(game.Screen(kBoardScreen).Pointer(7, 7, 31, 77, kBlack), std::make_pair(0, 0));
    game.Keys({"Space"});  // the banner waits for a key

    // The end-of-game menu: rows between the choices do nothing; QUIT by click.
    ASSERT_TRUE(game.WaitForEndMenu());
    ASSERT_TRUE(PointerInEndMenu(game, 36, 7));
    ASSERT_TRUE(
        ClickIgnored(game, kBoardScreen, 37, 10, [&] { return PointerInEndMenu(game, 37, 10); }));
    ASSERT_TRUE(
        ClickIgnored(game, kBoardScreen, 41, 30, [&] { return PointerInEndMenu(game, 41, 13); }));
    game.Click(kBoardScreen, 42, 10);

    // The top ten's check-mark button, clicked from far away: the pointer stays on it.
    ASSERT_TRUE(game.WaitForTopTen());
    EXPECT_TRUE(game.matched->Shows(7, 49, "2ND"));
    EXPECT_TRUE(game.matched->Shows(7, 23, "BOB"));
    ASSERT_TRUE(game.WaitForPointer(kMenuScreen, 21, 77, 19, 25, 74, 80, kBlack));
    game.Click(kMenuScreen, 5, 40);

    ASSERT_TRUE(game.WaitForClosingScreen());
    ASSERT_TRUE(PointerOnBlackRow(game, 24, 48));
    game.Click(kMenuScreen, 24, 36);
    ASSERT_TRUE(game.EndsWith(0));
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "0,0\r\n");
    EXPECT_EQ(ReadBytes(dir.Path() + "/TOPSCORE.DAT")->substr(0, 12), "16,\"BOB\",0,\"");
}

// Only a left press chooses, at the pointer's place: right and middle presses, the wheel,
// motion, a drag and a burst of motion around a click, as a player's hand makes them.
TEST(GameMouse, ColumnEntryCountsOnlyTheLeftPressAtThePointer) {
    GameDriver game;
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 32, "  R O R A Z U V I  "));
    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 32, "  M O R V A N T A  "));
    ASSERT_TRUE(PointerOnBlackRow(game, 24, 63));
    game.Click(kMenuScreen, 24, 30);  // START NOW
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 19, "P R O F E S S I O N A L"));
    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForOptions());
    ASSERT_TRUE(game.PlayFromOptions(true));
    ASSERT_TRUE(game.AnswerMouseQuestion(true));
    ASSERT_TRUE(game.EnterNames("ANN", "BOB", true));

    ASSERT_TRUE(game.Play('A', Choose::Click, 7, 33));
    // Between two letters: nothing, not even a sound; a letter key then chooses at once.
    ASSERT_TRUE(
        ClickIgnored(game, kBoardScreen, 7, 36, [&] { return game.WaitForLetterRowPointer(36); }));
    ASSERT_TRUE(game.Play('C', Choose::Letter));
    ASSERT_TRUE(game.Play('A', Choose::Click, 7, 35));

    // BOB's hand on the mouse: each report moves the pointer and none chooses.
    const int row = 7;
    game.Reports({MousePress(2, row, 38), MouseRelease(2, row, 38)});  // right button on B
    ASSERT_TRUE(game.WaitForLetterRowPointer(38));
    game.Reports({MousePress(1, row, 42), MouseRelease(1, row, 42)});  // middle button on C
    ASSERT_TRUE(game.WaitForLetterRowPointer(42));
    game.Reports({MousePress(64, row, 46), MousePress(65, row, 46), MousePress(64, row, 46)});
    game.Reports({"\x1b[<35;50;7M", "\x1b[<35;51;9M", "\x1b[<35;53;7M"});  // motion alone
    ASSERT_TRUE(game.WaitForLetterRowPointer(53));
    // A drag from between E and F onto G: the press was between the letters.
    game.Reports(
        {MousePress(0, row, 52), "\x1b[<32;55;7M", "\x1b[<32;58;7M", MouseRelease(0, row, 58)});
    ASSERT_TRUE(game.WaitForLetterRowPointer(58));
    EXPECT_TRUE(game.StaysUnchanged(kBoardScreen, 0.3));

    // A burst of motion all over the board with one click inside it, off the letter row:
    // the press counts once, on the letter row at its column (62: H).
    std::vector<std::string> burst;
    for (int k = 0; k < 40; ++k) {
        burst.push_back("\x1b[<35;" + std::to_string(30 + k) + ";" + std::to_string(10 + k % 30) +
                        "M");
        if (k == 20) {
            burst.push_back(MousePress(0, 20, 62));
            burst.push_back(MouseRelease(0, 20, 62));
        }
    }
    burst.push_back("\x1b[<35;32;7M");  // the hand comes to rest left of A
    std::string joined;
    for (const std::string& report : burst) joined += report;
    game.pane.SendText(joined);  // as one read: motion, the click and more motion
    ASSERT_TRUE(game.WaitFor(kBoardScreen, "BOB's piece in H1", [](const GameScreen& s) {
        return IsFullBlock(s.At(43, 62), kYellow);
    }));
    game.board.Drop(7);
    game.board.player = 1;
    ASSERT_TRUE(game.WaitForTurn());
    // Not doubled: ANN's turn waits, H2 stays empty, nothing else changes.
    EXPECT_TRUE(game.StaysUnchanged(kBoardScreen, 0.3));
    EXPECT_TRUE(IsFullBlock(game.Screen(kBoardScreen).At(39, 62), kBlack));

    // A click far below the letter row acts on row 7 at its column.
    ASSERT_TRUE(game.Play('C', Choose::Click, 30, 42));
    // Keys that are no column are refused; Q leaves through the closing screen.
    game.Keys({"Escape"});
    game.Keys({"5", "Up"});
    EXPECT_TRUE(game.StaysUnchanged(kBoardScreen, 0.3));
    EXPECT_TRUE(game.pointerHiddenWhileFalling);
    game.Keys({"q"});
    ASSERT_TRUE(game.WaitForClosingScreen());
    game.Keys({"Space"});
    ASSERT_TRUE(game.EndsWith(0));
    EXPECT_EQ(ReadBytes(game.pane.Directory() + "/SOUND.DAT"), "0,0\r\n");
}

// The mouse question, answered by a click after presses that answer nothing.
struct QuestionCase {
    const char* name;
    int besideColumn;  // a press between the answers
    int row, column;   // the answering click
    bool mouse;
    enum class Out { QuitKey, Signal, EscBetweenTurns, QuitTyped } out;
};

class GameMouseQuestion : public testing::TestWithParam<QuestionCase> {};

TEST_P(GameMouseQuestion, ClickAnswersAndEveryWayOutEndsTheMouseReports) {
    const QuestionCase& c = GetParam();
    GameDriver game;
    ASSERT_TRUE(game.TitleToOptions());
    ASSERT_TRUE(game.PlayFromOptions(true));
    ASSERT_EQ(game.pane.Format("#{mouse_any_flag} #{mouse_sgr_flag}"), "1 1");
    // A right and a middle press on the answers, a press between them: the question stays
    // and the pointer goes back to column 14.
    game.Reports({MousePress(2, 44, 6), MouseRelease(2, 44, 6)});
    ASSERT_TRUE(PointerOnAnswerLine(game, 6));
    game.Reports({MousePress(1, 44, 20), MouseRelease(1, 44, 20)});
    ASSERT_TRUE(PointerOnAnswerLine(game, 20));
    game.Click(kBoardScreen, 44, c.besideColumn);
    ASSERT_TRUE(PointerOnAnswerLine(game, 14));
    // Esc is refused like any other key: the program goes on.
    game.Keys({"Escape"});
    EXPECT_TRUE(game.StaysUnchanged(kBoardScreen, 0.3));
    EXPECT_NE(game.pane.ProgramPid(), 0);

    game.Click(kBoardScreen, c.row, c.column);
    ASSERT_TRUE(game.WaitForConfirmation(c.mouse));
    GameScreen answered = game.Screen(kBoardScreen);
    EXPECT_EQ(answered.Shows(49, 47, "MOUSE ACTIVATED"), c.mouse);
    EXPECT_EQ(answered.Shows(49, 44, "KEYBOARD IS ACTIVATED"), !c.mouse);
    EXPECT_EQ(answered.Pointer(44, 44, 3, 25, kLightGrey), std::make_pair(0, 0));
    ASSERT_TRUE(game.EnterNames("ANN", "BOB", c.mouse));  // with the prompt of the choice

    const std::string soundFile = game.pane.Directory() + "/SOUND.DAT";
    switch (c.out) {
        case QuestionCase::Out::QuitKey:
            game.Keys({"q"});
            ASSERT_TRUE(game.WaitForClosingScreen());
            game.Keys({"Enter"});
            ASSERT_TRUE(game.EndsWith(0));
            EXPECT_EQ(ReadBytes(soundFile), "0,0\r\n");
            break;
        case QuestionCase::Out::Signal:
            kill(game.pane.ProgramPid(), SIGTERM);
            ASSERT_TRUE(game.EndsWith(128 + SIGTERM));
            EXPECT_FALSE(ReadBytes(soundFile).has_value());
            break;
        case QuestionCase::Out::EscBetweenTurns:
            game.Keys({"k", "Enter"});
            game.Keys({"Escape"});
            ASSERT_TRUE(game.EndsWith(0));
            EXPECT_FALSE(ReadBytes(soundFile).has_value());
            break;
        case QuestionCase::Out::QuitTyped:
            game.Keys({"q", "Enter"});
            ASSERT_TRUE(game.WaitForClosingScreen());
            ASSERT_TRUE(PointerOnBlackRow(game, 24, 48));
            game.Click(kMenuScreen, 24, 46);
            ASSERT_TRUE(game.EndsWith(0));
            EXPECT_EQ(ReadBytes(soundFile), "0,0\r\n");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GameMouseQuestion,
    testing::Values(
        // Column 3 is beyond the pointer's reach: the click lands on column 5, in YES.
        QuestionCase{"YesFromBeyondItsLeftEnd", 12, 44, 3, true, QuestionCase::Out::QuitKey},
        QuestionCase{"YesAtItsRightEnd", 17, 44, 11, true, QuestionCase::Out::Signal},
        QuestionCase{"NoAtItsLeftEnd", 13, 44, 18, false, QuestionCase::Out::EscBetweenTurns},
        // A click off the answer line acts on it, at the same column.
        QuestionCase{"NoFromAnotherRow", 16, 30, 23, false, QuestionCase::Out::QuitTyped}),
    [](const testing::TestParamInfo<QuestionCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
