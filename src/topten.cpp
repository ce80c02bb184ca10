// The top ten: TOPSCORE.DAT, the entry of a won game's result, and the table screen.
//
// Coordinates: (row, column), both from 1.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "src/draw.h"
#include "src/game.h"
#include "src/moussubs.h"
#include "src/record.h"
#include "src/screen_text.h"

namespace {

const std::string kTopTenFile = "TOPSCORE.DAT";
constexpr int16_t kHighestScore = 99;
// The longest name a slot shows clear of its label and score; a longer one is kept whole in
// the file and cut only on the screen.
constexpr std::size_t kLongestShownName = 15;
bool noteMade = false;  // TOPSCORE.DAT could not be saved and the exit message names it

// Where each slot's box, label and score go on the table screen.
struct SlotPlace {
    const char* label;
    int16_t top;
    int16_t left;
    int16_t labelColumn;
    int16_t scoreColumn;
    bool rightHalf;
};
constexpr std::array<SlotPlace, 10> kSlotPlaces = {{
    {"1ST", 6, 10, 14, 33, false},
    {"2ND", 6, 45, 49, 68, true},
    {"3RD", 10, 10, 14, 33, false},
    {"4TH", 10, 45, 49, 68, true},
    {"5TH", 14, 10, 14, 33, false},
    {"6TH", 14, 45, 49, 68, true},
    {"7TH", 18, 10, 14, 33, false},
    {"8TH", 18, 45, 49, 68, true},
    {"9TH", 22, 10, 14, 33, false},
    {"10TH", 22, 45, 48, 68, true},
}};

const std::string kTitleStars = "*" + std::string(39, ' ') + "*";
const std::string kTitle = "T H E   T O P   T E N   S C O R E S";
const std::string kSlotStars = "*" + std::string(24, ' ') + "*";
const std::array<std::string, 3> kHitAnyKey = {"HIT", "ANY", "KEY"};
const std::string kCheckMark = "\xFB";

// The check-mark button's pointer column and rows, in mouse units.
constexpr int16_t kButtonX = 608;
constexpr int16_t kButtonTopY = 160;
constexpr int16_t kButtonBottomY = 176;

// A name the reader will give back unchanged: a quote would end it early, so it becomes an
// apostrophe. Its length is kept.
std::string StorableName(const std::string& name) {
    std::string stored = name;
    std::replace(stored.begin(), stored.end(), '"', '\'');
    return stored;
}

// The next slot of the file: a score and a name. Only a score a won game can have (1 to 99)
// with its name is an entry; anything else, 0 included, is an empty slot. The two items are
// consumed either way, so that one bad slot does not shift the ones after it.
ScoreEntry ReadSlot() {
    int16_t score = 0;
    std::string name;
    const bool scoreRead = ReadItem(score);
    if (!ReadItem(name) || !scoreRead || score < 1 || score > kHighestScore) return ScoreEntry{};
    return ScoreEntry{score, name};
}

// Puts the result into its slot. The slots from there on move down one, up to the first empty
// one, which takes them in; only when there is none does the old slot 10 drop out. (In a table
// kept in order the empty slots are all at the end, so this is the plain move down.)
void EnterResult(TopTenTable& table, int slot, const ScoreEntry& result) {
    auto at = table.begin() + (slot - 1);
    auto hole = std::find_if(at, table.end(), [](const ScoreEntry& e) { return e.score == 0; });
    if (hole == table.end()) hole = table.end() - 1;
    std::move_backward(at, hole, hole + 1);
    *at = result;
}

void DrawTitle() {
    DrawBox(2, 20, 43, 4, 14, 6, 0, 0, 1, 0, 0);
    WriteScreenText({3, 21, 14, 6, kTitleStars});
    WriteScreenText({3, 24, 0, 6, kTitle});
}

int16_t NameColumn(const std::string& name, bool rightHalf) {
    const int length = static_cast<int>(name.size());
    const bool oddUpTo15 = length % 2 == 1 && length <= 15;
    const double offset = (rightHalf ? 46.0 : 11.0) + (oddUpTo15 ? 0.5 : 0.0);
    return CentredColumn(26, length, offset);
}

void DrawSlot(const SlotPlace& place, const ScoreEntry& slot) {
    const int16_t row = static_cast<int16_t>(place.top + 1);
    const std::string name = slot.name.substr(0, kLongestShownName);
    DrawBox(place.top, place.left, 28, 4, 14, 6, 0, 0, 1, 0, 0);
    WriteScreenText({row, static_cast<int16_t>(place.left + 1), 14, 6, kSlotStars});
    WriteScreenText({row, place.labelColumn, 0, 6, place.label});
    WriteScreenText({row, NameColumn(name, place.rightHalf), 0, 6, name});
    if (slot.score != 0) {
        MoveCursor(row, place.scoreColumn);
        SetColors(0, 6);
        WriteNumber(slot.score, 2, true);
    }
}

void DrawWayOut() {
    int16_t status = 0;
    MouseReset(status);
    if (status != 0) {
        DrawBox(22, 76, 3, 4, 4, 0, 0, 0, 1, 0, 0);
        WriteScreenText({23, 77, 15, 0, kCheckMark});
        return;
    }
    DrawBox(1, 75, 5, 6, 4, 0, 0, 0, 1, 0, 0);
    for (int16_t k = 0; k < 3; ++k)
        WriteScreenText({static_cast<int16_t>(2 + k), 76, 7, 0, kHitAnyKey[k]});
}

void PrepareTopTenMouse() {
    int16_t status = 0;
    MouseReset(status);
    if (status == 0) return;
    MouseSetPosition(kButtonX, kButtonTopY);
    MouseSetLimits(kButtonX, kButtonTopY, kButtonX, kButtonBottomY);
    MouseShow();
}

void WaitForKeyOrButton() {
    PrepareTopTenMouse();
    for (;;) {
        const std::string key = PollKey();
        int16_t count = 0, x = 0, y = 0;
        MouseGetPress(count, x, y);
        if (!key.empty()) break;
        if (x == 0 && y == 0) continue;
        if (x == kButtonX && y >= kButtonTopY && y <= kButtonBottomY) break;
        MouseHide();
        PrepareTopTenMouse();
    }
    MouseHide();
}

}  // namespace

// Reads the ten slots of TOPSCORE.DAT as they stand (their order is not checked); a slot that
// cannot be read, and every slot of a missing, short or unreadable file, is empty.
TopTenTable ReadTopTen() {
    TopTenTable table{};
    if (!OpenDataFile(kTopTenFile, FileMode::Read)) return table;
    for (ScoreEntry& slot : table) slot = ReadSlot();
    CloseDataFile();
    return table;
}

namespace {

// The one record of the table: 20 items, scores and quoted names.
void WriteTable(const TopTenTable& table) {
    std::vector<DataItem> items;
    for (const ScoreEntry& slot : table) {
        items.push_back(DataItem::Number(slot.score));
        items.push_back(DataItem::Text(slot.score == 0 ? "" : StorableName(slot.name)));
    }
    WriteRecord(items);
}

// Notes for the exit message, once a run, that TOPSCORE.DAT could not be saved and why.
void NoteSaveFailure() {
    if (noteMade) return;
    NoteForExit("morvanta: could not save " + kTopTenFile + ": " + DataFileError());
    noteMade = true;
}

// Enters the result into the table as TOPSCORE.DAT holds it and saves it, all under the lock
// every save of the file takes, so that a result another run saves at the same moment is in
// the table read here, or finds this one in the table it reads. Only a real result is entered:
// 0 would mark an empty slot. The table saved, or nothing when it could not be saved.
std::optional<TopTenTable> EnterAndSave(int16_t score, const std::string& name) {
    if (!OpenDataFile(kTopTenFile, FileMode::Update)) return std::nullopt;
    TopTenTable table{};
    for (ScoreEntry& slot : table) slot = ReadSlot();
    const int slot = score >= 1 && score <= kHighestScore ? TopTenSlot(table, score) : 0;
    if (slot != 0) EnterResult(table, slot, ScoreEntry{score, StorableName(name)});
    WriteTable(table);
    if (!CloseDataFile()) return std::nullopt;
    return table;
}

}  // namespace

// Replaces TOPSCORE.DAT with the table; when it cannot be saved (also when the file exists
// but cannot be read: it is then left alone), notes the file and why for the exit message
// (once a run) and returns false. The save waits for one of another run that is under way.
bool WriteTopTen(const TopTenTable& table) {
    bool saved = OpenDataFile(kTopTenFile, FileMode::Write);
    if (saved) {
        WriteTable(table);
        saved = CloseDataFile();
    }
    if (!saved) NoteSaveFailure();
    return saved;
}

void ForgetTopTenNote() {
    noteMade = false;
}

// The slot a result goes to: the first empty slot, the place of the first equal score, or the
// first slot with a higher score, whichever comes first; 0 when the result is not entered.
int TopTenSlot(const TopTenTable& table, int16_t score) {
    for (int k = 1; k <= static_cast<int>(table.size()); ++k) {
        if (table[k - 1].score == 0) return k;
        if (k >= 2 && score == table[k - 2].score) return k - 1;
        if (score < table[k - 1].score) return k;
    }
    return 0;
}

// Enters the winner's result, saves the table and shows it until a key or a click on the
// check-mark button: the table as this save wrote it, or when it could not be saved, the table
// as it is stored.
void ShowTopTen(int16_t score) {
    const GameState& game = Game();
    const std::optional<TopTenTable> saved =
        EnterAndSave(score, game.playerName[game.currentPlayer == 1 ? 1 : 2]);
    if (!saved) NoteSaveFailure();

    SelectTextScreen();
    SetScreenSize(80, 25);
    SetColors(7, 0);
    ClearScreen();
    const TopTenTable stored = saved ? *saved : ReadTopTen();
    DrawTitle();
    for (std::size_t k = 0; k < stored.size(); ++k) DrawSlot(kSlotPlaces[k], stored[k]);
    DrawWayOut();
    WaitForKeyOrButton();
}
