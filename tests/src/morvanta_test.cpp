// The program flow: text helpers, the record's reset, the drop, the winner banner, the refusal
// sound, the mouse question, the names and the turn loop.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "src/draw.h"
#include "src/game.h"
#include "src/winner.h"
#include "tests/support/game_fixture.h"
#include "tests/support/helpers.h"
#include "tests/support/test_names.h"

// Drives the game through a headless device: a test queues keys, clicks and mouse moves, calls
// game code inside Run, then inspects the game record, the screen cells, the tones and the data
// files. Run reports how the code stopped: it returned, it ended the program, or it wanted input
// after the script had run dry. That last ending is used on purpose, to freeze the game at a
// chosen prompt and look at it. Input therefore has to be queued before Run, in the order in which
// the screens will read it. The later fixtures build on the same base and start the flow further
// out, from a single drop up to the whole program.
TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(UpperCase("ann"), "ANN");
    EXPECT_EQ(UpperCase("Mc Kay-2"), "MC KAY-2");
    EXPECT_EQ(UpperCase(""), "");
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end. The brace and the backquote are the neighbours of z and a in ASCII, so a range test
    // that is off by one would change them.
    EXPECT_EQ(UpperCase(std::string("\x84\x94\x81\0z{`", 7)), std::string("\x84\x94\x81\0Z{`", 7));
}

// The expected values follow (width - length) / 2 + offset. With width 17 and offset 6, length 2
// gives 13.5 and rounds to 14, while length 4 gives 12.5 and rounds to 12: a half goes to the even
// neighbour, not upwards.
TEST(CentredColumn, RoundsHalvesToEvenAndNeverGoesBelowOne) {
    const std::vector<std::pair<int, int>> turnBox = {
        {1, 14}, {2, 14}, {3, 13}, {4, 12}, {5, 12}, {6, 12}, {7, 11}, {8, 10}, {9, 10}, {10, 10},
        {11, 9}, {12, 8}, {13, 8}, {14, 8}, {15, 7}, {16, 6}, {17, 6}, {18, 6}, {20, 4}, {27, 1}};
    for (auto [length, column] : turnBox) {
        EXPECT_EQ(CentredColumn(17, length, 6), column) << "length " << length;
    }
    // Length 28 gives 0.5, which rounds to 0 and is lifted to 1; length 200 would land far to the
    // left of the screen and is lifted in the same way.
    EXPECT_EQ(CentredColumn(17, 28, 6), 1);
    EXPECT_EQ(CentredColumn(17, 200, 6), 1);
    EXPECT_EQ(CentredColumn(26, 3, 11.5), 23);   // 23.0 exactly
    EXPECT_EQ(CentredColumn(26, 17, 11.5), 16);  // 16.0
    EXPECT_EQ(CentredColumn(26, 19, 11.5), 15);  // 15.0
}

TEST_F(GameTest, ResetGameKeepsOnlyTheSoundAndTheMouse) {
    GameState& game = Game();
    // The fields get values that differ from those of a fresh GameState, so one that the reset
    // forgets shows up in the comparisons below.
    game.useMouse = "Y";
    game.currentPlayer = 2;
    game.playerName = {"", "ANN", "BOB"};
    game.firstTurn = "YES";
    game.endChoice = "P";
    game.winMark = "NO";
    game.columnHeight.fill(3);
    game.soundOff = -1;
    game.soundToggleCount = 7;
    game.cells.fill(1);
    game.lastCell = "C3";
    game.mousePresent = -1;
    game.columnChoice = "C";
    game.moveCount = 33;
    ResetGame();
    GameState expected;
    expected.soundOff = -1;
    expected.mousePresent = -1;
    expected.columnChoice = game.columnChoice;  // not part of the reset; set by every entry
    EXPECT_EQ(game.useMouse, "");
    EXPECT_EQ(game.currentPlayer, 0);
    EXPECT_EQ(game.playerName, expected.playerName);
    EXPECT_EQ(game.firstTurn, "");
    EXPECT_EQ(game.endChoice, "");
    EXPECT_EQ(game.winMark, "");
    EXPECT_EQ(game.columnHeight, expected.columnHeight);
    EXPECT_EQ(game.soundOff, -1);
    EXPECT_EQ(game.soundToggleCount, 0);
    EXPECT_EQ(game.cells, expected.cells);
    EXPECT_EQ(game.lastCell, "");
    EXPECT_EQ(game.mousePresent, -1);
    EXPECT_EQ(game.moveCount, 0);
}

// A new run starts as the program does: the whole record as at the start (the sound and the
// mouse too, which a new game keeps), a switch SOUND.DAT could not keep forgotten for the file,
// and a save that fails noted again.
TEST_F(GameTest, ResetRunStartsAsTheProgramDoes) {
    // Directories that carry the names of the data files make the writes fail, which is how the
    // test provokes the notes.
    std::filesystem::create_directory("SOUND.DAT");
    std::filesystem::create_directory("TOPSCORE.DAT");
    device.Type("BA");  // the sound switched off, which SOUND.DAT cannot keep
    ASSERT_EQ(Run([] { ShowOptionsMenu(); }), End::Returned);
    ASSERT_EQ(Game().soundOff, -1);
    EXPECT_FALSE(WriteTopTen(TopTenTable{}));
    Game().mousePresent = -1;
    Game().playerName = {"", "ANN", "BOB"};
    Game().moveCount = 12;
    // One note comes from the sound switch and one from the top ten. The count is kept because the
    // reset leaves the list itself alone: at the end the old two are still there and two more have
    // joined them.
    const std::size_t notes = ExitNotes().size();
    ASSERT_EQ(notes, 2u);

    ResetRun();
    EXPECT_EQ(Game().soundOff, 0);
    EXPECT_EQ(Game().mousePresent, 0);
    EXPECT_EQ(Game().playerName, GameState{}.playerName);
    EXPECT_EQ(Game().moveCount, 0);
    // Before the reset the switched-off sound was remembered although the file could not hold it.
    // Reading again must now give 0, which proves that the remembered value is gone and not merely
    // the field in the record.
    ReadSoundSetting();
    EXPECT_EQ(Game().soundOff, 0) << "the setting is read from the file again";
    EXPECT_EQ(Game().soundToggleCount, 0);
    EXPECT_FALSE(SaveSoundSetting(-1, 1));
    EXPECT_FALSE(WriteTopTen(TopTenTable{}));
    EXPECT_EQ(ExitNotes().size(), notes + 2);
}

// ---- The drop ----

class DropTest : public GameTest {
  protected:
    // Drops a piece of the player into the column whose height already counts it.
    void Drop(char column, int16_t height, int16_t player) {
        // The height is one-based and already includes the new piece: height 1 rests on the bottom
        // row, height 9 on the top one. PlacePiece does not raise the count, so it has to be set
        // first.
        Game().columnHeight[column - 'A'] = height;
        Game().currentPlayer = player;
        ASSERT_EQ(Run([&] {
                      SetScreenSize(80, 50);
                      PlacePiece(std::string(1, column), player);
                  }),
                  End::Returned);
    }
};

TEST_F(DropTest, PieceFallsThroughTheEmptyCellsAndClicks) {
    struct Case {
        char column;
        int16_t height, player;
        int screenColumn, restRow, colour;
    };
    // Columns are 4 screen columns apart from 34 on, and the rest row is 47 - 4 * height. K9 gives
    // 34 + 10 * 4 = 74 and row 11, the top cell, so that piece passes no cell at all; A1 gives row
    // 43 after passing eight.
    for (const Case& c : {Case{'A', 1, 1, 34, 43, 10}, Case{'K', 9, 2, 74, 11, 14},
                          Case{'E', 5, 2, 50, 27, 14}, Case{'C', 2, 1, 42, 39, 10}}) {
        SCOPED_TRACE(std::string(1, c.column) + std::to_string(c.height));
        Game() = GameState{};
        // A click waits for the one before it to end.
        const double previousEnd = Tones().empty() ? 0 : Tones()[0].start + Tones()[0].seconds;
        // The old click has to be measured before this line, since clearing the tones discards its
        // start and length.
        device.ClearTones();
        const double start = device.Now();
        Drop(c.column, c.height, c.player);
        // Cells are stored column by column, nine to a column, from the bottom up: A1 is 0, E5 is
        // 4 * 9 + 4 = 40 and K9 is 98, the last one.
        const int index = (c.column - 'A') * 9 + c.height - 1;
        for (int cell = 0; cell < kBoardCells; ++cell) {
            EXPECT_EQ(Game().cells[cell], cell == index ? c.player : 0);
        }
        EXPECT_EQ(Game().lastCell, std::string(1, c.column) + std::to_string(c.height));
        const Cell piece = CellAt(c.restRow, c.screenColumn);
        EXPECT_EQ(piece.code, 219);
        EXPECT_EQ(piece.attr, MakeAttribute(c.colour, 0));
        // Every cell the piece passed is left as an empty cell: a block in black on black.
        for (int row = 11; row < c.restRow; row += 4) {
            EXPECT_EQ(CellAt(row, c.screenColumn), (Cell{219, 0})) << "row " << row;
        }
        // One pause of 40 ms per cell passed, then the click.
        ASSERT_EQ(Tones().size(), 1u);
        EXPECT_EQ(Tones()[0].frequency, 12000);
        EXPECT_NEAR(Tones()[0].Ticks(), 2, 1e-9);
        // A1 passes eight cells, so its click comes 0.32 s after the start. K9 has no pause, and
        // there the end of the previous click can be the later of the two times.
        EXPECT_NEAR(Tones()[0].start, std::max(start + 0.040 * (9 - c.height), previousEnd), 1e-9);
    }
}

TEST_F(DropTest, SoundOffDrawsTheSameWithoutTheClick) {
    Game().soundOff = -1;
    Drop('D', 1, 1);
    EXPECT_TRUE(Tones().empty());
    EXPECT_EQ(CellAt(43, 46).attr, MakeAttribute(10, 0));
    EXPECT_EQ(Game().cells[27], 1);
}

TEST_F(DropTest, HeightOutsideTheBoardPlacesNothing) {
    // The heights lie just below and just above the valid range of 1 to 9, plus a negative one.
    // Such a drop still returns normally; it leaves the cells and the last cell untouched and
    // makes no click.
    for (int16_t height : {0, 10, -1}) {
        Game() = GameState{};
        Drop('B', height, 1);
        EXPECT_EQ(Game().lastCell, "");
        EXPECT_EQ(Game().cells, GameState{}.cells);
        EXPECT_TRUE(Tones().empty());
    }
}

// The headless device noting, at every wait, what the cells of a column's piece rows show.
class FallWatcher : public HeadlessDevice {
  public:
    // Has to be set before the device is attached, or the samples come from the wrong column.
    int screenColumn = 0;
    std::vector<std::vector<Cell>> seen;  // rows 11, 15, ..., 43 at each wait

    // The sample is taken before the base class waits, so it holds the picture that stays on the
    // screen during that wait. The cells go from top to bottom, so index 0 is height 9 and index 8
    // is height 1.
    void Wait(double deadline, bool idle, InputSink& sink) override {
        std::vector<Cell> cells;
        for (int row = 11; row <= 43; row += 4) cells.push_back(Video().At(row, screenColumn));
        seen.push_back(cells);
        HeadlessDevice::Wait(deadline, idle, sink);
    }
};

// With shapes the second player's pieces are a medium shade, falling and at rest; the first
// player's stay the full block, and without shapes both are (the look of the PC).
TEST_F(DropTest, ShapesGiveTheSecondPlayerAShadeOfItsOwn) {
    struct Case {
        bool shapes;
        int16_t player;
        uint8_t code;
        int colour;
    };
    for (const Case& c : {Case{true, 1, 0xDB, 10}, Case{true, 2, 0xB1, 14},
                          Case{false, 2, 0xDB, 14}, Case{false, 1, 0xDB, 10}}) {
        SCOPED_TRACE(std::string(c.shapes ? "shapes, player " : "colours, player ") +
                     std::to_string(c.player));
        Game() = GameState{};
        SetPieceShapes(c.shapes);
        EXPECT_EQ(static_cast<uint8_t>(PieceCode(c.player)), c.code);
        FallWatcher watcher;
        watcher.screenColumn = 34 + 4 * ('F' - 'A');
        AttachDevice(&watcher);
        Drop('F', 1, c.player);
        // The resting cell is read while the watcher is still attached. The watcher lives only for
        // one pass of the loop, so the fixture's own device is put back right after.
        const Cell atRest = CellAt(43, watcher.screenColumn);
        AttachDevice(&device);
        // The piece in one cell after another from the top, and never in the other glyph.
        const Cell piece{c.code, MakeAttribute(c.colour, 0)};
        const Cell other{static_cast<uint8_t>(c.code == 0xDB ? 0xB1 : 0xDB), piece.attr};
        std::vector<int> path;
        for (const std::vector<Cell>& cells : watcher.seen) {
            EXPECT_EQ(std::count(cells.begin(), cells.end(), other), 0);
            // Samples that do not show the piece exactly once are skipped. Several waits can also
            // fall on the same cell, so a repeated position is added only once and the path holds
            // one entry per step.
            if (std::count(cells.begin(), cells.end(), piece) != 1) continue;
            const int at =
                static_cast<int>(std::find(cells.begin(), cells.end(), piece) - cells.begin());
            if (path.empty() || path.back() != at) path.push_back(at);
        }
        // Eight entries cover the cells passed on the way to F1. The ninth position is the resting
        // place, which need not be followed by a wait, so it is checked through atRest instead.
        ASSERT_GE(path.size(), 8u);
        for (int step = 0; step < 8; ++step) EXPECT_EQ(path[step], step);
        EXPECT_EQ(atRest, piece);
    }
}

// ---- The refusal sound ----

TEST_F(GameTest, ErrorBeepWarblesSevenTicksAndTwoPlayBackToBack) {
    ASSERT_EQ(Run([] {
                  ErrorBeep();
                  ErrorBeep();
              }),
              End::Returned);
    ASSERT_EQ(Tones().size(), 14u);
    double start = Tones()[0].start;
    for (size_t i = 0; i < Tones().size(); ++i) {
        // The remainder by 7 restarts the pattern for the second beep: tone 7 is 1260 again,
        // directly after tone 6, which is 1260 too. Without it the second beep would be expected
        // to start on 1530.
        EXPECT_EQ(Tones()[i].frequency, i % 7 % 2 == 0 ? 1260 : 1530) << i;
        EXPECT_NEAR(Tones()[i].Ticks(), 1, 1e-9);
        EXPECT_NEAR(Tones()[i].start, start, 1e-9) << i;
        start += Tones()[i].seconds;
    }
}

// ---- The winner banner ----

class BannerTest : public GameTest {
  protected:
    // The winner is player 2 with the name under test, while player 1 is called X, so a banner
    // that took the wrong player's name would be noticed.
    End Announce(const std::string& name) {
        Game().playerName = {"", "X", name};
        Game().currentPlayer = 2;
        return Run([] {
            SetScreenSize(80, 50);
            AnnounceWinner();
        });
    }
};

TEST_F(BannerTest, DrawsTheStarredBannerAndWaitsForAKey) {
    Game().soundOff = -1;
    ASSERT_EQ(Announce("JOHN"), End::ScriptEnded);  // waiting for the key
    struct Item {
        int row, column, foreground;
        std::string text;
    };
    const std::string side = "*", stars = "* * * * * * * * * * *";
    // The name's row must be filled without a gap: 7 blanks from column 5, JOHN in 12 to 15 and 8
    // blanks from 16 reach column 23, right up to the star in 24.
    const std::vector<Item> items = {
        {34, 4, 20, stars},
        {36, 4, 20, side},
        {36, 24, 20, side},
        {36, 6, 0, " M O R V A N T A "},
        {38, 4, 20, side},
        {38, 24, 20, side},
        {38, 6, 0, "   W I N N E R   "},
        {40, 4, 20, side},
        {40, 5, 20, std::string(7, ' ')},
        {40, 12, 4, "JOHN"},
        {40, 16, 20, std::string(8, ' ')},
        {40, 24, 20, side},
        {42, 4, 20, side},
        {42, 24, 20, side},
        {42, 6, 0, " (HIT SPACE BAR) "},
        {44, 4, 20, stars},
    };
    for (const Item& item : items) {
        SCOPED_TRACE("row " + std::to_string(item.row) + " column " + std::to_string(item.column));
        const int last = item.column + static_cast<int>(item.text.size()) - 1;
        EXPECT_EQ(Codes(item.row, item.column, last), item.text);
        for (int column = item.column; column <= last; ++column) {
            EXPECT_EQ(CellAt(item.row, column).attr, MakeAttribute(item.foreground, 7));
        }
    }
    EXPECT_EQ(Game().winMark, "");
}

TEST_F(BannerTest, CentresTheNameOnColumnsSixToTwentyTwo) {
    Game().soundOff = -1;
    // These are the columns CentredColumn gives for width 17 and offset 6. JOHN, ALICE and ROBERT
    // all start in 12, since 12.5 and 11.5 both round to 12; twelve letters give 8.5 and start in
    // 8.
    const std::vector<std::pair<std::string, int>> names = {
        {"A", 14}, {"JOE", 13}, {"JOHN", 12}, {"ALICE", 12}, {"ROBERT", 12}, {"ABCDEFGHIJKL", 8}};
    for (const auto& [name, column] : names) {
        ASSERT_EQ(Announce(name), End::ScriptEnded);
        EXPECT_EQ(Codes(40, column, column + static_cast<int>(name.size()) - 1), name);
        EXPECT_EQ(CellAt(40, column).attr, MakeAttribute(4, 7)) << name;
        EXPECT_EQ(CellAt(40, column - 1).code, ' ') << name;
    }
}

TEST_F(BannerTest, FanfareIsThreeSweepsOf146Tones) {
    ASSERT_EQ(Announce("ANN"), End::ScriptEnded);
    ASSERT_EQ(Tones().size(), 3u * 146u);
    double start = Tones()[0].start;
    for (size_t i = 0; i < Tones().size(); ++i) {
        // Each sweep climbs from 550 to 550 + 10 * 145 = 2000 and then starts over. A tone lasts
        // 300 / frequency ticks, so the pitch rises faster towards the top: about 0.55 ticks for
        // the first tone and 0.15 for the last.
        const double frequency = 550 + 10 * static_cast<double>(i % 146);
        EXPECT_EQ(Tones()[i].frequency, frequency) << i;
        EXPECT_NEAR(Tones()[i].Ticks(), 300 / frequency, 1e-9) << i;
        EXPECT_NEAR(Tones()[i].start, start, 1e-9) << "not back to back at " << i;
        start += Tones()[i].seconds;
    }
}

// A key pressed during the fanfare waits and ends the wait once the last sweep has started;
// the game is marked won only once the menu has been answered.
TEST_F(BannerTest, KeyDuringTheSweepsLeadsToTheMenuAfterThem) {
    device.At(1.0).Type(" ");
    ASSERT_EQ(Announce("ANN"), End::ScriptEnded);  // in the menu, which has no key yet
    EXPECT_EQ(Tones().size(), 3u * 146u);
    EXPECT_EQ(Codes(39, 6, 22), "   [ P ]  PLAY   ");
    EXPECT_EQ(Game().winMark, "");
    EXPECT_EQ(Game().endChoice, "");

    // The blank answers the new banner and q the menu. The choice is kept in upper case.
    device.Type(" q");
    ASSERT_EQ(Announce("ANN"), End::Returned);
    EXPECT_EQ(Game().endChoice, "Q");
    EXPECT_EQ(Game().winMark, "NO");
}

TEST_F(BannerTest, SoundOffGivesNoSweeps) {
    Game().soundOff = -1;
    device.Type("xm");
    ASSERT_EQ(Announce("ANN"), End::Returned);
    EXPECT_TRUE(Tones().empty());
    EXPECT_EQ(Game().endChoice, "M");
}

// ---- One game: the mouse question, the names, the turns ----

class PlayGameTest : public GameTest {
  protected:
    // Most of the flow is tested in silence. Tests that count tones or warbles set soundOff back
    // to 0 themselves.
    void SetUp() override {
        GameTest::SetUp();
        Game().soundOff = -1;
    }
    End Play() {
        return Run([] {
            SetScreenSize(80, 50);
            PlayGame();
        });
    }
};

// One way of answering the question: the script that gives the answer, the value the record must
// then hold and the number of refusal sounds heard on the way.
struct MouseAnswer {
    const char* name;
    std::function<void(HeadlessDevice&)> script;
    const char* useMouse;
    int warbles;
};

class MouseQuestion : public PlayGameTest, public ::testing::WithParamInterface<MouseAnswer> {};

TEST_P(MouseQuestion, AnswersByKeyOrPressAndShowsTheChoice) {
    const MouseAnswer& answer = GetParam();
    Game().soundOff = 0;
    answer.script(device);
    // The names are queued behind the answer, so a script that left a key over, or took one too
    // many, would spoil the first name checked below.
    device.Type("ann\rbob\r");
    ASSERT_EQ(Play(), End::ScriptEnded);  // at the first column entry
    EXPECT_EQ(Game().useMouse, answer.useMouse);
    EXPECT_EQ(Warbles(Tones()), answer.warbles);
    EXPECT_EQ(Game().playerName[1], "ANN");
    const bool mouse = std::string(answer.useMouse) == "Y";
    // Both messages are centred on column 54: the 15 letters of the mouse text run from 47 to 61,
    // the 21 of the keyboard text from 44 to 64.
    const int column = mouse ? 47 : 44;
    const std::string text = mouse ? "MOUSE ACTIVATED" : "KEYBOARD IS ACTIVATED";
    EXPECT_EQ(Codes(49, column, column + static_cast<int>(text.size()) - 1), text);
    EXPECT_EQ(CellAt(49, column).attr, MakeAttribute(4, 0));
}

// The clicks mark the edges of the two answers on row 44: YES covers columns 5 to 11 and NO 18 to
// 23, while 12 and 17 lie just outside and are ignored without a sound. A wrong key does warble,
// once for each key, and an arrow counts as one key although its code has two bytes. Esc is just a
// wrong key here and does not end the program.
INSTANTIATE_TEST_SUITE_P(
    Answers, MouseQuestion,
    ::testing::Values(
        MouseAnswer{"y", [](HeadlessDevice& d) { d.Type("y"); }, "Y", 0},
        MouseAnswer{"Y", [](HeadlessDevice& d) { d.Type("Y"); }, "Y", 0},
        MouseAnswer{"n", [](HeadlessDevice& d) { d.Type("n"); }, "N", 0},
        MouseAnswer{"N", [](HeadlessDevice& d) { d.Type("N"); }, "N", 0},
        MouseAnswer{"YES left end", [](HeadlessDevice& d) { d.Click(44, 5); }, "Y", 0},
        MouseAnswer{"YES right end", [](HeadlessDevice& d) { d.Click(44, 11); }, "Y", 0},
        MouseAnswer{"NO left end", [](HeadlessDevice& d) { d.Click(44, 18); }, "N", 0},
        MouseAnswer{"NO right end", [](HeadlessDevice& d) { d.Click(44, 23); }, "N", 0},
        MouseAnswer{"Esc refused", [](HeadlessDevice& d) { d.Type("\x1by"); }, "Y", 1},
        MouseAnswer{"arrow and letter refused",
                    [](HeadlessDevice& d) { d.Key(std::string("\0H", 2)).Type("Xn"); }, "N", 2},
        MouseAnswer{"presses between the answers ignored",
                    [](HeadlessDevice& d) { d.Click(44, 12).Click(44, 17).Type("n"); }, "N", 0}),
    CaseName());

// The pointer ends in column 14, which is neither where it was moved nor where it was pressed, so
// the position must have been set by the game. Column 14 lies between the two answers.
TEST_F(PlayGameTest, PressBetweenTheAnswersPutsThePointerBack) {
    device.MoveMouse(44, 20).Click(44, 15);
    ASSERT_EQ(Play(), End::ScriptEnded);  // still asking
    EXPECT_EQ(Game().useMouse, "");
    const Frame frame = CurrentFrame();
    EXPECT_TRUE(frame.pointerVisible);
    EXPECT_EQ(frame.pointerRow, 44);
    EXPECT_EQ(frame.pointerColumn, 14);
}

// With no question to answer, the first keys typed go straight to the names. The choice stays
// empty rather than becoming N, and row 49 shows neither message.
TEST_F(PlayGameTest, NoMouseDriverAsksNoQuestion) {
    device.SetMouseAvailable(false);
    device.Type("ann\rbob\r");
    ASSERT_EQ(Play(), End::ScriptEnded);
    EXPECT_EQ(Game().useMouse, "");
    EXPECT_EQ(Game().playerName[1], "ANN");
    EXPECT_EQ(Game().playerName[2], "BOB");
    EXPECT_EQ(Text(49).find("ACTIVATED"), std::string::npos);
}

TEST_F(PlayGameTest, NameEntryScreen) {
    device.SetMouseAvailable(false);
    device.Type("ann\r");
    ASSERT_EQ(Play(), End::ScriptEnded);  // reading the second name
    struct Item {
        int row, column, foreground;
        std::string text;
    };
    const std::vector<Item> items = {
        {34, 3, 0, "   1ST PLAYER'S NAME   "},
        {37, 3, 0, "       1S:"},
        {37, 14, 4, "ANN"},
        {39, 3, 0, std::string(23, '\xCD')},
        {41, 3, 0, "   2ND PLAYER'S NAME   "},
        {44, 3, 0, "       1S:"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE("row " + std::to_string(item.row));
        const int last = item.column + static_cast<int>(item.text.size()) - 1;
        EXPECT_EQ(Codes(item.row, item.column, last), item.text);
        for (int column = item.column; column <= last; ++column) {
            EXPECT_EQ(CellAt(item.row, column).attr, MakeAttribute(item.foreground, 7));
        }
    }
    // The cursor waits in the first column of the second name's field, two columns after the
    // prompt, just as the first name began in column 14 of its own row.
    const Frame& frame = device.LastFrame();
    EXPECT_TRUE(frame.cursorVisible);
    EXPECT_EQ(frame.cursorRow, 44);
    EXPECT_EQ(frame.cursorColumn, 14);
}

// One name entry. The stored name and the field on the screen are compared separately because they
// can differ in case.
struct NameCase {
    const char* name;
    const char* typed;
    std::string stored;  // the name kept in the record
    std::string field;   // columns 14..25 as they look after the entry
    int warbles;
};

class NameEntry : public PlayGameTest, public ::testing::WithParamInterface<NameCase> {};

// The keys hold only the first player's name, so the run stops at the second entry with the first
// field still on the screen. An accepted name leaves no further trace; a refused one is asked for
// again in the same field.
TEST_P(NameEntry, StoresTheNameInUpperCaseAndRefusesEmptyOrQuoted) {
    const NameCase& c = GetParam();
    device.SetMouseAvailable(false);
    Game().soundOff = 0;
    device.Type(c.typed);
    ASSERT_EQ(Play(), End::ScriptEnded);  // reading the second name
    EXPECT_EQ(Game().playerName[1], c.stored);
    EXPECT_EQ(Visible(Codes(37, 14, 25)), c.field);
    EXPECT_EQ(Warbles(Tones()), c.warbles);
}

// An empty entry is asked again silently, while one with a quote warbles; names stand between
// quotes in TOPSCORE.DAT. Blanks alone count as a name. The field holds 12 characters, so the last
// 4 of the 16 typed are lost. After a refusal the field is cleared, or the rest of the longer
// entry would still stand behind AB.
INSTANTIATE_TEST_SUITE_P(
    Names, NameEntry,
    ::testing::Values(
        // Caps Lock is on: plain letters arrive in upper case, shifted ones in lower case.
        NameCase{"plain letters", "ann\r", "ANN", "ANN" + std::string(9, ' '), 0},
        NameCase{"shifted letters", "ANN\r", "ANN", "ann" + std::string(9, ' '), 0},
        NameCase{"two words", "Mary Jo\r", "MARY JO", "mARY jO" + std::string(5, ' '), 0},
        NameCase{"blanks only", "   \r", "   ", std::string(12, ' '), 0},
        NameCase{"empty entries asked again", "\r\rann\r", "ANN", "ANN" + std::string(9, ' '), 0},
        NameCase{"quote refused", "a\"b\rab\r", "AB", "AB" + std::string(10, ' '), 1},
        NameCase{"lone quotes refused", "\"\r\"\rz\r", "Z", "Z" + std::string(11, ' '), 2},
        NameCase{"longer than the field", "abcdefghijklmnop\r", "ABCDEFGHIJKL", "ABCDEFGHIJKL", 0}),
    CaseName());

TEST_F(PlayGameTest, QuotedNameIsRefusedSilentlyWithTheSoundOff) {
    device.SetMouseAvailable(false);
    device.Type("x\"\rxy\r");
    ASSERT_EQ(Play(), End::ScriptEnded);
    EXPECT_EQ(Game().playerName[1], "XY");
    EXPECT_TRUE(Tones().empty());
}

// ---- The turns ----

namespace {

// A 99-move game in which no line of four ever forms.
constexpr const char* kTieMoves =
    "CAAAAAAAAADBBBBBBBBBGCCCCCCCCDDDDDDDDEEEEEEEEEHFFFFFFFFFJGGGGGGGGHHHHHHHHIIIIIIIIIKJJJJJJJJ"
    "KKKKKKKK";
// A 99-move game whose first line of four is made by the last move (F9, player 1).
constexpr const char* kLastMoveWins =
    "CAAAAAAAAADBBBBBBBBBGCCCCCCCCDDDDDDDDEEEEEEEEEHFFFFFFFFGGGGGGGGHHHHHHHHJIIIIIIIIIKJJJJJJJJ"
    "KKKKKKKKF";

// Each move is a column letter and Enter, so one string describes a whole game and the players
// take its letters in turn.
void TypeMoves(HeadlessDevice& device, const std::string& columns) {
    for (char column : columns) device.Type(std::string(1, column) + "\r");
}

}  // namespace

// The mark is YES only while the first turn is being entered and is empty again by the second. C1
// is cell 2 * 9 = 18.
TEST_F(PlayGameTest, PlayersAlternateAndTheFirstTurnIsMarkedOnce) {
    device.SetMouseAvailable(false);
    device.Type("ann\rbob\r");
    ASSERT_EQ(Play(), End::ScriptEnded);  // first turn
    EXPECT_EQ(Game().currentPlayer, 1);
    EXPECT_EQ(Game().firstTurn, "YES");
    EXPECT_EQ(Codes(36, 13, 15), "ANN");

    // The fresh record has the sound on again, so it must be switched off a second time before the
    // next game.
    Game() = GameState{};
    Game().soundOff = -1;
    device.Type("ann\rbob\rc\r");
    ASSERT_EQ(Play(), End::ScriptEnded);  // second turn
    EXPECT_EQ(Game().currentPlayer, 2);
    EXPECT_EQ(Game().firstTurn, "");
    EXPECT_EQ(Game().moveCount, 1);
    EXPECT_EQ(Game().cells[18], 1);
    EXPECT_EQ(Codes(36, 13, 15), "BOB");
}

TEST_F(PlayGameTest, EscBetweenTurnsEndsTheProgramAndLeavesSoundDatAlone) {
    WriteFile("SOUND.DAT", "-1,1\r\n");
    device.SetMouseAvailable(false);
    // The drop to A1 takes 0.32 s, so a key sent at 0.1 s arrives during the fall and is found
    // between the turns. The move has been counted by then.
    device.Type("ann\rbob\ra\r");
    device.At(0.1).Type("\x1b");  // while the piece falls
    ASSERT_EQ(Play(), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(Game().moveCount, 1);
    EXPECT_EQ(FileBytes("SOUND.DAT"), "-1,1\r\n");
}

// The look for Esc takes exactly one waiting key; the keys behind it go to the next entry.
TEST_F(PlayGameTest, EscTestTakesOneWaitingKeyAndLeavesTheRest) {
    device.SetMouseAvailable(false);
    device.Type("ann\rbob\ra\r");
    // The x is taken by the look for Esc and dropped. The b and Enter behind it must reach player
    // 2's entry, which puts a piece of player 2 on B1.
    device.At(0.1).Type("xb\r");
    ASSERT_EQ(Play(), End::ScriptEnded);  // player 1's second turn
    EXPECT_EQ(Game().moveCount, 2);
    EXPECT_EQ(Game().cells[9], 2);  // B1
    EXPECT_EQ(Game().currentPlayer, 1);
}

TEST_F(PlayGameTest, VerticalWinEndsInTheBannerAndTheMenu) {
    Game().soundOff = 0;
    device.SetMouseAvailable(false);
    device.Type("ann\rbob\r");
    // Player 1 plays every A and so fills A1 to A4 with the seventh move, while player 2 has only
    // three pieces in B.
    TypeMoves(device, "ABABABA");
    device.Type(" m ");  // the banner's key, MENU, the top ten's key
    ASSERT_EQ(Play(), End::Returned);
    // NO is the mark of a won game: it is set after the banner's menu has been answered, and a tie
    // leaves the field empty.
    EXPECT_EQ(Game().winMark, "NO");
    EXPECT_EQ(Game().endChoice, "M");
    EXPECT_EQ(Game().moveCount, 7);
    EXPECT_EQ(Game().currentPlayer, 1);
    EXPECT_EQ(CountTones(Tones(), 12000), 7);
    // 550 opens each sweep of the fanfare and occurs once in it, so three of them mean three
    // sweeps. In the same way 525 stands for the tie's tones and 12000 for the click of a drop.
    EXPECT_EQ(CountTones(Tones(), 550), 3);
    EXPECT_EQ(CountTones(Tones(), 525), 0);  // no tie
}

TEST_F(PlayGameTest, NinetyNineMovesWithoutALineAreATie) {
    Game().soundOff = 0;
    device.SetMouseAvailable(false);
    device.Type("ann\rbob\r");
    // Single moves such as the opening C put the turns out of step, so the bottom row reads 2 2 1
    // 1 2 2 1 1 2 1 1 from A to K. Each column then alternates upwards, which rules out a line
    // upright or along a row.
    TypeMoves(device, kTieMoves);
    // One key for the tie and P for the menu are enough: a tie shows no top ten, so the third key
    // of a won game is not needed.
    device.Type(" p");
    ASSERT_EQ(Play(), End::Returned);
    EXPECT_EQ(Game().moveCount, 99);
    EXPECT_EQ(Game().winMark, "");
    EXPECT_EQ(Game().endChoice, "P");
    for (int16_t height : Game().columnHeight) EXPECT_EQ(height, 9);
    EXPECT_EQ(CountTones(Tones(), 12000), 99);
    EXPECT_EQ(CountTones(Tones(), 550), 0);  // no banner
    EXPECT_EQ(CountTones(Tones(), 525), 1);  // the tie's tones
}

TEST_F(PlayGameTest, WinOnTheNinetyNinthMoveIsAWin) {
    Game().soundOff = 0;
    device.SetMouseAvailable(false);
    device.Type("ann\rbob\r");
    // Column F is left at eight pieces until the end. Move 99 is odd and so belongs to player 1,
    // who already holds G9, H9 and I9; F9 completes the row. The board is full at the same moment,
    // so the line has to be looked for before the tie is declared.
    TypeMoves(device, kLastMoveWins);
    device.Type(" m ");
    ASSERT_EQ(Play(), End::Returned);
    EXPECT_EQ(Game().moveCount, 99);
    EXPECT_EQ(Game().winMark, "NO");
    EXPECT_EQ(Game().lastCell, "F9");
    EXPECT_EQ(Game().currentPlayer, 1);
    EXPECT_EQ(CountTones(Tones(), 550), 3);
    EXPECT_EQ(CountTones(Tones(), 525), 0);
}

// ---- The whole program ----

class RunGameTest : public GameTest {
  protected:
    // The title (any key, S, the shareware page's key) and PLAY in the options menu.
    void ThroughTheMenus() { device.Type(" s a"); }
};

TEST_F(RunGameTest, WonGameEntersTheTopTenAndPlayAgainAsksBothNames) {
    // The sound has to be on in the file, because the whole program takes its setting from there
    // and the tones are counted below.
    WriteFile("SOUND.DAT", "0,0\r\n");
    ThroughTheMenus();
    device.Type("n").Type("ann\rbob\r");
    TypeMoves(device, "ABABABA");
    device.Type(" p ");  // the banner's key, PLAY, the top ten's key
    // The second game gets a different answer and different names, so values left over from the
    // first would be noticed. The mouse question is asked again as well.
    device.Type("y").Type("cy\rdi\r");
    ASSERT_EQ(Run(RunGame), End::ScriptEnded);  // the second game's first column entry
    // The entry starts with the number of moves, 7, followed by the winner's name in quotes;
    // together with the commas that makes the 8 characters compared.
    EXPECT_EQ(FileBytes("TOPSCORE.DAT").substr(0, 8), "7,\"ANN\",");
    EXPECT_EQ(CountTones(Tones(), 12000), 7);
    EXPECT_EQ(CountTones(Tones(), 550), 3);
    const GameState& game = Game();
    EXPECT_EQ(game.useMouse, "Y");
    EXPECT_EQ(game.playerName[1], "CY");
    EXPECT_EQ(game.playerName[2], "DI");
    EXPECT_EQ(game.currentPlayer, 1);
    EXPECT_EQ(game.firstTurn, "YES");
    // The run stops at the first column entry of the second game, so the board, the count and both
    // end marks must already be back at their starting values.
    EXPECT_EQ(game.moveCount, 0);
    EXPECT_EQ(game.cells, GameState{}.cells);
    EXPECT_EQ(game.endChoice, "");
    EXPECT_EQ(game.winMark, "");
    EXPECT_EQ(Codes(36, 14, 15), "CY");
}

TEST_F(RunGameTest, TiedGameLeavesTheTopTenAloneAndMenuLeadsOut) {
    WriteFile("SOUND.DAT", "0,0\r\n");
    const std::string scores =
        "9,\"ZED\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n";
    // The table holds one score and nine empty places, so there would be room for another entry.
    // That the file is byte for byte the same afterwards shows that a tie adds none.
    WriteFile("TOPSCORE.DAT", scores);
    ThroughTheMenus();
    device.Type("n").Type("ann\rbob\r");
    TypeMoves(device, kTieMoves);
    device.Type(" m");  // any key on the tie panel, MENU
    device.Type("d ");  // EXIT in the options menu, any key on the closing screen
    ASSERT_EQ(Run(RunGame), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"), scores);
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,0\r\n");
    EXPECT_EQ(CountTones(Tones(), 12000), 99);
    EXPECT_EQ(CountTones(Tones(), 550), 0);
    EXPECT_EQ(CountTones(Tones(), 525), 1);
    // No key may be left over: the screens on the way out took exactly the keys typed for them,
    // with no extra prompt and none skipped.
    EXPECT_TRUE(device.ScriptDone());
}
