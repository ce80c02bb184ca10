// The game's shared record and the small helpers every module of the game uses: the refusal
// sound, upper-casing, centring. They sit below the modules that use them (nothing here calls
// up into the program flow).
//
// Board layout: 11 columns A..K (0..10) by 9 rows 1..9 (1 at the bottom); the cell of column c,
// row r is cells[c * 9 + r - 1]. On the board screen its centre is at screen row 47 - 4r,
// screen column 34 + 4c.
//
//   row 9  A9 B9 C9 D9 E9 F9 G9 H9 I9 J9 K9     cells  8 17 26 ... 98
//   ...                                                ...
//   row 1  A1 B1 C1 D1 E1 F1 G1 H1 I1 J1 K1     cells  0  9 18 ... 90
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kBoardColumns = 11;
inline constexpr int kBoardRows = 9;
inline constexpr int kBoardCells = kBoardColumns * kBoardRows;

// The one record of game data; every integer 0 and every string "" at program start.
struct GameState {
    std::string useMouse;                   // "Y": mouse; "N" or "": keyboard
    int16_t currentPlayer = 0;              // 1 or 2; 0 until the names are entered
    std::array<std::string, 3> playerName;  // [1] and [2]; [0] unused
    std::string firstTurn;                  // "YES" during a game's first turn
    std::string endChoice;                  // "", or "M", "P", "Q" once the game is over
    std::string winMark;                    // "NO" once the winner banner has finished
    std::array<int16_t, kBoardColumns> columnHeight{};
    int16_t soundOff = 0;          // 0 on, -1 off
    int16_t soundToggleCount = 0;  // 0..9
    std::array<int16_t, kBoardCells> cells{};
    std::string lastCell;      // "A1".."K9", "" before the first move
    int16_t mousePresent = 0;  // -1 when a mouse driver answered the last reset
    std::string columnChoice;  // "A".."K"
    int16_t moveCount = 0;     // 0..99
};

// The game's record (one for the whole run).
GameState& Game();

// Clears the record for the next game (soundOff and mousePresent keep their values).
void ResetGame();

// The refusal warble: seven one-tick tones, 1260 and 1530 Hz alternating.
void ErrorBeep();

// Upper-cases the letters a..z, leaves every other byte as it is.
std::string UpperCase(const std::string& text);

// The start column of a text of `length` cells centred by (span - length) / 2 + offset, rounded
// to the nearest integer, a half going to the even neighbour; never below column 1.
int16_t CentredColumn(double span, int length, double offset);
