// The game's record and the small helpers shared by every module of the game.
#include "src/record.h"

#include <cmath>

#include "console/console.h"

// The game's record (one for the whole run).
GameState& Game() {
    static GameState game;
    return game;
}

// Clears the record for the next game; soundOff and mousePresent keep their values.
void ResetGame() {
    GameState& game = Game();
    const int16_t soundOff = game.soundOff;
    const int16_t mousePresent = game.mousePresent;
    game = GameState{};
    game.soundOff = soundOff;
    game.mousePresent = mousePresent;
}

// The refusal warble: seven one-tick tones, 1260 and 1530 Hz alternating.
void ErrorBeep() {
    for (int tone = 0; tone < 7; ++tone) PlayTone(tone % 2 == 0 ? 1260 : 1530, 1);
}

// Upper-cases the letters a..z and nothing else.
std::string UpperCase(const std::string& text) {
    std::string upper = text;
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return upper;
}

// The start column of a centred text, a half rounded to the even neighbour; never below 1.
int16_t CentredColumn(double span, int length, double offset) {
    const double exact = (span - length) / 2 + offset;
    double rounded = std::floor(exact);
    const double fraction = exact - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0)) rounded += 1;
    return static_cast<int16_t>(rounded < 1 ? 1 : rounded);
}
