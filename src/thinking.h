// The engine's search beside the game: started on a position, asked between the console's short
// waits whether its column is there. On the desktop it runs in a thread of its own; in the
// browser in a worker of its own. Either way the game's thread only asks and never waits long.
#pragma once

#include <memory>

#include "engine/engine.h"

class Thinking {
  public:
    // Starts choosing the level's column for the side to move; `random` is the computer's
    // random source, advanced by the choice once the column is taken.
    Thinking(const Position& position, int level, Random& random);
    // Stops the search however the turn is left (a signal unwinds through the console's waits).
    ~Thinking();
    Thinking(const Thinking&) = delete;
    Thinking& operator=(const Thinking&) = delete;

    // True once the column is there (may wait a few milliseconds of real time for it).
    bool Ready();
    // The column, once Ready.
    int Column();

  private:
    struct Search;
    std::unique_ptr<Search> search_;
};

// A new game: the engine forgets the last one.
void ForgetEngineGame();
