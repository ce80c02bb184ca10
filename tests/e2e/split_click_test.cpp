// A click whose motion report and press reach the real game in reads of their own, from a
// pseudo-terminal written to directly (tmux, a process per command, cannot send two reports a
// few microseconds apart): every one is acted on at once, none waits for the mouse to move on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "tests/e2e/support/game_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game on a pseudo-terminal of 80 x 25, its output drained (and kept) by a thread.
class PtyGame {
  public:
    explicit PtyGame(const std::string& directory) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(MORVANTA_BINARY, MORVANTA_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        reader_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                bytes_ += static_cast<size_t>(n);
            }
        });
    }
    ~PtyGame() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
    }
    PtyGame(const PtyGame&) = delete;
    PtyGame& operator=(const PtyGame&) = delete;

    bool Started() const { return pid_ > 0; }
    void Send(const std::string& bytes) const {
        ssize_t ignored = write(master_, bytes.data(), bytes.size());
        (void)ignored;
    }
    // Waits until the game has written something since the last look, then a moment more (the
    // screens blink, so output never stops for long).
    void WaitForOutput(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (bytes_ == seen_ && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        seen_ = bytes_;
    }

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::atomic<size_t> bytes_{0};
    size_t seen_ = 0;
    std::thread reader_;
};

// Whether the file's bytes differ from `before` within `seconds`.
bool Changes(const std::string& path, const std::optional<std::string>& before, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (ReadBytes(path) != before) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

TEST(SplitClick, HundredOnTheOptionsMenuAllActAtOnce) {
    TempDirectory directory;
    PtyGame game(directory.Path());
    ASSERT_TRUE(game.Started());
    // Title, its second stage, the shareware page, the options menu.
    for (const char* key : {" ", "s", " "}) {
        game.WaitForOutput(5);
        game.Send(key);
    }
    game.WaitForOutput(5);
    const std::string sound = directory.Path() + "/SOUND.DAT";
    std::mt19937 random(8);
    int acted = 0;
    for (int k = 0; k < 100; ++k) {
        const std::optional<std::string> before = ReadBytes(sound);
        game.Send("\x1b[<35;29;12M");  // over B: the item that switches the sound
        // The press follows within a few hundred microseconds: while the game is still busy
        // with the motion, or just asleep again.
        const auto gap = std::chrono::microseconds(random() % 400);
        const auto start = Clock::now();
        while (Clock::now() - start < gap) {
        }
        game.Send("\x1b[<0;29;12M");
        if (Changes(sound, before, 2.0)) {
            ++acted;
        } else if (k == 0) {
            FAIL() << "the first click did nothing: not on the options menu?";
        }
        game.Send("\x1b[<0;29;12m");
    }
    EXPECT_EQ(acted, 100) << "clicks acted on within 2 s of their press";
}

}  // namespace
