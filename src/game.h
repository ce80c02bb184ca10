// Turns and game end: column entry by key and by mouse, the turn box, the tie, the
// end-of-game menu, and the top ten in TOPSCORE.DAT.
#pragma once

#include <array>
#include <cstdint>
#include <string>

void ReadColumnFromKeyboard(std::string& columnChoice);
void ReadColumnWithMouse(std::string& columnChoice);
void ShowTurn();
// The computer's turn as a person's: the first turn's prompt, the empty column field; then
// its column (0..10) in the field (keyboard mode) and counted in the column's height.
void ShowComputerPrompt();
void EnterComputerColumn(std::string& columnChoice, int column);
void DeclareTie();
void AskEndOfGame();

// One slot of the top ten: score 0 marks an empty slot.
struct ScoreEntry {
    int16_t score = 0;
    std::string name;
};
using TopTenTable = std::array<ScoreEntry, 10>;

// Reads TOPSCORE.DAT's ten slots as they stand; a slot that cannot be read, and every slot of
// a missing, short or unreadable file, is empty.
TopTenTable ReadTopTen();
// The table as written to TOPSCORE.DAT: 20 items, scores and quoted names.
bool WriteTopTen(const TopTenTable& table);
// The slot (1..10) the result goes to, 0 when it is not entered.
int TopTenSlot(const TopTenTable& table, int16_t score);

// Enters the won game's result, saves the file and shows the table until a key or a click.
void ShowTopTen(int16_t score);
// A new run: the next failure to save TOPSCORE.DAT is noted again (tests run many in one process).
void ForgetTopTenNote();
