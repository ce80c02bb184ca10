// Placeholder until the turns and the end of the game are built.
#include "game.h"

void ReadColumnFromKeyboard(std::string&) {}
void ReadColumnWithMouse(std::string&) {}
void ShowTurn() {}
void DeclareTie() {}
void AskEndOfGame() {}
