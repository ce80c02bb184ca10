// The text screen: video memory, the cursor and the current colours.
//
// Coordinates: (row, column) from 1. Writing never scrolls: a text wraps to column 1 of the
// next row and whatever would go past the bottom-right cell is dropped.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "machine.h"

bool VideoMemory::HasBlinkingCell() const {
    const int count = rows * kColumns;
    for (int i = 0; i < count; ++i) {
        const Cell& cell = cells[i];
        const bool blank = cell.code == 0 || cell.code == ' ' || cell.code == 0xFF;
        if (cell.Blinks() && !blank) return true;
    }
    return false;
}

namespace {

// Writes the text at the cursor; true when its last character filled a row's column 80 (the
// cursor has then already gone to the next row).
bool Put(const std::string& text) {
    Machine& pc = Pc();
    bool endedRow = false;
    for (char ch : text) {
        if (pc.cursorRow > pc.video.rows) break;
        pc.video.At(pc.cursorRow, pc.cursorColumn) = Cell{static_cast<uint8_t>(ch), pc.attr};
        endedRow = pc.cursorColumn == kColumns;
        if (++pc.cursorColumn > kColumns) {
            pc.cursorColumn = 1;
            ++pc.cursorRow;
        }
    }
    return endedRow;
}

// The cursor to column 1 of the next row, staying on the bottom row.
void NewLine(bool alreadyThere) {
    Machine& pc = Pc();
    if (!alreadyThere) ++pc.cursorRow;
    pc.cursorRow = std::min(pc.cursorRow, pc.video.rows);
    pc.cursorColumn = 1;
}

}  // namespace

void SelectTextScreen() {
    Pc().Touch();
}

void SetScreenSize(int16_t /*columns*/, int16_t rows) {
    Machine& pc = Pc();
    pc.Touch();
    const int wanted = std::clamp<int>(rows, 1, kMaxRows);
    if (wanted == pc.video.rows) return;
    pc.video = VideoMemory{};
    pc.video.rows = wanted;
    pc.cursorRow = pc.cursorColumn = 1;
}

void ClearScreen() {
    Machine& pc = Pc();
    pc.Touch();
    std::fill_n(pc.video.cells.begin(), pc.video.rows * kColumns, Cell{' ', pc.attr});
    pc.cursorRow = pc.cursorColumn = 1;
}

void MoveCursor(int16_t row, int16_t column) {
    Machine& pc = Pc();
    pc.Touch();
    pc.cursorRow = std::clamp<int>(row, 1, pc.video.rows);
    pc.cursorColumn = std::clamp<int>(column, 1, kColumns);
}

void HideCursor() {
    Machine& pc = Pc();
    pc.Touch();
    pc.cursorVisible = false;
}

void SetColors(int16_t foreground, int16_t background) {
    Machine& pc = Pc();
    pc.Touch();
    pc.attr = MakeAttribute(foreground, background);
}

void WriteText(const std::string& text) {
    Pc().Touch();
    Put(text);
}

void WriteLine(const std::string& text) {
    Pc().Touch();
    NewLine(Put(text));
}

void WriteNumber(int number, int16_t field, bool lineEnd) {
    std::string text;
    if (field <= 0) {
        text = (number < 0 ? "-" : " ") + std::to_string(std::abs(static_cast<long>(number))) + " ";
    } else {
        text = std::to_string(number);
        if (static_cast<int>(text.size()) < field) text.insert(0, field - text.size(), ' ');
    }
    if (lineEnd) {
        WriteLine(text);
    } else {
        WriteText(text);
    }
}
