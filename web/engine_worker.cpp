// The page's worker: the computer's engine alone, answering the page's questions
// (worker_post.js, appended to the built engine_worker.js, passes them in). It is built without
// the suspending of the page's program, so the search runs at full speed and the page's thread
// never waits for it.
#include <emscripten.h>

#include "engine/engine.h"

namespace {

Engine& TheEngine() {
    static Engine engine(20);
    return engine;
}

}  // namespace

// The level's column for the position (its bytes as the page's program laid them out); the
// random source's state is advanced in place.
extern "C" EMSCRIPTEN_KEEPALIVE int WorkerChooseColumn(const Position* position, int level,
                                                       Random* random) {
    return ChooseColumn(TheEngine(), *position, level, *random).column;
}

extern "C" EMSCRIPTEN_KEEPALIVE void WorkerForget() {
    TheEngine().Clear();
}

int main() {
    return 0;
}
