// The game in a tmux pane, played as a person plays it: keys typed, clicks made where the
// pointer can reach, and the screen watched between the moves.
//
// Coordinates: screen cells (row, column) from 1, as the game draws them. The pane is 80 x 50:
// the board screen fills it, a 25-row screen sits centred in it with 12 rows above.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/support/tmux.h"

inline constexpr int kPaneColumns = 80, kPaneRows = 50;
inline constexpr int kBoardScreen = 50, kMenuScreen = 25;  // rows of the two screen sizes
inline constexpr int kColumns = 11, kRows = 9;

// The PC colours as the 256-colour palette shows them.
inline constexpr std::array<int, 16> kPalette = {16,  19, 34, 37, 124, 127, 130, 248,
                                                 240, 63, 83, 87, 203, 207, 227, 231};
enum PcColour : int {
    kBlack = 0,
    kBlue = 1,
    kRed = 4,
    kLightGrey = 7,
    kDarkGrey = 8,
    kLightGreen = 10,
    kYellow = 14,
    kWhite = 15,
};

// A full block (code 0xDB) of this PC colour as the terminal shows it: a blank cell of that
// background, so that no seam shows between blocks.
inline bool IsFullBlock(const PaneCell& cell, int colour) {
    return cell.glyph == " " && cell.background == kPalette[static_cast<size_t>(colour)];
}

// The game's command line.
std::vector<std::string> Morvanta(std::vector<std::string> args = {});

// SGR mouse reports at a pane cell: button 0 left, 1 middle, 2 right, 64/65 wheel; 32 added
// for motion with that button held, 35 motion with none.
std::string MousePress(int button, int paneRow, int paneColumn);
std::string MouseRelease(int button, int paneRow, int paneColumn);

// A directory of the test's own, removed with everything in it at the end.
class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// A file's bytes; nothing when it does not exist.
std::optional<std::string> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// The characters of a UTF-8 text (one screen cell each).
int Utf8Length(const std::string& text);
// Bytes as "30 2C 30 0D 0A", for messages.
std::string Hex(const std::string& bytes);

// One picture of the pane, read in the coordinates of a screen of 25 or 50 rows.
class GameScreen {
  public:
    GameScreen(PaneScreen cells, int screenRows);

    const PaneCell& At(int row, int column) const;
    // The glyphs of `count` cells from (row, column).
    std::string Glyphs(int row, int column, int count) const;
    // The text (UTF-8, one cell per character) stands at (row, column).
    bool Shows(int row, int column, const std::string& text) const;
    // The cells show these PC colours (a blank only its background).
    bool Coloured(int row, int column, int count, int foreground, int background) const;
    // The one cell of the area drawn with the colours the pointer gives a cell whose
    // background is `background` (the PC colour around it), as {row, column}; {0, 0} when
    // there is none, {-1, -1} when there are several.
    std::pair<int, int> Pointer(int fromRow, int toRow, int fromColumn, int toColumn,
                                int background) const;
    // All rows as text, for failure messages.
    std::string Dump() const;

  private:
    PaneScreen cells_;
    int top_;  // pane rows above screen row 1
};

// The board as the game should hold it: heights, owners, whose turn, the names.
struct BoardModel {
    std::array<int, kColumns> height{};
    std::array<int, kColumns * kRows> owner{};  // column * 9 + row - 1: 0 empty, 1 or 2
    int player = 1;
    int moves = 0;
    bool won = false;
    std::array<std::string, 3> names;  // [1], [2]

    int At(int column, int row) const { return owner[column * kRows + row - 1]; }
    // Drops the mover's piece into the column; true (and `won`) when it completes four in a
    // row.
    bool Drop(int column);
};

// Whether the piece at (column, row) (0-based column, row from 1) stands in a line of four of
// its owner's pieces.
bool CompletesLine(const BoardModel& board, int column, int row);

enum class Choose { Keys, Letter, Click };  // letter + Enter; letter alone; click on row 7

class GameDriver {
  public:
    // `environment`: variables ("NAME=value") the program gets beside the pane's own.
    explicit GameDriver(std::vector<std::string> args = {}, const std::string& directory = "",
                        Shell shell = Shell::Plain, const std::string& term = "xterm-256color",
                        const std::vector<std::string>& environment = {});

    TmuxPane pane;
    BoardModel board;
    std::optional<GameScreen> matched;

    // ---- Reading the screen ----
    GameScreen Screen(int screenRows);
    // Polls the screen until `ready` holds; the failure names `what` and shows the screen.
    // The picture that satisfied it is kept in `matched` (blinking cells change right after).
    testing::AssertionResult WaitFor(int screenRows, const std::string& what,
                                     const std::function<bool(const GameScreen&)>& ready,
                                     double seconds = 10);
    testing::AssertionResult WaitForText(int screenRows, int row, int column,
                                         const std::string& text, double seconds = 10);
    // The pointer stands at (row, column), its cell inverted over `background`, and nowhere
    // else in the area.
    testing::AssertionResult WaitForPointer(int screenRows, int row, int column, int fromRow,
                                            int toRow, int fromColumn, int toColumn,
                                            int background);
    // Nothing in the picture changes for `seconds` (what a person sees when input is
    // ignored); the blinking cells are left out.
    testing::AssertionResult StaysUnchanged(int screenRows, double seconds);

    // ---- Input ----
    void Keys(const std::vector<std::string>& keys) { pane.SendKeys(keys); }
    void Type(const std::string& text) { pane.SendText(text); }
    // A left click (press, then release a moment later) on a cell of a screen.
    void Click(int screenRows, int row, int column);
    void Reports(const std::vector<std::string>& reports) { pane.SendMouse(reports); }
    int PaneRow(int screenRows, int row) const { return row + (kPaneRows - screenRows) / 2; }

    // ---- Steps of a run ----
    // Title (any key, S), shareware page (space bar): the options menu.
    testing::AssertionResult TitleToOptions();
    testing::AssertionResult WaitForOptions();
    // A on the options menu: the board screen, then the mouse question when `question`.
    testing::AssertionResult PlayFromOptions(bool question);
    testing::AssertionResult WaitForMouseQuestion();
    // Y or N typed at the mouse question: the confirmation on row 49.
    testing::AssertionResult AnswerMouseQuestion(bool mouse);
    testing::AssertionResult WaitForConfirmation(bool mouse);
    // Both names typed; the first player's turn shown. Sets the model up for a new game.
    testing::AssertionResult EnterNames(const std::string& first, const std::string& second,
                                        bool mouse);
    // One move in column 'A'..'K', then waits until the piece stands in its cell and the game
    // has gone on: the other player's turn (in mouse play with the pointer back at row 7,
    // column 32), the winner banner, or the tie panel. A click goes to the column's letter
    // unless a cell is given.
    testing::AssertionResult Play(char column, Choose how, int clickRow = 0, int clickColumn = 0);
    // Moves in order; every one must leave the game going on except perhaps the last.
    testing::AssertionResult PlayAll(const std::string& columns, Choose how);
    // The turn box shows the player whose turn it is (on the first turn also the prompt); in
    // mouse play the pointer waits at row 7, column 32.
    testing::AssertionResult WaitForTurn();
    // The pointer stands on the letter row (row 7) at the column.
    testing::AssertionResult WaitForLetterRowPointer(int column);
    testing::AssertionResult WaitForWinner(const std::string& name);
    testing::AssertionResult WaitForEndMenu();
    testing::AssertionResult WaitForTopTen();
    testing::AssertionResult WaitForClosingScreen();
    // The program has ended with `status`, the terminal modes and the pane's mouse tracking,
    // alternate screen and cursor as the shell had them.
    testing::AssertionResult EndsWith(int status, double seconds = 10);

    // The piece fell with the pointer hidden (false once a falling piece was seen beside a
    // pointer on the letter row).
    bool pointerHiddenWhileFalling = true;
    bool mousePlay = false;

  private:
    bool Landed(const GameScreen& screen, int column, int row, int colour);
};

// Start column of a name centred by the turn box and the banner (17 columns from 6).
int CentredNameColumn(int length);
