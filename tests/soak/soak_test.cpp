// The soak: the whole program, title to closing screen, run again and again on the headless
// device with random keys and clicks for a bounded time, the board's record and its picture
// checked at every wait. MORVANTA_SOAK_SECONDS sets the time (60 unless set),
// MORVANTA_SOAK_SEED the first run's seed (each run r uses seed + r; a failure names its seed,
// and that seed given again replays that run first).
//
// Coordinates: screen cells (row, column) from 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/pc.h"
#include "headless/headless.h"
#include "src/morvanta.h"
#include "tests/support/pc_fixture.h"

namespace {

// Input per run before the run is ended as Ctrl-C would end it, so runs stay short and varied.
constexpr int kMaxEventsPerRun = 4000;
// The longest the game may stay busy, waiting on the clock alone, before it waits for the player
// again (virtual seconds; the longest such stretch it has, the fanfare, is 6.4).
constexpr double kHangSeconds = 60;
// Real seconds without a single wait: the game loops without asking the PC for anything.
constexpr int kStuckSeconds = 30;

double EnvNumber(const char* name, double otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtod(value, nullptr) : otherwise;
}

// A board fault or a hang found at a wait; ends the run there.
struct SoakFault {
    std::string what;
};

// What the soak has seen over all runs.
struct Tally {
    long runs = 0, events = 0, moves = 0, wins = 0, ties = 0;
    double virtualSeconds = 0;
    std::map<int, long> endings;  // exit status -> runs
};

// The headless device that never runs out of input: whenever the game waits for the player
// and the script is empty, one random key or mouse event is queued. Every wait first checks the
// board.
class SoakDevice : public HeadlessDevice {
  public:
    SoakDevice(uint64_t seed, Tally& tally, std::atomic<long>& waits)
        : random_(seed), tally_(tally), waits_(waits) {}

    void Wait(double deadline, bool idle, InputSink& sink) override {
        ++waits_;
        CheckBoard();
        if (idle) {
            lastIdle_ = Now();
        } else if (Now() - lastIdle_ > kHangSeconds) {
            throw SoakFault{"busy for " + std::to_string(static_cast<int>(kHangSeconds)) +
                            " virtual seconds without once waiting for the player"};
        }
        if (ScriptDone()) {
            if (events_ >= kMaxEventsPerRun) {
                Note("stop");
                StopWith(130);
            } else if (idle) {
                QueueRandomInput();
            } else if (Chance(0.03)) {
                QueueTypedMeanwhile();
            }
        }
        HeadlessDevice::Wait(deadline, idle, sink);
    }

    // The latest events, for a failure's message.
    std::string History() const {
        std::string text;
        for (const std::string& e : history_) text += "  " + e + "\n";
        return text;
    }
    int Events() const { return events_; }

  private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

    void Note(const std::string& what) {
        ++events_;
        ++tally_.events;
        history_.push_back(what);
        if (history_.size() > 24) history_.pop_front();
    }

    void QueueKey(const std::string& pcKey) {
        std::ostringstream name;
        name << "key";
        for (unsigned char c : pcKey) name << ' ' << static_cast<int>(c);
        Note(name.str());
        Key(pcKey);
    }

    void QueueClick(int row, int column, MouseButton button = MouseButton::Left) {
        Note("click " + std::to_string(row) + "," + std::to_string(column) +
             (button == MouseButton::Left ? "" : " (other button)"));
        Click(row, column, button);
    }

    // Where the screens take clicks: the column letters, the mouse answers, the options items,
    // the end-of-game menu, the title's choices, the space-bar prompts, the check mark.
    void ClickSomewhereUseful() {
        struct Area {
            int top, bottom, left, right;
        };
        static const Area kAreas[] = {
            {7, 7, 32, 76},   {44, 44, 3, 25},  {8, 19, 26, 30},  {36, 42, 7, 13},
            {24, 24, 22, 63}, {23, 24, 36, 48}, {21, 23, 77, 77},
        };
        const Area& a = kAreas[Below(static_cast<int>(std::size(kAreas)))];
        QueueClick(a.top + Below(a.bottom - a.top + 1), a.left + Below(a.right - a.left + 1));
    }

    // A key typed while the game is busy (a fall, a fanfare, a warble): it waits in the queue;
    // the first one after a move is the look for Esc.
    void QueueTypedMeanwhile() {
        At(Now() + std::uniform_real_distribution<double>(0, 0.2)(random_));
        QueueKey(Chance(0.1) ? "\x1b" : std::string(1, static_cast<char>('A' + Below(11))));
        WhenIdle();
    }

    // One unit of input: most often what some screen takes, sometimes anything at all.
    void QueueRandomInput() {
        static const std::string kScreenKeys = "SIYNMPABCD ";
        // Presses on the options menu are pulled to its items, most to the exit: half the input
        // there is the menu's own, so that most runs reach a game.
        if (Video().rows == 25 && RowText(5).find("G A M E   O P T I O N S") != std::string::npos &&
            Chance(0.5)) {
            static const char kItems[] = "AAAABBBCCD";
            QueueKey(std::string(1, kItems[Below(10)]));
            return;
        }
        const int pick = Below(1000);
        if (pick < 300) {
            const char letter = static_cast<char>((Chance(0.5) ? 'A' : 'a') + Below(11));
            QueueKey(std::string(1, letter));
            QueueKey("\r");
        } else if (pick < 380) {
            QueueKey("\r");
        } else if (pick < 500) {
            QueueKey(std::string(1, kScreenKeys[Below(static_cast<int>(kScreenKeys.size()))]));
        } else if (pick < 505) {
            QueueKey(Chance(0.5) ? "Q" : "q");
        } else if (pick < 510) {
            QueueKey("\x1b");
        } else if (pick < 540) {
            QueueKey(std::string(1, static_cast<char>(' ' + Below(95))));
        } else if (pick < 570) {
            QueueKey(std::string(1, static_cast<char>(1 + Below(255))));
        } else if (pick < 600) {
            QueueKey(std::string("\0", 1) + static_cast<char>(1 + Below(255)));
        } else if (pick < 620) {
            QueueKey("\b");
        } else if (pick < 820) {
            ClickSomewhereUseful();
        } else if (pick < 900) {
            static const MouseButton kButtons[] = {MouseButton::Left, MouseButton::Left,
                                                   MouseButton::Right, MouseButton::Middle};
            QueueClick(1 + Below(50), 1 + Below(80), kButtons[Below(4)]);
        } else if (pick < 960) {
            const int row = 1 + Below(50), column = 1 + Below(80);
            Note("move " + std::to_string(row) + "," + std::to_string(column));
            MoveMouse(row, column);
        } else {
            const int row = 1 + Below(50), column = 1 + Below(80);
            const bool press = Chance(0.5);
            Note(std::string(press ? "press " : "release ") + std::to_string(row) + "," +
                 std::to_string(column));
            if (press) {
                Press(row, column);
            } else {
                Release(row, column);
            }
        }
    }

    [[noreturn]] void Broken(const std::string& what) const {
        const GameState& game = Game();
        std::ostringstream state;
        state << what << "\n  moveCount " << game.moveCount << ", currentPlayer "
              << game.currentPlayer << ", lastCell \"" << game.lastCell << "\", heights";
        for (int16_t h : game.columnHeight) state << ' ' << h;
        throw SoakFault{state.str()};
    }

    // The record is whole at every wait: heights 0..9 with the cells filled exactly below
    // them, moves counted (the move being shown or announced may not be counted yet), the
    // players taking turns from player 1, and the board screen showing the record.
    void CheckBoard() {
        const GameState& game = Game();
        int sum = 0, ones = 0, twos = 0;
        for (int c = 0; c < kBoardColumns; ++c) {
            const int height = game.columnHeight[c];
            if (height < 0 || height > kBoardRows) Broken("a column height outside 0..9");
            sum += height;
            for (int r = 1; r <= kBoardRows; ++r) {
                const int16_t cell = game.cells[c * kBoardRows + r - 1];
                if (cell < 0 || cell > 2) Broken("a cell holding neither 0, 1 nor 2");
                if ((cell != 0) != (r <= height)) {
                    Broken("cell " + std::string(1, static_cast<char>('A' + c)) +
                           std::to_string(r) + " is not filled exactly below the height");
                }
                ones += cell == 1;
                twos += cell == 2;
            }
        }
        const int uncounted = sum - game.moveCount;
        if (uncounted != 0 && uncounted != 1) Broken("moves and the sum of heights differ");
        if (game.moveCount > kBoardCells) Broken("more than 99 moves");
        if (ones - twos != 0 && ones - twos != 1) Broken("the players did not take turns");
        if (sum != previousSum_ && sum != previousSum_ + 1 && sum != 0) {
            Broken("more than one piece in one move");
        }
        if (sum == previousSum_ + 1) ++tally_.moves;
        if (sum < previousSum_) counted_ = false;  // a new game
        previousSum_ = sum;
        if (sum > 0) {
            const int c = game.lastCell.size() == 2 ? game.lastCell[0] - 'A' : -1;
            const int r = game.lastCell.size() == 2 ? game.lastCell[1] - '0' : -1;
            if (c < 0 || c >= kBoardColumns || r != game.columnHeight[c]) {
                Broken("lastCell is not the top of its column");
            }
            if (uncounted == 1 && game.cells[c * kBoardRows + r - 1] != game.currentPlayer) {
                Broken("the piece being placed is not the current player's");
            }
        }
        if (uncounted == 1 && !game.endChoice.empty()) Broken("a game ended on an uncounted move");
        if (!counted_ && game.winMark == "NO") {
            ++tally_.wins;
            counted_ = true;
        }
        if (!counted_ && game.moveCount == kBoardCells && game.winMark.empty()) {
            ++tally_.ties;
            counted_ = true;
        }
        if (uncounted == 0 && game.currentPlayer != 0 && Video().rows == 50) CheckPicture();
    }

    // Every hole of the board screen shows its cell: a full block in the owner's colour, or
    // black on black when empty.
    void CheckPicture() const {
        const GameState& game = Game();
        static const uint8_t kLook[] = {0x00, 0x0A, 0x0E};  // empty, player 1, player 2
        for (int c = 0; c < kBoardColumns; ++c) {
            for (int r = 1; r <= kBoardRows; ++r) {
                const Cell shown = Video().At(47 - 4 * r, 34 + 4 * c);
                const int16_t owner = game.cells[c * kBoardRows + r - 1];
                if (shown.code != 0xDB || shown.attr != kLook[owner]) {
                    Broken("the screen does not show cell " +
                           std::string(1, static_cast<char>('A' + c)) + std::to_string(r));
                }
            }
        }
    }

    std::mt19937_64 random_;
    Tally& tally_;
    std::atomic<long>& waits_;
    int events_ = 0;
    double lastIdle_ = 0;
    int previousSum_ = 0;
    bool counted_ = false;  // this game's win or tie is in the tally
    std::deque<std::string> history_;
};

// The files a run starts from, made from its seed alone (so that a seed replays its run): each
// missing, as the game writes it (a top ten with some of its slots filled, a sound setting), or
// now and then random bytes, as a damaged disk or a hand edit leaves them.
void WriteStartingFiles(std::mt19937_64& random) {
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    auto damaged = [&] {
        std::string bytes(static_cast<size_t>(below(80)), '\0');
        for (char& b : bytes) b = static_cast<char>(below(256));
        return bytes;
    };
    std::remove("SOUND.DAT");
    std::remove("TOPSCORE.DAT");
    if (const int kind = below(16); kind == 0) {
        std::ofstream("SOUND.DAT", std::ios::binary) << damaged();
    } else if (kind < 11) {
        const int count = below(10);
        std::ofstream("SOUND.DAT", std::ios::binary)
            << (count % 2 == 0 ? "0," : "-1,") << count << "\r\n";
    }
    if (const int kind = below(16); kind == 0) {
        std::ofstream("TOPSCORE.DAT", std::ios::binary) << damaged();
    } else if (kind < 12) {
        std::string table;
        const int filled = below(11);
        int score = 7;
        for (int slot = 0; slot < 10; ++slot) {
            if (slot > 0) table += ",";
            if (slot >= filled) {
                table += "0,\"\"";
                continue;
            }
            score += below(10);
            std::string name(static_cast<size_t>(1 + below(12)), ' ');
            for (char& c : name) c = static_cast<char>('A' + below(26));
            table += std::to_string(std::min(score, 99)) + ",\"" + name + "\"";
        }
        std::ofstream("TOPSCORE.DAT", std::ios::binary) << table << "\r\n";
    }
}

// The run going on, for a crash's last words (written from a signal handler, so kept ready).
char crashNote[96] = "soak: crashed before the first run\n";

void NoteRun(uint64_t seed) {
    std::snprintf(crashNote, sizeof crashNote,
                  "soak: crashed in the run of seed %llu (MORVANTA_SOAK_SEED=%llu replays it)\n",
                  static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
}

void SayWhichRun() {
    ssize_t ignored = write(STDERR_FILENO, crashNote, std::strlen(crashNote));
    (void)ignored;
}

// Catches a fatal signal long enough to name the run.
void OnFatalSignal(int caught) {
    SayWhichRun();
    std::signal(caught, SIG_DFL);
    std::raise(caught);
}

// AddressSanitizer reports a fault itself and then calls back; UBSan, whose runtime does not,
// aborts when told to (UBSAN_OPTIONS=abort_on_error=1, as scripts/soak.sh runs it). Without
// sanitizers every fatal signal is caught.
void NameTheRunOnACrash() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(SayWhichRun);
    const int signals[] = {SIGABRT};
#else
    const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
#endif
    for (int signal : signals) {
        struct sigaction action {};
        action.sa_handler = OnFatalSignal;
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

class Soak : public PcTest {};

TEST_F(Soak, RandomKeysAndClicksKeepTheBoardWhole) {
    const double seconds = EnvNumber("MORVANTA_SOAK_SECONDS", 60);
    const auto firstSeed = static_cast<uint64_t>(
        EnvNumber("MORVANTA_SOAK_SEED",
                  static_cast<double>(std::chrono::system_clock::now().time_since_epoch().count() %
                                      1000000000)));
    std::printf("soak: %.0f seconds from seed %llu\n", seconds,
                static_cast<unsigned long long>(firstSeed));
    std::fflush(stdout);

    // A watchdog for a loop that never waits: the headless clock cannot stop that one.
    std::atomic<long> waitsSeen{0};
    std::atomic<uint64_t> runSeed{firstSeed};
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        long last = -1;
        int stale = 0;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long now = waitsSeen;
            stale = now == last ? stale + 1 : 0;
            last = now;
            if (stale >= kStuckSeconds) {
                std::fprintf(stderr, "soak: no wait for %d seconds, run of seed %llu loops\n",
                             kStuckSeconds, static_cast<unsigned long long>(runSeed.load()));
                std::abort();
            }
        }
    });

    NameTheRunOnACrash();
    Tally tally;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (uint64_t seed = firstSeed; elapsed() < seconds; ++seed) {
        runSeed = seed;
        NoteRun(seed);
        std::mt19937_64 setup(seed ^ 0x5eed);
        WriteStartingFiles(setup);
        SoakDevice run(seed, tally, waitsSeen);
        run.SetMouseAvailable(setup() % 4 != 0);
        run.SetTimeLimit(kMaxEventsPerRun * kHangSeconds);
        ResetRun();
        AttachDevice(&run);
        ++tally.runs;
        std::string fault;
        try {
            RunGame();
            fault = "RunGame returned";
        } catch (const ProgramEnd& end) {
            ++tally.endings[end.status];
        } catch (const SoakFault& f) {
            fault = f.what;
        } catch (const ScriptEnded&) {
            fault = "the virtual time limit was reached: a hang";
        } catch (const std::exception& e) {
            fault = std::string("an exception: ") + e.what();
        }
        tally.virtualSeconds += run.Now();
        AttachDevice(nullptr);
        if (!fault.empty()) {
            ADD_FAILURE() << fault << "\nin the run of seed " << seed
                          << " (MORVANTA_SOAK_SEED=" << seed << " replays it), after "
                          << run.Events() << " events; the last ones:\n"
                          << run.History();
            break;
        }
    }
    done = true;
    watchdog.join();

    std::printf(
        "soak: %ld runs, %ld events, %ld moves, %ld wins, %ld ties in %.1f s "
        "(%.0f virtual s); runs ended with status:",
        tally.runs, tally.events, tally.moves, tally.wins, tally.ties, elapsed(),
        tally.virtualSeconds);
    for (const auto& [status, count] : tally.endings) std::printf(" %d x%ld", status, count);
    std::printf("\n");
    // Random input that never reached a game would prove nothing.
    EXPECT_GT(tally.moves, 0);
    if (seconds >= 10) {
        EXPECT_GT(tally.wins, 0);
    }
}

}  // namespace
