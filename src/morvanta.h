// The routines of the program flow and the drop of a piece, over the game's record (record.h).
#pragma once

#include <string>

#include "record.h"

// Runs the whole program: title, options, games, until QuitProgram or Esc ends it.
void RunGame();

// One game: the board screen, the mouse question when a driver answers, the names, the turns
// until the end-of-game menu is answered, then the top ten after a won game.
void PlayGame();

// Records the move in the lowest free cell of the column ("A".."K") and shows it falling.
void PlacePiece(const std::string& column, int16_t player);
void DropPiece();
