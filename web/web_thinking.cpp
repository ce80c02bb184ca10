// The engine's search in the page's worker (engine_worker.cpp): the position, the level and the
// random source's state go there as bytes, the column and the advanced state come back. A turn
// left before the answer ends the worker (a search cannot be told to stop from outside); the
// next turn starts a fresh one.
#include <emscripten.h>

#include <cstring>

#include "thinking.h"

// clang-format off
EM_JS(void, WebThinkStart, (const void* position, int size, int level, const void* random), {
    Module.webThinkStart(HEAPU8.slice(position, position + size), level,
                         HEAPU8.slice(random, random + 8));
});
// The column when the answer is there (the random state copied back), else -1.
EM_JS(int, WebThinkAnswer, (void* random), {
    return Module.webThinkAnswer(random);
});
EM_JS(void, WebThinkStop, (), {
    Module.webThinkStop();
});
EM_JS(void, WebThinkForget, (), {
    Module.webThinkForget();
});
// clang-format on

static_assert(sizeof(Random) == 8, "the random source travels as its 8 bytes of state");

struct Thinking::Search {
    Random* random = nullptr;
    int column = -1;
};

Thinking::Thinking(const Position& position, int level, Random& random)
    : search_(std::make_unique<Search>()) {
    search_->random = &random;
    WebThinkStart(&position, sizeof position, level, &random);
}

Thinking::~Thinking() {
    if (search_->column < 0) WebThinkStop();
}

bool Thinking::Ready() {
    if (search_->column < 0) search_->column = WebThinkAnswer(search_->random);
    return search_->column >= 0;
}

int Thinking::Column() {
    return search_->column;
}

void ForgetEngineGame() {
    WebThinkForget();
}
