// The keyboard: the key queue, Caps Lock, the key poll and the line editor. Two empty polls in a
// row sleep until something happens, but a poll that has just pumped mouse input returns at once,
// so that the game looks at the driver before the next sleep (a press may come in a read of its
// own behind its motion report).
#include <algorithm>

#include "console/console.h"
#include "machine.h"

bool Keyboard::Push(const std::string& pcKey) {
    if (keys_.size() >= kCapacity) {
        if (!dropping_) beepOwed_ = true;
        dropping_ = true;
        return false;
    }
    std::string key = pcKey;
    if (capsLock_ && key.size() == 1) {
        char& ch = key[0];
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        } else if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    keys_.push_back(std::move(key));
    return true;
}

bool Keyboard::Pop(std::string& pcKey) {
    if (keys_.empty()) return false;
    pcKey = std::move(keys_.front());
    keys_.pop_front();
    if (keys_.empty()) dropping_ = false;
    return true;
}

bool Keyboard::TakeDropBeep() {
    const bool owed = beepOwed_;
    beepOwed_ = false;
    return owed;
}

void Keyboard::Reset() {
    keys_.clear();
    capsLock_ = false;
    dropping_ = beepOwed_ = false;
}

namespace {

// The BIOS's beep for a key dropped from a full buffer: short and high, apart from the pitches
// of the game's refusal warble.
constexpr double kDropBeepHz = 1760;
constexpr double kDropBeepSeconds = 1.0 / 12;

// Sounds the beep a burst of dropped keys is owed, once the game looks at the keyboard again.
// It is not sounded as the key is dropped: that happens inside a wait, perhaps the one of a
// tone that is about to start, and a tone must never start under another.
void SoundDroppedKeys() {
    if (Pc().keyboard.TakeDropBeep()) PlayTone(kDropBeepHz, kDropBeepSeconds / kSecondsPerTick);
}

}  // namespace

std::string PollKey() {
    Machine& pc = Pc();
    SoundDroppedKeys();
    std::string key;
    if (pc.keyboard.Pop(key)) {
        pc.Touch();
        return key;
    }
    const unsigned mouseEventsBefore = pc.mouseEvents;
    pc.Pump();
    // Two empty polls in a row with nothing written in between: the game is waiting for the
    // player, so sleep until something happens. A single poll (the look for Esc between two
    // turns) never waits, nor one that has just pumped mouse input: the game looks at the
    // driver right after the poll, and a press that came behind a motion report in a read of
    // its own would otherwise sleep there until the mouse moved again.
    if (pc.keyboard.Empty() && pc.lastCallWasEmptyPoll && pc.mouseEvents == mouseEventsBefore) {
        pc.WaitIdle();
    }
    SoundDroppedKeys();
    if (pc.keyboard.Pop(key)) {
        pc.Touch();
        return key;
    }
    pc.lastCallWasEmptyPoll = true;
    return "";
}

namespace {

// The screen cell `offset` cells after (row, column), counted along the rows.
Cell* FieldCell(int row, int column, int offset) {
    Machine& pc = Pc();
    int index = (row - 1) * kColumns + (column - 1) + offset;
    if (index >= pc.video.rows * kColumns) return nullptr;
    return &pc.video.cells[index];
}

void PlaceCursor(int row, int column, int offset) {
    Machine& pc = Pc();
    int index = std::min((row - 1) * kColumns + (column - 1) + offset, pc.video.rows * kColumns);
    pc.cursorRow = index / kColumns + 1;
    pc.cursorColumn = index % kColumns + 1;
}

// Hides the editing cursor however ReadLine is left (a Stop unwinds through it).
struct CursorShown {
    CursorShown() { Pc().cursorVisible = true; }
    ~CursorShown() { Pc().cursorVisible = false; }
};

}  // namespace

// The width comes from the caller because only the caller knows how much room its field has:
// a name field or a five-cell column field must never be written past, whatever is typed.
// The cursor is left after the text typed.
void ReadLine(std::string& line, int16_t width) {
    Machine& pc = Pc();
    pc.Touch();
    line.clear();
    if (!pc.device) return;
    const int row = std::min(pc.cursorRow, pc.video.rows);
    const int column = pc.cursorRow > pc.video.rows ? kColumns : pc.cursorColumn;
    CursorShown shown;
    for (;;) {
        PlaceCursor(row, column, static_cast<int>(line.size()));
        SoundDroppedKeys();
        std::string key;
        if (!pc.keyboard.Pop(key)) {
            pc.WaitIdle();
            continue;
        }
        if (key.size() != 1) continue;  // keys without a character
        const auto code = static_cast<uint8_t>(key[0]);
        if (code == '\r') break;
        if (code == '\b') {
            if (line.empty()) continue;
            line.pop_back();
            if (Cell* cell = FieldCell(row, column, static_cast<int>(line.size()))) {
                *cell = Cell{' ', pc.attr};
            }
        } else if (code >= 32 && static_cast<int>(line.size()) < width) {
            Cell* cell = FieldCell(row, column, static_cast<int>(line.size()));
            if (!cell) continue;  // the field would run off the screen
            *cell = Cell{code, pc.attr};
            line.push_back(static_cast<char>(code));
        }
    }
    PlaceCursor(row, column, static_cast<int>(line.size()));
    pc.Touch();
}

void SetCapsLockOn() {
    Machine& pc = Pc();
    pc.Touch();
    pc.keyboard.SetCapsLock(true);
}
