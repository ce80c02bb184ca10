// The four-in-a-row check: only the lines of four through the cell just filled; and the winner
// banner it calls.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "src/record.h"

// A line of four: the cells' indexes into GameState::cells (column * 9 + row - 1).
using Line = std::array<int, 4>;

// The lines of four through each of the 99 cells (vertical lines only downward from the cell),
// generated from the rule once: 738 in all.
const std::vector<Line>& LinesThrough(int cellIndex);

// A piece of `owner` in the cell would complete one of its lines: every other cell of the line
// is the owner's (the cell itself not read). The cell is to be the top of its column then (the
// vertical lines run downward only).
bool CompletesLine(const std::array<int16_t, kBoardCells>& cells, int cellIndex, int16_t owner);

// Calls AnnounceWinner once when the piece in lastCell completes a line.
void CheckForWin();

// The starred banner, the fanfare, a key, then the end-of-game menu.
void AnnounceWinner();
