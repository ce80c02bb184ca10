// The screen told in words, for a screen reader: at each present, what a sighted player would
// see change, in short sentences. The screen that opened and what it asks for, the name
// prompts, whose turn it is, the column and row where a piece lands (never the frames of its
// fall), a full column named where a refused entry named it, the winner or the tie, the end
// menu, the top ten, the closing screen. It reads video memory alone and knows each screen by
// its own texts, so the game knows nothing of it; it has no platform, and the desktop build's
// tests drive it over the headless device.
//
// Coordinates: (row, column) from 1, as in video memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

class Narrator {
  public:
    // What is new on the screen since the last look, as sentences in UTF-8 (the screen's codes
    // as their code page 437 glyphs: no control characters); "" when nothing worth telling
    // changed. A screen not seen at the last look is told whole.
    std::string Look(const VideoMemory& video);

    // One thing the screen tells, under a key that stays the same while it shows.
    struct Item {
        std::string key, text;
    };
    struct View {
        std::string screen;  // "" for a screen that is not known
        std::vector<Item> items;
        int pieces = 0;  // the pieces standing on the board
    };

  private:
    void DescribeBoard(const VideoMemory& video, View& view, std::vector<std::string>& events);
    // A new board: nothing learnt of its players yet.
    void ForgetBoard();

    View last_;
    // Learnt on the board: the players' names by who moves (0 first), as the turn box shows
    // them; the name it showed at the last look; the look of the first player's pieces; what
    // was told of each piece; the column field of a typed turn.
    std::string names_[2];
    std::string shownName_;
    std::optional<Cell> firstLook_;
    std::map<std::string, std::string> pieceTexts_;
    std::string field_;
};
