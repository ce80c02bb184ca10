// The game driver: screens read back in the game's coordinates, moves played and awaited.
#include "tests/e2e/support/game_driver.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr int kLetterRow = 7;
constexpr int kFirstLetterColumn = 34;
constexpr int kPointerStartColumn = 32;
constexpr int kTurnNameRow = 36;

// Only player 1 is tested for, so any other number gives yellow; Play passes the mover, which is 1
// or 2.
int PieceColour(int player) {
    return player == 1 ? kLightGreen : kYellow;
}

// Board rows count upwards from the bottom while screen rows count down, and each piece takes four
// screen rows: board row 1 is at screen row 43, board row 9 at 11.
int ScreenRowOf(int boardRow) {
    return 47 - 4 * boardRow;
}

// The column is 0-based here: 0 (letter A) gives screen column 34, 10 (letter K) gives 74. Landed
// and the default click in Play both use this column.
int ScreenColumnOf(int column) {
    return kFirstLetterColumn + 4 * column;
}

std::string Trim(const std::string& text) {
    size_t from = text.find_first_not_of(' ');
    // Text of blanks alone has to return here: substr with npos as its start would throw.
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

}  // namespace

// The binary goes in front as the command itself, so callers pass the game's own arguments only;
// `args` is a copy, and the insertion does not reach the caller.
std::vector<std::string> Morvanta(std::vector<std::string> args) {
    args.insert(args.begin(), MORVANTA_BINARY);
    return args;
}

// The report carries the column before the row, the reverse of the parameters: MousePress(0, 7,
// 34) ends in "0;34;7M". Both are pane coordinates, so a row of a 25-row screen must go through
// PaneRow first.
std::string MousePress(int button, int paneRow, int paneColumn) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(paneColumn) + ";" +
           std::to_string(paneRow) + "M";
}

// A release keeps the button number and differs from the press only in its final letter, a small
// m.
std::string MouseRelease(int button, int paneRow, int paneColumn) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(paneColumn) + ";" +
           std::to_string(paneRow) + "m";
}

TempDirectory::TempDirectory() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal. On failure it returns null and the path stays empty, which the
    // destructor checks for.
    char dir[] = "/tmp/morvanta-game-XXXXXX";
    path_ = mkdtemp(dir) ? dir : "";
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    // The overload with an error code is needed because an exception leaving a destructor would
    // end the test program.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives nullopt, while an empty file gives an empty string, so a
// caller can tell the two apart.
std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the function returns. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

int Utf8Length(const std::string& text) {
    int count = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts once, by
    // its first byte: the three bytes of "√" add 1.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

std::string Hex(const std::string& bytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char shifted right would index before the start of
    // the digit table.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A name of 3 characters starts at (17 - 3) / 2 + 6 = 13. With 4 the result is 12.5, which becomes
// 12, and with 2 it is 13.5, which becomes 14, so halves do not all go the same way.
int CentredNameColumn(int length) {
    // A half goes to the even neighbour: the default rounding of nearbyint.
    return static_cast<int>(std::nearbyint((17.0 - length) / 2 + 6));
}

// ---- GameScreen ----

GameScreen::GameScreen(PaneScreen cells, int screenRows)
    : cells_(std::move(cells)), top_((kPaneRows - screenRows) / 2) {
    // A picture with fewer rows than the pane is filled up with blank rows at the bottom, so rows
    // keep their place counted from the top.
    PaneCell blank;
    std::vector<PaneCell> blankRow(kPaneColumns, blank);
    while (static_cast<int>(cells_.size()) < kPaneRows) cells_.push_back(blankRow);
}

// Screen row 1 of a 25-row screen is index 12, as top_ is 12 there; rows 0 down to -11 still reach
// the pane rows above it. Beyond the picture the result is one static default cell, so the
// returned reference stays valid and callers need no bounds check of their own.
const PaneCell& GameScreen::At(int row, int column) const {
    static const PaneCell kOutside;
    int r = row + top_ - 1;
    if (r < 0 || r >= static_cast<int>(cells_.size()) || column < 1 ||
        column > static_cast<int>(cells_[static_cast<size_t>(r)].size())) {
        return kOutside;
    }
    return cells_[static_cast<size_t>(r)][static_cast<size_t>(column - 1)];
}

std::string GameScreen::Glyphs(int row, int column, int count) const {
    std::string out;
    for (int k = 0; k < count; ++k) out += At(row, column + k).glyph;
    return out;
}

// The match is exact over as many cells as the text has characters. Blanks in the text count too,
// so a padded text also requires the cells around the words to be empty.
bool GameScreen::Shows(int row, int column, const std::string& text) const {
    return Glyphs(row, column, Utf8Length(text)) == text;
}

// Both colours are PC colours from 0 to 15 and are translated through kPalette before comparing:
// kYellow (14) must appear in the cell as 227.
bool GameScreen::Coloured(int row, int column, int count, int foreground, int background) const {
    for (int k = 0; k < count; ++k) {
        const PaneCell& cell = At(row, column + k);
        // A blank shows only its background: the terminal may paint it in any foreground.
        const bool blank = cell.glyph == " ";
        if ((!blank && cell.foreground != kPalette[static_cast<size_t>(foreground)]) ||
            cell.background != kPalette[static_cast<size_t>(background)]) {
            return false;
        }
    }
    return true;
}

std::pair<int, int> GameScreen::Pointer(int fromRow, int toRow, int fromColumn, int toColumn,
                                        int background) const {
    // The pointer's background is the complement of the low three bits of the colour around it:
    // over kBlack it is colour 7 (248 in the palette), over kLightGrey colour 0 (16).
    const int inverted = kPalette[static_cast<size_t>(7 - (background & 7))];
    std::pair<int, int> found{0, 0};
    for (int row = fromRow; row <= toRow; ++row) {
        for (int column = fromColumn; column <= toColumn; ++column) {
            // The background alone decides, so the area must not take in cells that have this
            // colour for another reason.
            if (At(row, column).background != inverted) continue;
            // Rows count from 1, so a first value of 0 means nothing found yet; a second match
            // makes the position ambiguous and ends the search.
            if (found.first != 0) return {-1, -1};
            found = {row, column};
        }
    }
    return found;
}

std::string GameScreen::Dump() const {
    std::string out;
    for (int r = 0; r < static_cast<int>(cells_.size()); ++r) {
        std::string line;
        for (const PaneCell& cell : cells_[static_cast<size_t>(r)]) line += cell.glyph;
        // Rows are labelled in screen coordinates: for a 25-row screen the first pane row is -11
        // and the screen's own first row is 1.
        out += std::to_string(r + 1 - top_) + "\t" + line + "\n";
    }
    return out;
}

// ---- BoardModel ----

bool BoardModel::Drop(int column) {
    // The column must have room. At height 9 the new row would be 10, and its index is that of the
    // next column's first cell.
    int row = ++height[static_cast<size_t>(column)];
    // Columns lie one after another, nine cells each: column 2, row 3 is index 2 * 9 + 3 - 1 = 20.
    // The player is not switched here; Play does that once the piece has been seen to land.
    owner[static_cast<size_t>(column * kRows + row - 1)] = player;
    ++moves;
    won = CompletesLine(*this, column, row);
    return won;
}

// Counts the run through the given cell along the row, the column and both diagonals, going out
// both ways from the cell. With pieces in C, D and F, a new one in E counts 1 for itself, 1 for F
// and 2 for D and C, which makes 4.
bool CompletesLine(const BoardModel& board, int column, int row) {
    const int who = board.At(column, row);
    static constexpr int kDirections[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (const auto& d : kDirections) {
        int run = 1;
        for (int sign : {1, -1}) {
            for (int k = 1; k < 4; ++k) {
                int c = column + sign * k * d[0], r = row + sign * k * d[1];
                // The bounds come first, so At is not called with a cell off the board. The break
                // ends this side only; the opposite side is still counted.
                if (c < 0 || c >= kColumns || r < 1 || r > kRows || board.At(c, r) != who) break;
                ++run;
            }
        }
        // A piece that joins two runs can make a line longer than four, hence not an equality.
        if (run >= 4) return true;
    }
    return false;
}

// ---- GameDriver ----

namespace {

std::vector<std::string> WithEnvironment(const std::vector<std::string>& environment,
                                         std::vector<std::string> argv) {
    if (environment.empty()) return argv;
    // env takes the leading NAME=value words as variables and the first other word as the command,
    // so the variables must stand before the program.
    std::vector<std::string> command = {"env"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

}  // namespace

GameDriver::GameDriver(std::vector<std::string> args, const std::string& directory, Shell shell,
                       const std::string& term, const std::vector<std::string>& environment)
    : pane(WithEnvironment(environment, Morvanta(std::move(args))), kPaneColumns, kPaneRows, term,
           "C.UTF-8", directory, shell) {}

GameScreen GameDriver::Screen(int screenRows) {
    return GameScreen(pane.Cells(), screenRows);
}

// Each poll puts a fresh picture in `last` and tests that same picture, so what ends up in
// `matched` is exactly what `ready` accepted, and a failure dumps the last picture tested.
testing::AssertionResult GameDriver::WaitFor(int screenRows, const std::string& what,
                                             const std::function<bool(const GameScreen&)>& ready,
                                             double seconds) {
    std::optional<GameScreen> last;
    bool ok = pane.WaitFor(
        [&] {
            last.emplace(Screen(screenRows));
            return ready(*last);
        },
        seconds);
    if (ok) {
        // Set on success only: after a failed wait, `matched` still holds the picture of an
        // earlier one.
        matched = std::move(last);
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "waited in vain for " << what << "; the screen:\n"
                                       << last->Dump();
}

testing::AssertionResult GameDriver::WaitForText(int screenRows, int row, int column,
                                                 const std::string& text, double seconds) {
    return WaitFor(
        screenRows, "\"" + text + "\" at " + std::to_string(row) + "," + std::to_string(column),
        [&](const GameScreen& s) { return s.Shows(row, column, text); }, seconds);
}

testing::AssertionResult GameDriver::WaitForPointer(int screenRows, int row, int column,
                                                    int fromRow, int toRow, int fromColumn,
                                                    int toColumn, int background) {
    return WaitFor(screenRows,
                   "the pointer at " + std::to_string(row) + "," + std::to_string(column),
                   [&](const GameScreen& s) {
                       return s.Pointer(fromRow, toRow, fromColumn, toColumn, background) ==
                              std::make_pair(row, column);
                   });
}

// A wait turned round: the predicate looks for a difference, so success means that the whole time
// ran out. Each picture is compared with the first and not with the one before, so a slow change
// is found as well.
testing::AssertionResult GameDriver::StaysUnchanged(int screenRows, double seconds) {
    const GameScreen first = Screen(screenRows);
    std::string changed;
    bool moved = pane.WaitFor(
        [&] {
            GameScreen now = Screen(screenRows);
            for (int row = 1; row <= screenRows; ++row) {
                for (int column = 1; column <= kPaneColumns; ++column) {
                    const PaneCell& a = first.At(row, column);
                    const PaneCell& b = now.At(row, column);
                    // A blank shows only its background; a blinking cell is a blank in one
                    // of its phases.
                    const bool blank = a.glyph == " " || b.glyph == " ";
                    // The background must agree even for a blank. A glyph that comes or goes on an
                    // unchanged background is taken for blinking and passes.
                    if (a.background == b.background &&
                        (blank || (a.glyph == b.glyph && a.foreground == b.foreground))) {
                        continue;
                    }
                    changed = std::to_string(row) + "," + std::to_string(column) + " became \"" +
                              b.glyph + "\"; the screen:\n" + now.Dump();
                    return true;
                }
            }
            return false;
        },
        seconds);
    if (!moved) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the screen changed: " << changed;
}

void GameDriver::Click(int screenRows, int row, int column) {
    // Mouse reports use pane rows: row 6 of a 25-row screen is pane row 18. Columns are the same
    // on both screen sizes.
    int paneRow = PaneRow(screenRows, row);
    pane.SendMouse({MousePress(0, paneRow, column), MouseRelease(0, paneRow, column)});
}

// Each key is sent only after its page has been seen, as a key sent early could be taken by the
// page before. The first wait that fails is returned and the later steps are not tried.
testing::AssertionResult GameDriver::TitleToOptions() {
    if (auto r = WaitForText(kMenuScreen, 6, 32, "  R O R A Z U V I  "); !r) return r;
    Keys({"Space"});
    if (auto r = WaitForText(kMenuScreen, 24, 22, "(S = START NOW)        (I = INFORMATION)"); !r) {
        return r;
    }
    Keys({"s"});
    if (auto r = WaitForText(kMenuScreen, 6, 19, "P R O F E S S I O N A L"); !r) return r;
    Keys({"Space"});
    return WaitForOptions();
}

testing::AssertionResult GameDriver::WaitForOptions() {
    // Heading and exit line must stand in the same picture, so a partly drawn menu is not
    // accepted.
    return WaitFor(kMenuScreen, "the options menu", [](const GameScreen& s) {
        return s.Shows(5, 30, "G A M E   O P T I O N S") && s.Shows(18, 33, "EXIT THIS PROGRAM");
    });
}

// The caller must know whether this run asks the mouse question: without it the next thing awaited
// is the first name prompt.
testing::AssertionResult GameDriver::PlayFromOptions(bool question) {
    Keys({"a"});
    if (question) return WaitForMouseQuestion();
    return WaitForText(kBoardScreen, 34, 3, "   1ST PLAYER'S NAME   ");
}

testing::AssertionResult GameDriver::WaitForMouseQuestion() {
    if (auto r = WaitForText(kBoardScreen, 44, 3, "  Y = YES      N = NO  "); !r) return r;
    // The pointer waits on the answer line at column 14.
    return WaitForPointer(kBoardScreen, 44, 14, 44, 44, 3, 25, kLightGrey);
}

testing::AssertionResult GameDriver::AnswerMouseQuestion(bool mouse) {
    Keys({mouse ? "y" : "n"});
    return WaitForConfirmation(mouse);
}

testing::AssertionResult GameDriver::WaitForConfirmation(bool mouse) {
    // Recorded before the wait because WaitForTurn and Play read it to decide whether a pointer is
    // to be expected.
    mousePlay = mouse;
    if (mouse) return WaitForText(kBoardScreen, 49, 47, "MOUSE ACTIVATED");
    return WaitForText(kBoardScreen, 49, 44, "KEYBOARD IS ACTIVATED");
}

testing::AssertionResult GameDriver::EnterNames(const std::string& first, const std::string& second,
                                                bool mouse) {
    // Set here too, so that a run without the mouse question still has the right mode.
    mousePlay = mouse;
    board = BoardModel{};
    // Entry 0 is left empty so that the player number, 1 or 2, indexes the names directly.
    board.names = {"", first, second};
    if (auto r = WaitForText(kBoardScreen, 34, 3, "   1ST PLAYER'S NAME   "); !r) return r;
    Type(first);
    Keys({"Enter"});
    if (auto r = WaitForText(kBoardScreen, 41, 3, "   2ND PLAYER'S NAME   "); !r) return r;
    Type(second);
    Keys({"Enter"});
    return WaitForTurn();
}

testing::AssertionResult GameDriver::WaitForTurn() {
    const std::string& name = board.names[static_cast<size_t>(board.player)];
    return WaitFor(kBoardScreen, "the turn of " + name, [&](const GameScreen& s) {
        // The whole box is read first, which rules out other characters beside the name; the next
        // check then fixes its column, 13 for "BOB". A name with blanks at its ends would not
        // match, as the box text is trimmed.
        if (Trim(s.Glyphs(kTurnNameRow, 6, 17)) != name) return false;
        if (!s.Shows(kTurnNameRow, CentredNameColumn(static_cast<int>(name.size())), name)) {
            return false;
        }
        // A game's first turn shows how to choose (drawn below the name).
        if (board.moves == 0 && !s.Shows(mousePlay ? 42 : 40, 6,
                                         mousePlay ? "CLICK ON A COLUMN" : "ENTER A SELECTION")) {
            return false;
        }
        if (!mousePlay) return true;
        return s.Pointer(kLetterRow, kLetterRow, 31, 77, kBlack) ==
               std::make_pair(kLetterRow, kPointerStartColumn);
    });
}

// One cell stands for the whole piece: for column A, row 1 it is screen row 43, column 34.
bool GameDriver::Landed(const GameScreen& screen, int column, int row, int colour) {
    const PaneCell& cell = screen.At(ScreenRowOf(row), ScreenColumnOf(column));
    return IsFullBlock(cell, colour);
}

testing::AssertionResult GameDriver::WaitForLetterRowPointer(int column) {
    return WaitForPointer(kBoardScreen, kLetterRow, column, kLetterRow, kLetterRow, 31, 77, kBlack);
}

// Sends the move, makes the same move in the model, and uses the model to know what to wait for:
// the cell where the piece must land, then the winner banner, the tie panel or the next turn. The
// model must therefore match the game before the call, and the column must not be full.
testing::AssertionResult GameDriver::Play(char letter, Choose how, int clickRow, int clickColumn) {
    const int column = letter - 'A';
    const std::string key(1, static_cast<char>(letter - 'A' + 'a'));
    switch (how) {
        case Choose::Keys:
            Keys({key, "Enter"});
            break;
        case Choose::Letter:
            Keys({key});
            break;
        case Choose::Click:
            // Zero can mean "not given" because screen rows and columns start at 1.
            Click(kBoardScreen, clickRow != 0 ? clickRow : kLetterRow,
                  clickColumn != 0 ? clickColumn : ScreenColumnOf(column));
            break;
    }
    const int mover = board.player;
    const std::string moverName = board.names[static_cast<size_t>(mover)];
    const bool won = board.Drop(column);
    // After Drop the column's height is the row of the new piece.
    const int row = board.height[static_cast<size_t>(column)];
    const int colour = PieceColour(mover);
    auto landed = WaitFor(kBoardScreen, std::string("the piece in ") + letter + std::to_string(row),
                          [&](const GameScreen& s) {
                              bool falling = false;
                              // The cells above the landing row are empty in the model, so a block
                              // of the mover's colour there is the piece on its way down.
                              for (int above = row + 1; above <= kRows; ++above) {
                                  falling |= Landed(s, column, above, colour);
                              }
                              if (falling && mousePlay &&
                                  s.Pointer(kLetterRow, kLetterRow, 31, 77, kBlack).first != 0) {
                                  // The flag is only ever cleared here, and only if a poll catches
                                  // the piece in the air together with a pointer; EnterNames does
                                  // not reset it for a new game.
                                  pointerHiddenWhileFalling = false;
                              }
                              return Landed(s, column, row, colour);
                          });
    if (!landed) return landed;
    // The win is checked before the full board, so a line completed by the 99th piece is a win and
    // not a tie.
    if (won) return WaitForWinner(moverName);
    if (board.moves == kColumns * kRows) {
        return WaitForText(kBoardScreen, 40, 6, "   A TIED GAME   ");
    }
    // 3 - mover turns 1 into 2 and 2 into 1. After a win or a tie this line is not reached, and
    // `player` still names the last mover.
    board.player = 3 - mover;
    return WaitForTurn();
}

testing::AssertionResult GameDriver::PlayAll(const std::string& columns, Choose how) {
    for (size_t k = 0; k < columns.size(); ++k) {
        auto r = Play(columns[k], how);
        if (!r) return r << " (move " << k + 1 << " of " << columns << ")";
        const bool over = board.won || board.moves == kColumns * kRows;
        // A game that ends on the last letter is fine; one that ends sooner is a failure, since
        // the remaining moves could not be played. An empty string succeeds at once.
        if (over && k + 1 < columns.size()) {
            return testing::AssertionFailure()
                   << "the game ended at move " << k + 1 << " of " << columns;
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult GameDriver::WaitForWinner(const std::string& name) {
    return WaitFor(kBoardScreen, name + " in the winner banner", [&](const GameScreen& s) {
        // The fixed texts are 17 characters with their blanks, the full width of the panel, so
        // remains of an earlier panel on those rows make the match fail.
        return s.Shows(36, 6, " M O R V A N T A ") && s.Shows(38, 6, "   W I N N E R   ") &&
               s.Shows(40, CentredNameColumn(static_cast<int>(name.size())), name) &&
               s.Shows(42, 6, " (HIT SPACE BAR) ");
    });
}

testing::AssertionResult GameDriver::WaitForEndMenu() {
    return WaitFor(kBoardScreen, "the end-of-game menu", [](const GameScreen& s) {
        return s.Shows(36, 6, "   [ M ]  MENU   ") && s.Shows(39, 6, "   [ P ]  PLAY   ") &&
               s.Shows(42, 6, "   [ Q ]  QUIT   ");
    });
}

testing::AssertionResult GameDriver::WaitForTopTen() {
    return WaitFor(kMenuScreen, "the top ten", [](const GameScreen& s) {
        // The way out is drawn last: the check-mark button, or HIT ANY KEY without a mouse.
        return s.Shows(3, 24, "T H E   T O P   T E N   S C O R E S") && s.Shows(23, 48, "10TH") &&
               (s.Shows(23, 77, "√") || s.Shows(4, 76, "KEY"));
    });
}

testing::AssertionResult GameDriver::WaitForClosingScreen() {
    if (auto r = WaitForText(kMenuScreen, 7, 32, "   T H E   E N D   "); !r) return r;
    return WaitForText(kMenuScreen, 24, 36, "(SPACE BAR)");
}

// The checks go from the outside in: the program has ended, its status, the terminal modes, then
// the state of the pane. The first that fails is the one reported.
testing::AssertionResult GameDriver::EndsWith(int status, double seconds) {
    Outcome outcome;
    if (!pane.WaitForEnd(outcome, seconds)) {
        // The dump uses the rows of the 50-row screen whatever is showing, so row 1 of a menu
        // screen is labelled 13.
        return testing::AssertionFailure() << "the program did not end; the screen:\n"
                                           << Screen(kBoardScreen).Dump();
    }
    if (outcome.status != status) {
        return testing::AssertionFailure()
               << "exit status " << outcome.status << ", not " << status;
    }
    // An empty "before" counts as a failure, because two empty readings would otherwise compare
    // equal and prove nothing.
    if (outcome.sttyBefore.empty() || outcome.sttyAfter != outcome.sttyBefore) {
        return testing::AssertionFailure() << "terminal modes " << outcome.sttyAfter << " after, "
                                           << outcome.sttyBefore << " before";
    }
    const std::string flags = pane.Format(
        "alt=#{alternate_on} mouse=#{mouse_any_flag} sgr=#{mouse_sgr_flag} "
        "button=#{mouse_button_flag} standard=#{mouse_standard_flag} cursor=#{cursor_flag}");
    // The text is compared as a whole, so its fields must stay in the order of the format above;
    // cursor=1 means that the cursor is visible again.
    if (flags != "alt=0 mouse=0 sgr=0 button=0 standard=0 cursor=1") {
        return testing::AssertionFailure() << "the pane was left with " << flags;
    }
    return testing::AssertionSuccess();
}
