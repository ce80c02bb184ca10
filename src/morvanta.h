// The routines of the program flow and the drop of a piece, over the game's record (record.h).
// RunGame and ResetRun are called by no module of the game, only by the programs that run it:
// main, the page's web_main, tools/scripted_run, the soak and the tests.
#pragma once

#include <string>

#include "src/record.h"

// Runs the whole program: title, options, games, until QuitProgram or Esc ends it.
void RunGame();

// What a new run starts from, as a new start of the program would: the record as at the start,
// the sound setting read from SOUND.DAT again, and the next failure to save either data file
// noted again (the browser runs the game again in one program, the tests many in one process).
void ResetRun();

// One game: the board screen, the mouse question when a driver answers, the names, the turns
// until the end-of-game menu is answered, then the top ten after a won game.
void PlayGame();

// How the players' pieces are told apart: by colour alone, as the PC shows them, or also by
// shape (the second player's pieces a medium shade in place of the full block). Off at start;
// main sets it for --shapes and where the display shows no colours.
void SetPieceShapes(bool on);
bool PieceShapes();

// The CP437 code of a piece of `player` (1 or 2) as the board shows it.
char PieceCode(int16_t player);

// Records the move in the lowest free cell of the column ("A".."K") and shows it falling.
void PlacePiece(const std::string& column, int16_t player);
void DropPiece();
