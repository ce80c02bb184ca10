// The computer as a player: the command-line setting, its name, and its turn on the screen.
// The choice of a column is the engine's (engine.h); this side only shows it the way a person's
// move is shown.
#pragma once

#include <cstdint>
#include <string>

// Who the computer plays and how: set once from the command line, kept from game to game.
struct ComputerSetting {
    int16_t player = 0;  // 1 or 2; 0 when two people play
    int16_t level = 3;   // 1..5
    uint64_t seed = 0;
    bool seeded = false;  // false: a random seed at the first move
};
ComputerSetting& Computer();
// A new setting, and the computer's random choices start again from its seed.
void UseComputerSetting(const ComputerSetting& setting);

inline constexpr const char* kComputerName = "COMPUTER";

// Reads one argument of the computer's options at argv[index]: how many arguments it took
// (1 or 2), 0 when it is none of them, -1 when its value is bad or missing (`problem` then
// says what the option takes, the value quoted printably).
int ReadComputerOption(int argc, char** argv, int index, ComputerSetting& setting,
                       std::string& problem);

// The player (1 or 2) is the computer.
bool ComputerPlays(int16_t player);

// The computer's turn: it thinks for at least half a second and at most its level's budget
// while the screen stays live, then its column is entered as a person's would be.
void PlayComputerTurn(std::string& columnChoice);

// A new game: the engine forgets the last one.
void ForgetComputerGame();
