// The engine's search in the page's worker (engine_worker.cpp): the position, the level and the
// random source's state go there as bytes, the column and the advanced state come back. A turn
// left before the answer ends the worker (a search cannot be told to stop from outside); the
// next turn starts a fresh one.
//
// A worker that fails (its script does not load, it throws, it is ended from outside) or gives
// no answer within the level's budget and a margin is ended, and a fresh one is asked again,
// once. When that one fails too the computer's move is a simple one (simple_moves.h: a win, a
// block, no gift of the cell above, the centre), chosen here on the page's own thread with no
// engine (the page's program links none), the line under the picture says so, and from then on
// every move of the computer is chosen that way: the game goes on.
#include <emscripten.h>

#include <cstring>

#include "src/record.h"
#include "src/simple_moves.h"
#include "src/thinking.h"

// clang-format off
EM_JS(void, WebThinkStart, (const void* position, int size, int level, const void* random), {
    Module.webThinkStart(HEAPU8.slice(position, position + size), level,
                         HEAPU8.slice(random, random + 8));
});
// The column when the answer is there (the random state copied back), -2 when the worker has
// failed, else -1.
EM_JS(int, WebThinkAnswer, (void* random), {
    return Module.webThinkAnswer(random);
});
EM_JS(void, WebThinkStop, (), {
    Module.webThinkStop();
});
EM_JS(void, WebThinkForget, (), {
    Module.webThinkForget();
});
EM_JS(void, WebThinkSay, (const char* text), {
    Module.webSay(UTF8ToString(text));
});
// clang-format on

static_assert(sizeof(Random) == 8, "the random source travels as its 8 bytes of state");

namespace {

constexpr int kWorkerFailed = -2;
// Beyond the level's budget: a fresh worker's start, a busy machine.
constexpr double kMarginMilliseconds = 5000;
const char* const kWorkerLost =
    "The computer's engine stopped and did not start again: the computer now plays simple moves.";

bool workerLost = false;  // two workers in a row failed: the page chooses the moves itself

}  // namespace

struct Thinking::Search {
    Position position;
    int level = kLowestLevel;
    Random* random = nullptr;
    int column = -1;
    int asked = 0;  // workers asked
    double deadline = 0;

    void Ask() {
        ++asked;
        deadline = emscripten_get_now() + Level(level).budgetMilliseconds + kMarginMilliseconds;
        WebThinkStart(&position, sizeof position, level, random);
    }
    void ChooseHere() {
        workerLost = true;
        WebThinkSay(kWorkerLost);
        // The position is the game's board as it stands (player 1 moved first).
        column = SimpleColumn(Game().cells, static_cast<int16_t>(position.Side() + 1), *random);
    }
};

Thinking::Thinking(const Position& position, int level, Random& random)
    : search_(std::make_unique<Search>()) {
    search_->position = position;
    search_->level = level;
    search_->random = &random;
    if (workerLost) {
        search_->ChooseHere();
    } else {
        search_->Ask();
    }
}

Thinking::~Thinking() {
    if (search_->column < 0) WebThinkStop();
}

bool Thinking::Ready() {
    Search& s = *search_;
    if (s.column >= 0) return true;
    const int answer = WebThinkAnswer(s.random);
    if (answer >= 0) {
        s.column = answer;
        return true;
    }
    if (answer != kWorkerFailed && emscripten_get_now() < s.deadline) return false;
    // The question goes again with the random state it went with: a lost answer advanced
    // nothing.
    WebThinkStop();
    if (s.asked < 2) {
        s.Ask();
        return false;
    }
    s.ChooseHere();
    return true;
}

int Thinking::Column() {
    return search_->column;
}

void ForgetEngineGame() {
    WebThinkForget();
}
