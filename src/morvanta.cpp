// Placeholder until the program flow is built.
#include "morvanta.h"

GameState& Game() {
    static GameState game;
    return game;
}
void RunGame() {}
void ResetGame() {}
void PlacePiece(const std::string&, int16_t) {}
void DropPiece() {}
void AnnounceWinner() {}
void ErrorBeep() {}
std::string UpperCase(const std::string& text) {
    return text;
}
int16_t CentredColumn(double, int, double) {
    return 1;
}
