// The page's worker: the computer's engine alone, answering the page's questions
// (worker_post.js, appended to the built engine_worker.js, passes them in). It is built without
// the suspending of the page's program, so the search runs at full speed and the page's thread
// never waits for it.
#include <emscripten.h>

#include "engine/engine.h"

namespace {

// Made as the worker's module starts (before the page's first question is answered, so its
// table's filling is the worker's start, counted in the first move's time).
Engine theEngine(20);

Engine& TheEngine() {
    return theEngine;
}

}  // namespace

// The level's column for the position (its bytes as the page's program laid them out); the
// random source's state is advanced in place. spentSeconds: the move's time before the engine's
// (the worker's start, the message's way), taken from the level's thinking time.
extern "C" EMSCRIPTEN_KEEPALIVE int WorkerChooseColumn(const Position* position, int level,
                                                       Random* random, double spentSeconds) {
    return ChooseColumn(TheEngine(), *position, level, *random, nullptr, 1.0, true, spentSeconds)
        .column;
}

extern "C" EMSCRIPTEN_KEEPALIVE void WorkerForget() {
    TheEngine().Clear();
}

// The benchmark's questions (bench/bench_web.mjs), on the position of the columns played from
// the empty board: with depth > 0 a search to that depth on a fresh engine with the native
// benchmark's table (bench_engine --depth); with depth 0 a solve without limits on a fresh
// engine (bench_engine --only solve --position). Its nodes, and its seconds in `seconds`; -1
// for a bad position.
extern "C" EMSCRIPTEN_KEEPALIVE double WorkerSearchDepth(const char* moves, int depth,
                                                         double* seconds) {
    Position position;
    if (!position.PlayMoves(moves)) return -1;
    if (depth == 0) {
        Engine engine(20);
        const SolveResult result = engine.Solve(position, SearchLimits{});
        *seconds = result.seconds;
        return static_cast<double>(result.nodes);
    }
    Engine engine(22);
    SearchLimits limits;
    limits.maxDepth = depth;
    const SearchResult result = engine.Search(position, limits);
    *seconds = result.seconds;
    return static_cast<double>(result.nodes);
}

int main() {
    return 0;
}
