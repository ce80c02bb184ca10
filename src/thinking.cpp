// The engine's search in a thread of its own, stopped and joined however the turn is left.
#include "src/thinking.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr int kWaitSliceMilliseconds = 10;

// One engine, built on first use, serves every search until the program ends.
Engine& TheEngine() {
    static Engine engine(20);
    return engine;
}

}  // namespace

struct Thinking::Search {
    std::atomic<bool> stop{false};
    std::future<int> result;
    std::thread worker;
};

Thinking::Thinking(const Position& position, int level, Random& random)
    : search_(std::make_unique<Search>()) {
    Search* search = search_.get();
    // The thread's start (and the engine's, the first time) is the move's time too.
    const auto asked = std::chrono::steady_clock::now();
    std::packaged_task<int()> task([search, position, level, &random, asked] {
        Engine& engine = TheEngine();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - asked;
        return ChooseColumn(engine, position, level, random, &search->stop, 1.0, true,
                            spent.count())
            .column;
    });
    search->result = task.get_future();
    search->worker = std::thread(std::move(task));
}

Thinking::~Thinking() {
    // Set before the join, which would otherwise last until the search ended by itself.
    search_->stop = true;
    if (search_->worker.joinable()) search_->worker.join();
}

bool Thinking::Ready() {
    return search_->result.wait_for(std::chrono::milliseconds(kWaitSliceMilliseconds)) ==
           std::future_status::ready;
}

int Thinking::Column() {
    // Leaves the worker unjoinable, so the destructor skips its own join; a second call would
    // throw here.
    search_->worker.join();
    return search_->result.get();
}

void ForgetEngineGame() {
    TheEngine().Clear();
}
