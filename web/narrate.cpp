// The screen told in words: each known screen recognised by its own texts at their places,
// described as a list of items; a look tells the items that are new or changed since the last.
//
// Coordinates: (row, column) from 1.
#include "web/narrate.h"

#include <array>

#include "console/cp437.h"

namespace {

// ---- Reading the cells ----

bool Blank(uint8_t code) {
    return code == 0 || code == ' ' || code == 0xFF;
}

// The codes of a row, columns from..to.
std::string Codes(const VideoMemory& video, int row, int from, int to) {
    std::string codes;
    if (row < 1 || row > video.rows) return codes;
    for (int column = from; column <= to && column <= kColumns; ++column) {
        codes += static_cast<char>(video.At(row, column).code);
    }
    return codes;
}

// Whether the row shows the text (CP437 codes) from the column on.
bool Shows(const VideoMemory& video, int row, int column, const std::string& text) {
    return Codes(video, row, column, column + static_cast<int>(text.size()) - 1) == text;
}

std::string Trimmed(const std::string& codes) {
    std::size_t from = 0, to = codes.size();
    while (from < to && Blank(static_cast<uint8_t>(codes[from]))) ++from;
    while (to > from && Blank(static_cast<uint8_t>(codes[to - 1]))) --to;
    return codes.substr(from, to - from);
}

// Codes as their glyphs, blanks (code 0 too) as spaces.
std::string Utf8(const std::string& codes) {
    std::string text;
    for (char code : codes) text += Cp437Utf8(static_cast<uint8_t>(code));
    return text;
}

// Letter-spaced words closed up ("G A M E   O P T I O N S" is "GAME OPTIONS"); a run of two
// blanks or more parts words, which are joined by one.
std::string ClosedUp(const std::string& codes) {
    std::string joined, group;
    const auto endGroup = [&] {
        bool spaced = group.size() >= 3;
        for (std::size_t i = 0; spaced && i < group.size(); ++i) {
            spaced = (group[i] == ' ') == (i % 2 == 1);
        }
        if (spaced) std::erase(group, ' ');
        if (!group.empty() && !joined.empty()) joined += ' ';
        joined += group;
        group.clear();
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!Blank(static_cast<uint8_t>(codes[i]))) {
            group += codes[i];
            continue;
        }
        std::size_t end = i;
        while (end < codes.size() && Blank(static_cast<uint8_t>(codes[end]))) ++end;
        if (end - i >= 2) {
            endGroup();
        } else if (!group.empty()) {
            group += ' ';
        }
        i = end - 1;
    }
    endGroup();
    return joined;
}

// The words of a row, columns from..to, as a reader would say them.
std::string Words(const VideoMemory& video, int row, int from, int to) {
    return Utf8(ClosedUp(Trimmed(Codes(video, row, from, to))));
}

// A name as it stands, only the blanks around it left out.
std::string Name(const VideoMemory& video, int row, int from, int to) {
    return Utf8(Trimmed(Codes(video, row, from, to)));
}

// The text with a full stop, unless it ends a sentence already.
std::string Sentence(const std::string& text) {
    if (text.empty()) return text;
    const char last = text.back();
    return last == '.' || last == '?' || last == '!' || last == ':' ? text : text + ".";
}

void Append(std::string& said, const std::string& text) {
    if (text.empty()) return;
    if (!said.empty()) said += ' ';
    said += text;
}

// " Press the space bar." where the screen's own prompt for it shows.
std::string SpaceBar(const VideoMemory& video, int row) {
    return Shows(video, row, 36, "(SPACE BAR)") ? " Press the space bar." : "";
}

// The same for the prompt of the banners in the message box.
std::string SpaceBarOfBanner(const VideoMemory& video, int row) {
    return Shows(video, row, 6, " (HIT SPACE BAR) ") ? " Press the space bar." : "";
}

// ---- The board screen ----

constexpr int kBoardColumns = 11;
constexpr int kBoardRows = 9;
const std::string kLetterLine = "   A   B   C   D   E   F   G   H   I   J   K   ";

// The centre of a board cell (column 0 = A, row 1 = the bottom) shows a piece: a glyph in a
// colour on black, where an empty hole is black on black.
bool ShowsPiece(const Cell& cell) {
    return !Blank(cell.code) && cell.Background() == 0 && cell.Foreground() != 0;
}

const Cell& Centre(const VideoMemory& video, int column, int row) {
    return video.At(47 - 4 * row, 34 + 4 * column);
}

std::string Letter(int column) {
    return std::string(1, static_cast<char>('A' + column));
}

// The message box while it asks about the mouse.
std::string MouseOffer(const VideoMemory& video) {
    std::string question;
    for (int row : {37, 39, 41}) Append(question, Words(video, row, 3, 25));
    return Sentence(Words(video, 34, 8, 20)) + " " + Sentence(question) +
           " Press Y for yes or N for no.";
}

// The end-of-game menu's choices, each its letter and word as the menu shows them.
std::string EndMenu(const VideoMemory& video) {
    std::string said = "Press";
    const int rows[] = {36, 39, 42};
    for (int i = 0; i < 3; ++i) {
        said += i == 0 ? " " : i == 1 ? ", " : " or ";
        said += Words(video, rows[i], 11, 11) + " for " + Words(video, rows[i], 14, 22);
    }
    return said + ".";
}

// ---- The 25-row screens ----

const std::string kSharewareTitle =
    "          P R O F E S S I O N A L    S H A R E W A R E          ";
const std::string kInformationTitle =
    "            M O R V A N T A    I N F O R M A T I O N            ";

// A page's title and body (rows 8..18): lines joined, a word broken by a hyphen at a line's end
// joined again, two blank lines or more ending a sentence.
std::string Page(const VideoMemory& video) {
    std::string said = Sentence(Words(video, 6, 9, 72));
    std::string sentence;
    int blanks = 0;
    for (int row = 8; row <= 18; ++row) {
        const std::string line = Words(video, row, 9, 72);
        if (line.empty()) {
            if (++blanks == 2) {
                Append(said, Sentence(sentence));
                sentence.clear();
            }
            continue;
        }
        blanks = 0;
        if (!sentence.empty() && sentence.back() == '-') {
            sentence.pop_back();
            sentence += line;
        } else {
            Append(sentence, line);
        }
    }
    Append(said, Sentence(sentence));
    return said + SpaceBar(video, 23);
}

struct Slot {
    int row, labelColumn, scoreColumn;
};
// The row of each place's line, its label's column and its score's.
constexpr std::array<Slot, 10> kSlots = {{{7, 14, 33},
                                          {7, 49, 68},
                                          {11, 14, 33},
                                          {11, 49, 68},
                                          {15, 14, 33},
                                          {15, 49, 68},
                                          {19, 14, 33},
                                          {19, 49, 68},
                                          {23, 14, 33},
                                          {23, 48, 68}}};

// The places that hold a score, and how the screen is left.
std::string TopTen(const VideoMemory& video) {
    std::string said = Sentence(Words(video, 3, 24, 58));
    bool any = false;
    for (const Slot& slot : kSlots) {
        const std::string label = Name(video, slot.row, slot.labelColumn, slot.labelColumn + 3);
        const std::string score = Name(video, slot.row, slot.scoreColumn, slot.scoreColumn + 1);
        if (score.empty()) continue;
        any = true;
        const int nameFrom = slot.labelColumn + static_cast<int>(label.size()) + 1;
        const std::string name = Name(video, slot.row, nameFrom, slot.scoreColumn - 1);
        Append(said, label + ": " + (name.empty() ? "" : name + ", ") + score + " moves.");
    }
    if (!any) Append(said, "Every place is empty.");
    if (video.rows >= 23 && video.At(23, 77).code == 0xFB) {
        Append(said, "Press any key or click the check mark.");
    } else if (Shows(video, 2, 76, "HIT")) {
        Append(said, "Press any key.");
    }
    return said;
}

struct OptionItem {
    const char* letter;
    int row;
};
constexpr OptionItem kOptionItems[] = {{"A", 9}, {"B", 12}, {"C", 15}, {"D", 18}};

// The options menu: its title, each item's letter and text (a switch's message in its place),
// what it asks for.
void Options(const VideoMemory& video, Narrator::View& view) {
    view.items.push_back({"title", Sentence(Words(video, 5, 30, 52))});
    for (const OptionItem& item : kOptionItems) {
        const std::string text = Words(video, item.row, 33, 58);
        if (!text.empty())
            view.items.push_back({item.letter, item.letter + (": " + Sentence(text))});
    }
    view.items.push_back({"ask", "Press A, B, C or D."});
}

// The screens of 25 rows the narrator knows, each one item but the options menu; an unknown
// screen is left with no name and nothing to tell.
void DescribeTextScreen(const VideoMemory& video, Narrator::View& view) {
    std::string text;
    if (Shows(video, 5, 30, "G A M E   O P T I O N S")) {
        view.screen = "options";
        Options(video, view);
        return;
    }
    if (Shows(video, 3, 24, "T H E   T O P   T E N   S C O R E S")) {
        view.screen = "top ten";
        text = TopTen(video);
    } else if (Shows(video, 6, 9, kSharewareTitle) || Shows(video, 6, 9, kInformationTitle)) {
        view.screen = Words(video, 6, 9, 72);
        text = Page(video);
    } else if (Shows(video, 6, 32, "  R O R A Z U V I  ")) {
        view.screen = "title";
        text =
            Sentence(Words(video, 6, 32, 50) + " " + Words(video, 8, 32, 50)) + SpaceBar(video, 24);
    } else if (Shows(video, 6, 32, "  M O R V A N T A  ") &&
               Shows(video, 24, 22, "(S = START NOW)        (I = INFORMATION)")) {
        view.screen = "title choices";
        text = Sentence(Words(video, 6, 32, 50) + " " + Words(video, 8, 32, 50)) +
               " Press S to start now or I for information.";
    } else if (Shows(video, 7, 32, "   T H E   E N D   ")) {
        view.screen = "closing";
        text = Sentence(Words(video, 7, 32, 50)) + SpaceBar(video, 24);
    }
    if (!text.empty()) view.items.push_back({view.screen, text});
}

}  // namespace

void Narrator::DescribeBoard(const VideoMemory& video, View& view,
                             std::vector<std::string>& events) {
    // The pieces that stand: from the bottom of each column up to the first hole. One above a
    // hole is still falling.
    std::array<int, kBoardColumns> heights{};
    for (int c = 0; c < kBoardColumns; ++c) {
        while (heights[c] < kBoardRows && ShowsPiece(Centre(video, c, heights[c] + 1))) {
            ++heights[c];
        }
        view.pieces += heights[c];
    }
    if (last_.screen != view.screen || view.pieces < last_.pieces) ForgetBoard();
    view.items.push_back({"board", "The board: columns A to K, rows 1 to 9 from the bottom."});

    const bool typed =
        Shows(video, 38, 6, "IT'S YOUR TURN TO") && Shows(video, 40, 6, "ENTER A SELECTION");
    const bool clicked =
        Shows(video, 40, 6, "IT'S YOUR TURN TO") && Shows(video, 42, 6, "CLICK ON A COLUMN");
    const std::string shownName = typed || clicked ? Name(video, 36, 5, 23) : "";
    // The box may still name the player whose piece has just landed, until the next turn
    // writes the next name: a turn counts when its name is new or no piece has landed since.
    const bool turn =
        !shownName.empty() && (shownName != shownName_ || view.pieces == last_.pieces);
    shownName_ = shownName;
    // The first name entered moves first, so the pieces standing say whose name it is.
    if (turn) names_[view.pieces % 2] = shownName;
    if (!firstLook_ && view.pieces == 1) {
        for (int c = 0; c < kBoardColumns; ++c) {
            if (heights[c] == 1) firstLook_ = Centre(video, c, 1);
        }
    }

    // Each piece told once, by the name of the player whose pieces look like it.
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 1; r <= heights[c]; ++r) {
            const std::string key = "piece " + Letter(c) + std::to_string(r);
            std::string& text = pieceTexts_[key];
            if (text.empty()) {
                const Cell& piece = Centre(video, c, r);
                const std::string owner = firstLook_ ? names_[piece == *firstLook_ ? 0 : 1] : "";
                text = (owner.empty() ? "A piece" : owner) + ": column " + Letter(c) + ", row " +
                       std::to_string(r) + ".";
                if (r == kBoardRows) text += " Column " + Letter(c) + " is full.";
            }
            view.items.push_back({key, text});
        }
    }

    if (Shows(video, 49, 47, "MOUSE ACTIVATED") || Shows(video, 49, 44, "KEYBOARD IS ACTIVATED")) {
        view.items.push_back({"activated", Sentence(Words(video, 49, 44, 64))});
    }

    // The message box.
    const std::string typeIt = ": type it and press Enter.";
    if (Shows(video, 34, 8, "FOUND A MOUSE") && Shows(video, 44, 3, "  Y = YES      N = NO  ")) {
        view.items.push_back({"mouse offer", MouseOffer(video)});
    }
    if (Shows(video, 34, 3, "   1ST PLAYER'S NAME   ")) {
        view.items.push_back({"first name", Words(video, 34, 3, 25) + typeIt});
    }
    if (Shows(video, 41, 3, "   2ND PLAYER'S NAME   ")) {
        view.items.push_back({"second name", "1ST PLAYER: " + Name(video, 37, 14, 25) + ". " +
                                                 Words(video, 41, 3, 25) + typeIt});
    }
    if (turn) {
        view.items.push_back(
            {"turn " + std::to_string(view.pieces),
             shownName + "'s turn: " +
                 (typed ? "type a column letter and press Enter."
                        : "click a column letter above the board, or press the letter.")});
    }
    if (Shows(video, 38, 6, "   W I N N E R   ")) {
        view.items.push_back({"winner", Words(video, 36, 6, 22) + " " + Words(video, 38, 6, 22) +
                                            ": " + Name(video, 40, 5, 23) + "." +
                                            SpaceBarOfBanner(video, 42)});
    }
    if (Shows(video, 38, 6, "    NO WINNER    ") && Shows(video, 40, 6, "   A TIED GAME   ")) {
        view.items.push_back(
            {"tie", Sentence(Words(video, 35, 9, 19)) + " " + Sentence(Words(video, 38, 6, 22)) +
                        " " + Sentence(Words(video, 40, 6, 22)) + SpaceBarOfBanner(video, 43)});
    }
    if (Shows(video, 36, 6, "   [ M ]  MENU   ") && Shows(video, 39, 6, "   [ P ]  PLAY   ") &&
        Shows(video, 42, 6, "   [ Q ]  QUIT   ")) {
        view.items.push_back({"end menu", EndMenu(video)});
    }

    // A column typed and then taken away, in the same turn with no piece landed, was refused;
    // where it named a full column, the board shows why.
    std::string field;
    if (typed && turn) {
        for (char code : Trimmed(Codes(video, 42, 14, 18))) {
            field += code >= 'a' && code <= 'z' ? static_cast<char>(code - 'a' + 'A') : code;
        }
        const std::string& before = field_;
        if (field.empty() && view.pieces == last_.pieces && before.size() == 1 &&
            before[0] >= 'A' && before[0] < 'A' + kBoardColumns &&
            heights[before[0] - 'A'] == kBoardRows) {
            events.push_back("Column " + before + " is full.");
        }
    }
    field_ = field;
}

void Narrator::ForgetBoard() {
    names_[0] = names_[1] = shownName_ = field_ = "";
    firstLook_.reset();
    pieceTexts_.clear();
}

std::string Narrator::Look(const VideoMemory& video) {
    View view;
    std::vector<std::string> events;
    if (video.rows == 50 && Shows(video, 7, 31, kLetterLine)) {
        view.screen = "board";
        DescribeBoard(video, view, events);
    } else {
        DescribeTextScreen(video, view);
    }
    // A new screen, or a board cleared for a new game, is told whole; else what changed.
    const bool fresh = view.screen != last_.screen || view.pieces < last_.pieces;
    std::string said;
    for (const Item& item : view.items) {
        bool told = false;
        for (const Item& before : last_.items) {
            told = told || (before.key == item.key && before.text == item.text);
        }
        if (fresh || !told) Append(said, item.text);
    }
    for (const std::string& event : events) Append(said, event);
    last_ = std::move(view);
    return said;
}
