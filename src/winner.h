// The four-in-a-row check: only the lines of four through the cell just filled; and the winner
// banner it calls.
#pragma once

#include <array>
#include <vector>

// A line of four: the cells' indexes into GameState::cells (column * 9 + row - 1).
using Line = std::array<int, 4>;

// The lines of four through each of the 99 cells (vertical lines only downward from the cell),
// generated from the rule once: 738 in all.
const std::vector<Line>& LinesThrough(int cellIndex);

// Calls AnnounceWinner once when the piece in lastCell completes a line.
void CheckForWin();

// The starred banner, the fanfare, a key, then the end-of-game menu.
void AnnounceWinner();
