// Turns and the end of a game: the turn box, column entry by key and by mouse, the tie and the
// end-of-game menu.
#include "src/game.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "src/draw.h"
#include "tests/support/game_fixture.h"
#include "tests/support/helpers.h"
#include "tests/support/test_names.h"

namespace {

// A text at a place in one colour pair.
struct Item {
    int row, column, foreground, background;
    // Holds code page 437 bytes rather than UTF-8, so its size equals the number of cells it
    // covers.
    std::string text;
};

void ExpectItems(const std::vector<Item>& items) {
    for (const Item& item : items) {
        // Adds the item's place to each failure below, since the messages themselves give at most
        // the column.
        SCOPED_TRACE("row " + std::to_string(item.row) + " column " + std::to_string(item.column));
        // The last column is inclusive: "BO" at column 14 covers 14 and 15.
        const int last = item.column + static_cast<int>(item.text.size()) - 1;
        EXPECT_EQ(RowCodes(item.row, item.column, last), item.text);
        for (int column = item.column; column <= last; ++column) {
            EXPECT_EQ(Video().At(item.row, column).attr,
                      MakeAttribute(item.foreground, item.background))
                << "column " << column;
        }
    }
}

using Script = std::function<void(HeadlessDevice&)>;

}  // namespace

// Base of the turn, tie and menu tests. The device, the screen and the game record live on between
// runs in one test, so a second Run continues from what the first one left.
class TurnTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Players are numbered from 1, so slot 0 stays blank and player 1 is ANN.
        Game().playerName = {"", "ANN", "BOB"};
        Game().currentPlayer = 1;
    }
    // Sets 50 rows before the routine because the panel reaches row 45. Setting a size that is
    // already in force keeps the picture, which the tests with two runs rely on.
    End RunOnBoard(const std::function<void()>& routine) {
        return Run([&] {
            SetScreenSize(80, 50);
            routine();
        });
    }
};

// ---- The turn box ----

TEST_F(TurnTest, FirstTurnDrawsTheBoxAndCentresTheName) {
    // The name is centred in the 17 columns 6 to 22, and odd halves go to the even number. JOHN
    // leaves 13, half is 6.5, taken as 6, so column 12; ROBERT leaves 11, half is 5.5, also taken
    // as 6, so column 12 again. A 17-letter name fills the field from column 6.
    const std::vector<std::pair<std::string, int>> names = {
        {"A", 14}, {"JOHN", 12}, {"ROBERT", 12}, {"ABCDEFGHIJKL", 8}, {"ABCDEFGHIJKLMNOPQ", 6}};
    for (const auto& [name, column] : names) {
        Game().playerName[1] = name;
        Game().firstTurn = "YES";
        ASSERT_EQ(RunOnBoard(ShowTurn), End::Returned);
        SCOPED_TRACE(name);
        ExpectItems({{36, column, 15, 4, name}});
        // Checks the part of the field before the name. For JOHN that is columns 6 to 11, six
        // blanks; for the 17-letter name the range is empty.
        EXPECT_EQ(Visible(Codes(36, 6, column - 1)), std::string(column - 6, ' '));
        ExpectItems({{34, 4, 15, 4, "\xDA"},
                     {34, 24, 15, 4, "\xBF"},
                     {44, 4, 15, 4, "\xC0"},
                     {44, 24, 15, 4, "\xD9"},
                     {39, 4, 15, 4, "\xB3"}});
    }
}

TEST_F(TurnTest, LaterTurnsReplaceOnlyTheName) {
    Game().playerName = {"", "ALEXANDER", "BO"};
    Game().firstTurn = "YES";
    // The keyboard entry has to run once as well, because it is what writes the prompt lines
    // expected to survive the next turn.
    device.Type("c\r");
    ASSERT_EQ(RunOnBoard([] {
                  ShowTurn();
                  ReadColumnFromKeyboard(Game().columnChoice);
              }),
              End::Returned);
    // An empty string marks a later turn: the box and the prompt are then not drawn again.
    Game().firstTurn = "";
    Game().currentPlayer = 2;
    ASSERT_EQ(RunOnBoard(ShowTurn), End::Returned);
    // ALEXANDER covered columns 10 to 18, more than BO at 14 and 15, so the expected blanks on
    // both sides prove that the whole field was wiped first.
    EXPECT_EQ(Codes(36, 6, 22), std::string(8, ' ') + "BO" + std::string(7, ' '));
    ExpectItems(
        {{36, 14, 15, 4, "BO"}, {38, 6, 0, 4, "IT'S YOUR TURN TO"}, {34, 4, 15, 4, "\xDA"}});
}

// ---- Column entry from the keyboard ----

struct KeyEntry {
    const char* name;
    // Queues the input before the routine runs. A refused entry makes the routine ask again, so
    // each script has to finish with an acceptable one.
    Script script;
    const char* column;
    // Warbles expected, one for each refused line.
    int warbles;
};

class KeyboardEntry : public TurnTest, public ::testing::WithParamInterface<KeyEntry> {};

TEST_P(KeyboardEntry, AcceptsOnlyAWholeColumnLetter) {
    const KeyEntry& entry = GetParam();
    GetParam().script(device);
    ASSERT_EQ(RunOnBoard([] { ReadColumnFromKeyboard(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, entry.column);
    EXPECT_EQ(Warbles(Tones()), entry.warbles);
    for (int column = 0; column < kBoardColumns; ++column) {
        // The entry routine itself raises the height of the chosen column. Heights start at 0, so
        // exactly one column reads 1, and refused entries must not have counted. "K" maps to index
        // 10.
        EXPECT_EQ(Game().columnHeight[column], column == entry.column[0] - 'A' ? 1 : 0);
    }
    // The field holds what was typed last; nothing was written beside it.
    EXPECT_EQ(UpperCase(Codes(42, 14, 18)), std::string(entry.column) + "    ");
    // A default cell on either side of the five-column field shows that typing eight letters did
    // not run over its edge.
    EXPECT_EQ(CellAt(42, 19), Cell{});
    EXPECT_EQ(CellAt(42, 13), Cell{});
}

// Blanks are not trimmed, so " A" and "A " are refused like any other wrong line. "x\r\r2\rj\r"
// holds three refused lines, x, the empty one and 2, before j is taken. Arrow keys need the
// explicit length 2, because a string built from the bare literal would stop at its leading zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Entries, KeyboardEntry,
    ::testing::Values(
        KeyEntry{"lower case", [](HeadlessDevice& d) { d.Type("a\r"); }, "A", 0},
        KeyEntry{"upper case", [](HeadlessDevice& d) { d.Type("A\r"); }, "A", 0},
        KeyEntry{"last column", [](HeadlessDevice& d) { d.Type("k\r"); }, "K", 0},
        KeyEntry{"empty", [](HeadlessDevice& d) { d.Type("\rb\r"); }, "B", 1},
        KeyEntry{"blank before", [](HeadlessDevice& d) { d.Type(" A\rb\r"); }, "B", 1},
        KeyEntry{"blank after", [](HeadlessDevice& d) { d.Type("A \rb\r"); }, "B", 1},
        KeyEntry{"two letters", [](HeadlessDevice& d) { d.Type("AB\rb\r"); }, "B", 1},
        KeyEntry{"no such column", [](HeadlessDevice& d) { d.Type("L\rb\r"); }, "B", 1},
        KeyEntry{"digit", [](HeadlessDevice& d) { d.Type("1\rb\r"); }, "B", 1},
        KeyEntry{"arrow", [](HeadlessDevice& d) { d.Key(std::string("\0H", 2)).Type("\rb\r"); },
                 "B", 1},
        KeyEntry{"Esc", [](HeadlessDevice& d) { d.Type("\x1b\rb\r"); }, "B", 1},
        KeyEntry{"longer than the field", [](HeadlessDevice& d) { d.Type("abcdefgh\rc\r"); }, "C",
                 1},
        KeyEntry{"three refusals", [](HeadlessDevice& d) { d.Type("x\r\r2\rj\r"); }, "J", 3}),
    CaseName());

TEST_F(TurnTest, FullColumnIsRefusedByKeyWhileOthersAreAccepted) {
    // Index 2 is column C, and a height of 9 means the column is full.
    Game().columnHeight[2] = 9;
    device.Type("c\rd\r");
    ASSERT_EQ(RunOnBoard([] { ReadColumnFromKeyboard(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, "D");
    EXPECT_EQ(Game().columnHeight[2], 9);
    EXPECT_EQ(Game().columnHeight[3], 1);
    EXPECT_EQ(Warbles(Tones()), 1);
}

TEST_F(TurnTest, RefusalsAreSilentWithTheSoundOff) {
    Game().soundOff = -1;
    Game().columnHeight[0] = 9;
    // Four refusals of different kinds, a wrong letter, an empty line, L and the full column A,
    // before b is accepted.
    device.Type("x\r\rL\ra\rb\r");
    ASSERT_EQ(RunOnBoard([] { ReadColumnFromKeyboard(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, "B");
    EXPECT_TRUE(Tones().empty());
}

TEST_F(TurnTest, QEndsTheProgramFromTheKeyboardEntry) {
    for (const char* typed : {"q\r ", "Q\r "}) {
        device.Type(typed);  // Q, then any key on the closing screen
        // Quitting does not come back to the caller, so the result is ProgramEnded rather than
        // Returned. Without the blank after the Enter, the closing screen would wait and the
        // script would run out.
        ASSERT_EQ(RunOnBoard([] { ReadColumnFromKeyboard(Game().columnChoice); }),
                  End::ProgramEnded);
        EXPECT_EQ(exitStatus, 0);
    }
}

TEST_F(TurnTest, KeyboardPromptOnTheFirstTurnOnly) {
    Game().firstTurn = "YES";
    device.Type("a\r");
    ASSERT_EQ(RunOnBoard([] { ReadColumnFromKeyboard(Game().columnChoice); }), End::Returned);
    ExpectItems({{38, 6, 0, 4, "IT'S YOUR TURN TO"}, {40, 6, 0, 4, "ENTER A SELECTION"}});

    // From here on a later turn is played, which must leave the prompt rows alone.
    Game().firstTurn = "";
    device.Type("a\r");
    ASSERT_EQ(Run([] {
                  SetScreenSize(80, 25);  // a fresh 50-row screen: nothing drawn yet
                  SetScreenSize(80, 50);
                  MoveCursor(42, 14);
                  // Stale text in the field. If it were not blanked before reading, the typed
                  // letter would be followed by YZ.
                  WriteText("XYZ");
                  ReadColumnFromKeyboard(Game().columnChoice);
              }),
              End::Returned);
    // Code 0 is what a fresh screen holds, so these 17 cells were not written at all, not even
    // with spaces.
    EXPECT_EQ(Codes(38, 6, 22), std::string(17, '\0'));
    EXPECT_EQ(Codes(40, 6, 22), std::string(17, '\0'));
    EXPECT_EQ(UpperCase(Codes(42, 14, 18)), "A    ");  // the old field was blanked first
}

// ---- Column entry with the mouse ----

struct MouseEntry {
    const char* name;
    Script script;
    const char* column;
    // Only refused keys and full columns warble; a click between the letters is ignored in
    // silence.
    int warbles;
};

class MouseColumnEntry : public TurnTest, public ::testing::WithParamInterface<MouseEntry> {};

TEST_P(MouseColumnEntry, ChoosesByClickOnTheLetterOrByItsKey) {
    const MouseEntry& entry = GetParam();
    entry.script(device);
    ASSERT_EQ(RunOnBoard([] { ReadColumnWithMouse(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, entry.column);
    EXPECT_EQ(Warbles(Tones()), entry.warbles);
    for (int column = 0; column < kBoardColumns; ++column) {
        // As with the keyboard, choosing raises the height of that one column from 0 to 1.
        EXPECT_EQ(Game().columnHeight[column], column == entry.column[0] - 'A' ? 1 : 0);
    }
    // The pointer is shown only while a choice is awaited and must be gone on return.
    EXPECT_FALSE(CurrentFrame().pointerVisible);
}

// A letter accepts clicks on its own column and one to either side: A takes 33 to 35 and B starts
// at 37, so 36 belongs to neither and 32 lies before A. Letter keys act at once, without Enter.
INSTANTIATE_TEST_SUITE_P(
    Entries, MouseColumnEntry,
    ::testing::Values(MouseEntry{"left of A", [](HeadlessDevice& d) { d.Click(7, 33); }, "A", 0},
                      MouseEntry{"on A", [](HeadlessDevice& d) { d.Click(7, 34); }, "A", 0},
                      MouseEntry{"right of A", [](HeadlessDevice& d) { d.Click(7, 35); }, "A", 0},
                      MouseEntry{"left of B", [](HeadlessDevice& d) { d.Click(7, 37); }, "B", 0},
                      MouseEntry{"left of K", [](HeadlessDevice& d) { d.Click(7, 73); }, "K", 0},
                      MouseEntry{"right of K", [](HeadlessDevice& d) { d.Click(7, 75); }, "K", 0},
                      MouseEntry{"between A and B, then a key",
                                 [](HeadlessDevice& d) { d.Click(7, 36).Type("c"); }, "C", 0},
                      MouseEntry{"left of the letters, then a key",
                                 [](HeadlessDevice& d) { d.Click(7, 32).Type("c"); }, "C", 0},
                      MouseEntry{"letter key", [](HeadlessDevice& d) { d.Type("d"); }, "D", 0},
                      MouseEntry{"Esc, digit, arrow, L refused",
                                 [](HeadlessDevice& d) {
                                     // The literal is split because a hexadecimal escape takes in
                                     // as many hex digits as follow; written together, the 1 would
                                     // become part of the escape.
                                     d.Type(
                                          "\x1b"
                                          "1")
                                         .Key(std::string("\0P", 2))
                                         .Type("Ld");
                                 },
                                 "D", 4}),
    CaseName());

TEST_F(TurnTest, FullColumnByClickIsRefusedAndThePointerPutBack) {
    Game().columnHeight[0] = 9;
    device.Click(7, 34);
    // The refused click leaves the routine waiting for another choice, so the script ends instead
    // of the routine returning.
    ASSERT_EQ(RunOnBoard([] { ReadColumnWithMouse(Game().columnChoice); }), End::ScriptEnded);
    EXPECT_EQ(Warbles(Tones()), 1);
    EXPECT_TRUE(device.LastFrame().pointerVisible);
    EXPECT_EQ(device.LastFrame().pointerRow, 7);
    // The click was at column 34, yet the pointer is back at its starting place, column 32, just
    // outside the range that selects A.
    EXPECT_EQ(device.LastFrame().pointerColumn, 32);

    device.Click(7, 38);
    ASSERT_EQ(RunOnBoard([] { ReadColumnWithMouse(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, "B");
    EXPECT_EQ(Game().columnHeight[0], 9);
}

TEST_F(TurnTest, FullColumnByKeyIsRefusedAndThePointerStays) {
    Game().columnHeight[0] = 9;
    // Column 50 is away from the starting place at 32, so the check below would notice a pointer
    // that had been put back.
    device.MoveMouse(7, 50).Type("a");
    ASSERT_EQ(RunOnBoard([] { ReadColumnWithMouse(Game().columnChoice); }), End::ScriptEnded);
    EXPECT_EQ(Warbles(Tones()), 1);
    EXPECT_EQ(device.LastFrame().pointerColumn, 50);
    EXPECT_EQ(Game().columnHeight[0], 9);
}

TEST_F(TurnTest, MouseRefusalsAreSilentWithTheSoundOff) {
    Game().soundOff = -1;
    Game().columnHeight[4] = 9;
    // Column 50 is 34 + 4 * 4, the letter E, whose column is full. The click, e, Esc and 2 are
    // refused without a sound, then f is taken. The literal is split so that 2f does not join the
    // hexadecimal escape.
    device.Click(7, 50).Type(
        "e\x1b"
        "2f");
    ASSERT_EQ(RunOnBoard([] { ReadColumnWithMouse(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, "F");
    EXPECT_TRUE(Tones().empty());
}

TEST_F(TurnTest, QEndsTheProgramFromTheMouseEntry) {
    // No Enter after the q, unlike the keyboard entry; the blank answers the closing screen.
    device.Type("q ");
    ASSERT_EQ(RunOnBoard([] { ReadColumnWithMouse(Game().columnChoice); }), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
}

TEST_F(TurnTest, MousePromptOnTheFirstTurnOnlyAndThePointerEachTurn) {
    Game().firstTurn = "YES";
    device.MoveMouse(7, 60).Type("a");
    ASSERT_EQ(RunOnBoard([] { ReadColumnWithMouse(Game().columnChoice); }), End::Returned);
    // The mouse prompt adds a dividing line across the box, 1 + 19 + 1 cells over columns 4 to 24,
    // and its text stands two rows lower than the keyboard prompt's, at rows 40 and 42.
    ExpectItems({{38, 4, 15, 4, "\xC3" + std::string(19, '\xC4') + "\xB4"},
                 {40, 6, 0, 4, "IT'S YOUR TURN TO"},
                 {42, 6, 0, 4, "CLICK ON A COLUMN"}});
    EXPECT_FALSE(CurrentFrame().pointerVisible);

    Game().firstTurn = "";
    // No input is left, so the run stops while waiting and the frame still shows the pointer.
    ASSERT_EQ(Run([] {
                  SetScreenSize(80, 25);  // a fresh 50-row screen
                  SetScreenSize(80, 50);
                  ReadColumnWithMouse(Game().columnChoice);
              }),
              End::ScriptEnded);
    EXPECT_EQ(Codes(38, 4, 24), std::string(21, '\0'));
    EXPECT_EQ(Codes(40, 6, 22), std::string(17, '\0'));
    EXPECT_TRUE(device.LastFrame().pointerVisible);
    EXPECT_EQ(device.LastFrame().pointerRow, 7);
    // The first run moved the mouse to column 60, so column 32 shows that the pointer is placed
    // afresh each turn.
    EXPECT_EQ(device.LastFrame().pointerColumn, 32);
}

// ---- The tie ----

TEST_F(TurnTest, TiePanelPlaysFiveTonesAndWaitsForAnyKey) {
    ASSERT_EQ(RunOnBoard(DeclareTie), End::ScriptEnded);  // waiting for the key
    // Foreground 20 is 4 with 16 added, the text-mode way of asking for a blinking colour, so the
    // stars blink red.
    ExpectItems({{35, 6, 20, 7, " * "},
                 {35, 9, 0, 7, " S O R R Y "},
                 {35, 20, 20, 7, " * "},
                 {38, 6, 4, 7, "    NO WINNER    "},
                 {40, 6, 4, 7, "   A TIED GAME   "},
                 {43, 6, 0, 7, " (HIT SPACE BAR) "}});
    // Pairs of frequency and length in clock ticks.
    const std::vector<std::pair<double, double>> expected = {
        {400, 1.5}, {525, 1.5}, {600, 1.5}, {400, 1.5}, {540, 3}};
    ASSERT_EQ(Tones().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Tones()[i].frequency, expected[i].first);
        EXPECT_NEAR(Tones()[i].Ticks(), expected[i].second, 1e-9);
        if (i > 0) {
            // Each tone has to start exactly where the one before it ends, without a gap or an
            // overlap.
            EXPECT_NEAR(Tones()[i].start, Tones()[i - 1].start + Tones()[i - 1].seconds, 1e-9);
        }
    }

    device.Type("xp");  // any key, not only the space bar, then PLAY
    ASSERT_EQ(RunOnBoard(DeclareTie), End::Returned);
    EXPECT_EQ(Game().endChoice, "P");
}

TEST_F(TurnTest, TieIsSilentWithTheSoundOff) {
    Game().soundOff = -1;
    // The first key leaves the tie panel and the second answers the end-of-game menu, which
    // DeclareTie goes on to before it returns.
    device.Type("\rm");
    ASSERT_EQ(RunOnBoard(DeclareTie), End::Returned);
    EXPECT_TRUE(Tones().empty());
    EXPECT_EQ(Game().endChoice, "M");
}

// ---- The end-of-game menu ----

struct EndAnswer {
    const char* name;
    Script script;
    const char* choice;
    // Wrong keys warble; clicks on rows that hold no choice do not.
    int warbles;
};

class EndMenu : public TurnTest, public ::testing::WithParamInterface<EndAnswer> {};

TEST_P(EndMenu, ChoosesByKeyOrByClickOnItsRow) {
    const EndAnswer& answer = GetParam();
    answer.script(device);
    ASSERT_EQ(RunOnBoard(AskEndOfGame), End::Returned);
    EXPECT_EQ(Game().endChoice, answer.choice);
    EXPECT_EQ(Warbles(Tones()), answer.warbles);
    // Holds for answers by key too: the pointer must be hidden however the choice was made.
    EXPECT_FALSE(CurrentFrame().pointerVisible);
}

// The choices stand on rows 36, 39 and 42, and columns 7 and 13 are both accepted on the PLAY row.
// The wrong-key case sends five keys, x, space, Enter, Esc and one without a character, for five
// warbles, so Enter is no default answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, EndMenu,
    ::testing::Values(
        EndAnswer{"m", [](HeadlessDevice& d) { d.Type("m"); }, "M", 0},
        EndAnswer{"M", [](HeadlessDevice& d) { d.Type("M"); }, "M", 0},
        EndAnswer{"p", [](HeadlessDevice& d) { d.Type("p"); }, "P", 0},
        EndAnswer{"P", [](HeadlessDevice& d) { d.Type("P"); }, "P", 0},
        EndAnswer{"q", [](HeadlessDevice& d) { d.Type("q"); }, "Q", 0},
        EndAnswer{"Q", [](HeadlessDevice& d) { d.Type("Q"); }, "Q", 0},
        EndAnswer{
            "wrong keys",
            [](HeadlessDevice& d) { d.Type("x \r\x1b").Key(std::string("\0;", 2)).Type("p"); }, "P",
            5},
        EndAnswer{"MENU row", [](HeadlessDevice& d) { d.Click(36, 10); }, "M", 0},
        EndAnswer{"PLAY row, first column", [](HeadlessDevice& d) { d.Click(39, 7); }, "P", 0},
        EndAnswer{"PLAY row, last column", [](HeadlessDevice& d) { d.Click(39, 13); }, "P", 0},
        EndAnswer{"QUIT row", [](HeadlessDevice& d) { d.Click(42, 8); }, "Q", 0},
        EndAnswer{"rows between the choices",
                  [](HeadlessDevice& d) {
                      // One click on each of the four rows between the choices. They are swallowed
                      // without a sound, and the menu goes on waiting until q.
                      d.Click(37, 10).Click(38, 10).Click(40, 10).Click(41, 10).Type("q");
                  },
                  "Q", 0}),
    CaseName());

TEST_F(TurnTest, EndMenuScreenAndPointer) {
    ASSERT_EQ(RunOnBoard(AskEndOfGame), End::ScriptEnded);
    const std::string choices[] = {"   [ M ]  MENU   ", "   [ P ]  PLAY   ", "   [ Q ]  QUIT   "};
    int row = 36;
    for (const std::string& text : choices) {
        // Each 17-character line is cut where its colour changes: offset 3 is the opening bracket
        // at column 9, 4 to 6 the letter with its blanks, 7 the closing bracket at column 13, and
        // the rest starts at column 14.
        ExpectItems({{row, 6, 0, 7, text.substr(0, 3)},
                     {row, 9, 4, 7, "["},
                     {row, 10, 0, 7, text.substr(4, 3)},
                     {row, 13, 4, 7, "]"},
                     {row, 14, 0, 7, text.substr(8)}});
        row += 3;
    }
    // The panel turned red around the grey box.
    ExpectItems({{33, 3, 7, 4, std::string(23, '\0')},
                 {45, 3, 7, 4, std::string(23, '\0')},
                 {40, 3, 7, 4, std::string(2, '\0')},
                 {40, 24, 7, 4, std::string(2, '\0')},
                 {34, 5, 0, 7, "\xDA" + std::string(17, '\xC4') + "\xBF"},
                 {44, 5, 0, 7, "\xC0" + std::string(17, '\xC4') + "\xD9"}});
    EXPECT_TRUE(device.LastFrame().pointerVisible);
    EXPECT_EQ(device.LastFrame().pointerRow, 36);
    // The pointer starts on the MENU row, at column 7.
    EXPECT_EQ(device.LastFrame().pointerColumn, 7);
}

TEST_F(TurnTest, EndMenuWorksByKeysAloneWithoutAMouse) {
    device.SetMouseAvailable(false);
    Game().soundOff = -1;
    // z is refused, silently because the sound is off, and q answers the menu.
    device.Type("zq");
    ASSERT_EQ(RunOnBoard(AskEndOfGame), End::Returned);
    EXPECT_EQ(Game().endChoice, "Q");
    EXPECT_TRUE(Tones().empty());
}

// ---- Whatever is typed ----

namespace {

// Every key a player can press that is no column letter and no Q: the single bytes and the
// keys without a character ("\0" + scan code).
std::vector<std::string> EveryOtherKey() {
    std::vector<std::string> keys;
    // Starts at 1 because a zero byte announces a two-byte key, and those are added by the second
    // loop.
    for (int code = 1; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        const char upper = UpperCase(std::string(1, ch))[0];
        // Tested after upper-casing, so a to k and q are skipped in both cases. Enter is skipped
        // because it ends a line: followed by the test's own Enter it would give two refusals for
        // one key.
        if ((upper >= 'A' && upper <= 'K') || upper == 'Q' || ch == '\r') continue;
        keys.emplace_back(1, ch);
    }
    for (int scan = 0; scan < 256; ++scan)
        keys.push_back(std::string(1, '\0') + static_cast<char>(scan));
    return keys;
}

// The screen outside one row's field is as it was.
void ExpectUnchangedOutside(const VideoMemory& before, int row, int from, int to) {
    // Differences are counted and checked once, so a spoiled screen gives one failure instead of
    // thousands.
    int changed = 0;
    for (int r = 1; r <= before.rows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            // Rows are numbered from 1, so passing row 0 excludes nothing and compares the whole
            // screen.
            if (r == row && c >= from && c <= to) continue;
            changed += !(Video().At(r, c) == before.At(r, c));
        }
    }
    EXPECT_EQ(changed, 0);
}

}  // namespace

TEST_F(TurnTest, AnyOtherKeyIsRefusedAndDrawsOnlyInTheField) {
    // A run without input draws the board, the box and the prompt and then stops at the empty
    // field. That picture is the baseline for the comparison.
    ASSERT_EQ(Run([] {
                  SetScreenSize(80, 50);
                  DrawBoard();
                  DrawSidePanel();
                  Game().firstTurn = "YES";
                  ShowTurn();
                  ReadColumnFromKeyboard(Game().columnChoice);
              }),
              End::ScriptEnded);
    // A copy by value, since the next run changes the video memory in place.
    const VideoMemory before = Video();
    // Makes the next run a later turn, so the prompt is not drawn a second time.
    Game().firstTurn = "";
    Game().columnHeight = {};
    const std::vector<std::string> keys = EveryOtherKey();
    // Each key becomes a line of its own, so the number of warbles must equal the number of keys.
    for (const std::string& key : keys) device.Key(key).Type("\r");
    device.Type("e\r");
    ASSERT_EQ(Run([] { ReadColumnFromKeyboard(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, "E");
    // Keys without a character leave the line empty, which is refused like the rest.
    EXPECT_EQ(Warbles(Tones()), static_cast<int>(keys.size()));
    // Only the five cells of the entry field may differ from the baseline.
    ExpectUnchangedOutside(before, 42, 14, 18);

    // The keyboard run's warbles are still recorded; without this the second count would include
    // them.
    device.ClearTones();
    // No Enter here, because the mouse entry judges each key as it arrives.
    for (const std::string& key : keys) device.Key(key);
    device.Type("f");
    // A new snapshot is needed because the keyboard run left its last letter in the field.
    const VideoMemory beforeMouse = Video();
    ASSERT_EQ(Run([] { ReadColumnWithMouse(Game().columnChoice); }), End::Returned);
    EXPECT_EQ(Game().columnChoice, "F");
    EXPECT_EQ(Warbles(Tones()), static_cast<int>(keys.size()));
    // Row 0 matches no row, so not a single cell may have changed: the mouse entry does not echo
    // keys.
    ExpectUnchangedOutside(beforeMouse, 0, 0, 0);
}
