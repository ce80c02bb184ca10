// The self-pipe of signals the terminal and the window share: caught signals come out as their
// numbers in the order they came, the actions they had come back, and a reader that waits is
// ended by a posted 0.
#include "console/signal_pipe.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>
#include <vector>

namespace {

constexpr int kSignals[] = {SIGUSR1, SIGUSR2};

TEST(SignalPipe, CaughtSignalsArriveAsTheirNumbersInOrder) {
    SignalPipe pipe;
    ASSERT_TRUE(OpenSignalPipe(pipe, true));
    struct sigaction old[std::size(kSignals)];
    CatchSignals(pipe, kSignals, old);
    raise(SIGUSR2);
    raise(SIGUSR1);
    raise(SIGUSR2);
    std::vector<int> got;
    for (int s; (s = ReadSignalPipe(pipe)) != 0;) got.push_back(s);
    ReleaseSignals(kSignals, old);
    CloseSignalPipe(pipe);
    EXPECT_EQ(got, (std::vector<int>{SIGUSR2, SIGUSR1, SIGUSR2}));
    EXPECT_EQ(ReadSignalPipe(pipe), 0);  // closed
}

TEST(SignalPipe, ReleaseGivesTheActionsBackAndWritesNothingMore) {
    struct sigaction ignore {
    }, before[std::size(kSignals)];
    ignore.sa_handler = SIG_IGN;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &ignore, &before[i]);
    SignalPipe pipe;
    ASSERT_TRUE(OpenSignalPipe(pipe, true));
    struct sigaction old[std::size(kSignals)];
    CatchSignals(pipe, kSignals, old);
    ReleaseSignals(kSignals, old);
    for (int s : kSignals) {
        struct sigaction now {};
        sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << s;
        raise(s);  // ignored again: nothing reaches the pipe
    }
    EXPECT_EQ(ReadSignalPipe(pipe), 0);
    CloseSignalPipe(pipe);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &before[i], nullptr);
}

// The window's watcher: a blocking read hands on each signal and stops at a posted 0.
TEST(SignalPipe, WaitingReaderTakesEachSignalAndStopsAtAPostedZero) {
    SignalPipe pipe;
    ASSERT_TRUE(OpenSignalPipe(pipe, false));
    std::vector<int> got;
    std::thread reader([&pipe, &got] {
        for (int s; (s = ReadSignalPipe(pipe)) != 0;) got.push_back(s);
    });
    struct sigaction old[std::size(kSignals)];
    CatchSignals(pipe, kSignals, old);
    raise(SIGUSR1);
    ReleaseSignals(kSignals, old);
    PostToSignalPipe(pipe, 0);
    reader.join();
    CloseSignalPipe(pipe);
    EXPECT_EQ(got, (std::vector<int>{SIGUSR1}));
}

}  // namespace
