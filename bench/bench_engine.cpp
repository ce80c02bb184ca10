// Figures of the computer opponent's engine: search speed on one core, the depth reached in a
// second, the strength of each level against fixed opponents and the level below, the time
// each level takes a move, and how near the end the solver finishes within level 5's budget.
//
//   bench_engine [--games N] [--scale S] [--threads T] [--only speed|strength|time|solve] [--level
//   L]
//                [--depth D] [--columns DIGITS] [--position COLUMNS]
//
// --scale multiplies each level's node and time budget in the strength table (default 0.25,
// so the table finishes in minutes); --columns plays only the strength table's columns of those
// numbers (0 random, 1 greedy, 2 depth 4, 3 level below, 4 two below, 5 itself without the
// solver). The time table always uses the full
// budgets. --depth makes the speed table search each position to that depth instead of for one
// second. The solve section plays games / 25 games of level 5 against itself at full budgets,
// solves each of their positions from 64 empty cells on within level 5's solve budget on a fresh
// engine, and checks level 5's moves of the last 48 cells against a solve without limits; with
// --position (the columns played from the empty board, "A".."K") it solves only that position, on a
// fresh engine without limits and within level 5's solve budget. --only replay --position
// GAME,GAME,... prints level 5's choices in others' games (see ReplaySection). --only match
// --opponent PROGRAM plays the level (5 unless --level) against the same level of another build
// of this program, which it runs as `PROGRAM --serve` (a process a thread, lines on a pipe).
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/independent_player.h"
#include "engine/engine.h"
#include "tools/program_options.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<int> LegalColumns(const Position& p) {
    std::vector<int> columns;
    for (int c : kCentreOrder) {
        if (p.CanPlay(c)) columns.push_back(c);
    }
    return columns;
}

// ---- Opponents ----

// A player: the column it chooses for the side to move.
struct Player {
    std::string name;
    std::function<int(const Position&, Random&)> choose;
    std::function<void()> newGame = [] {};
};

int RandomColumn(const Position& p, Random& random) {
    const std::vector<int> columns = LegalColumns(p);
    return columns[random.Below(static_cast<int>(columns.size()))];
}

// Wins at once when it can, else blocks the opponent's win at once, else plays at random.
int GreedyColumn(const Position& p, Random& random) {
    const std::vector<int> columns = LegalColumns(p);
    for (int c : columns) {
        if (p.IsWinningMove(c)) return c;
    }
    const Bitboard oppWins = WinningCells(p.pieces[p.Side() ^ 1], p.Mask());
    const Bitboard playable = PlayableCells(p.Mask());
    for (int c : columns) {
        for (int r = 0; r < kEngineRows; ++r) {
            if ((playable & oppWins) >> CellBit(c, r) & 1) return c;
        }
    }
    return columns[random.Below(static_cast<int>(columns.size()))];
}

// Plain negamax with alpha-beta to a fixed depth: no table, no history, the centre order,
// the engine's evaluation at the leaves.
int Plain(const Position& p, int depth, int alpha, int beta) {
    if (p.moves == kEngineCells) return 0;
    for (int c : kCentreOrder) {
        if (p.CanPlay(c) && p.IsWinningMove(c)) return kWinScore + depth;
    }
    if (depth == 0) return Evaluate(p);
    int best = -2 * kWinScore;
    for (int c : kCentreOrder) {
        if (!p.CanPlay(c)) continue;
        Position child = p;
        child.Play(c);
        const int score = -Plain(child, depth - 1, -beta, -alpha);
        best = std::max(best, score);
        alpha = std::max(alpha, score);
        if (alpha >= beta) break;
    }
    return best;
}

// The depth-4 player: the best root moves by a full window, one of them at random.
int DepthFourColumn(const Position& p, Random& random) {
    std::vector<int> best;
    int bestScore = -3 * kWinScore;
    for (int c : LegalColumns(p)) {
        Position child = p;
        child.Play(c);
        const int score =
            p.IsWinningMove(c) ? 2 * kWinScore : -Plain(child, 3, -3 * kWinScore, 3 * kWinScore);
        if (score > bestScore) {
            bestScore = score;
            best.clear();
        }
        if (score == bestScore) best.push_back(c);
    }
    return best[random.Below(static_cast<int>(best.size()))];
}

Player LevelPlayer(int level, double scale, bool solver = true) {
    auto engine = std::make_shared<Engine>(20);
    Player player;
    player.name = "level " + std::to_string(level);
    player.choose = [engine, level, scale, solver](const Position& p, Random& random) {
        return ChooseColumn(*engine, p, level, random, nullptr, scale, solver).column;
    };
    player.newGame = [engine] { engine->Clear(); };
    return player;
}

// The independent player (independent_player.h) thinking `seconds` a move.
Player IndependentOpponent(double seconds) {
    auto player = std::make_shared<IndependentPlayer>();
    Player opponent;
    opponent.name = "independent";
    opponent.choose = [player, seconds](const Position& p, Random&) {
        int owner[11][9];
        for (int c = 0; c < kEngineColumns; ++c) {
            for (int r = 0; r < kEngineRows; ++r) {
                const Bitboard bit = Bitboard{1} << CellBit(c, r);
                owner[c][r] = p.pieces[0] & bit ? 0 : p.pieces[1] & bit ? 1 : -1;
            }
        }
        return player->Choose(owner, seconds);
    };
    opponent.newGame = [player] { player->NewGame(); };
    return opponent;
}

// ---- Games ----

enum class Outcome { FirstWins, Draw, SecondWins };

// A game from the opening's position, `first` moving next; its columns added to `record`.
Outcome PlayOut(Position p, Player& first, Player& second, Random& random,
                std::string* record = nullptr) {
    first.newGame();
    second.newGame();
    const int firstSide = p.Side();
    while (p.moves < kEngineCells) {
        Player& mover = p.Side() == firstSide ? first : second;
        const int column = mover.choose(p, random);
        if (!p.CanPlay(column)) {
            std::fprintf(stderr, "%s chose a full column\n", mover.name.c_str());
            std::exit(1);
        }
        p.Play(column);
        if (record) *record += static_cast<char>('A' + column);
        if (p.Winner() >= 0) {
            return p.Winner() == firstSide ? Outcome::FirstWins : Outcome::SecondWins;
        }
    }
    return Outcome::Draw;
}

struct Tally {
    int wins = 0, draws = 0, losses = 0;
};

// `games` games of the level against the opponent: pairs from the same random two-move
// opening, the colours swapped between the two of a pair.
Tally Match(int level, const std::function<Player()>& makeOpponent, double scale, int games,
            int threads, uint64_t seed) {
    Tally tally;
    std::mutex lock;
    std::atomic<int> next{0};
    const int pairs = games / 2;
    auto work = [&] {
        Player me = LevelPlayer(level, scale);
        Player them = makeOpponent();
        for (int k = next++; k < pairs; k = next++) {
            Random random(seed * 1000003 + static_cast<uint64_t>(k));
            Position opening;
            opening.Play(random.Below(kEngineColumns));
            opening.Play(random.Below(kEngineColumns));
            Tally local;
            const Outcome a = PlayOut(opening, me, them, random);
            const Outcome b = PlayOut(opening, them, me, random);
            local.wins += (a == Outcome::FirstWins) + (b == Outcome::SecondWins);
            local.losses += (a == Outcome::SecondWins) + (b == Outcome::FirstWins);
            local.draws += (a == Outcome::Draw) + (b == Outcome::Draw);
            std::lock_guard<std::mutex> guard(lock);
            tally.wins += local.wins;
            tally.draws += local.draws;
            tally.losses += local.losses;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    return tally;
}

// ---- Sections ----

// From a game of level 4 against itself.
const char* const kMidGames[] = {
    "BGDCHDBEDD",
    "BGDCHDBEDDCCGCDGGEII",
    "BGDCHDBEDDCCGCDGGEIIIFFIKJJGGG",
};

// One second a position, or with `depth` a search of that fixed depth, which visits the same
// nodes on every run (for comparing two builds' trees, or counting instructions a node).
void SpeedSection(int depth) {
    if (depth > 0) {
        std::printf("Search speed, one core (a search of depth %d a position)\n", depth);
    } else {
        std::printf("Search speed, one core (1 s a position, unlimited depth)\n");
    }
    std::printf("  %-32s %6s %12s %10s %7s %6s\n", "position", "depth", "nodes", "Mnodes/s",
                "column", "score");
    std::vector<std::string> names = {"empty board"};
    for (const char* moves : kMidGames) names.push_back(moves);
    for (std::size_t k = 0; k < names.size(); ++k) {
        Position p;
        if (k > 0 && !p.PlayMoves(names[k].c_str())) {
            std::printf("  bad position %s\n", names[k].c_str());
            continue;
        }
        Engine engine(22);
        SearchLimits limits;
        if (depth > 0) {
            limits.maxDepth = depth;
        } else {
            limits.maxSeconds = 1.0;
        }
        const SearchResult r = engine.Search(p, limits);
        std::printf("  %-32s %6d %12lld %10.1f %7c %6d\n", names[k].c_str(), r.depth,
                    static_cast<long long>(r.nodes), r.nodes / r.seconds / 1e6,
                    static_cast<char>('A' + r.column), r.score);
    }
}

// The table's columns: the opponents of a level, "-" where a level has none.
struct Column {
    const char* title;
    std::function<bool(int level)> applies;
    std::function<Player(int level, double scale)> make;
};

const Column kColumns[] = {
    {"vs random", [](int) { return true; },
     [](int, double) {
         return Player{"random", RandomColumn};
     }},
    {"vs greedy", [](int) { return true; },
     [](int, double) {
         return Player{"greedy", GreedyColumn};
     }},
    {"vs depth 4", [](int) { return true; },
     [](int, double) {
         return Player{"depth 4", DepthFourColumn};
     }},
    {"vs level below", [](int level) { return level > kLowestLevel; },
     [](int level, double scale) { return LevelPlayer(level - 1, scale); }},
    {"vs two below", [](int level) { return level > kLowestLevel + 1; },
     [](int level, double scale) { return LevelPlayer(level - 2, scale); }},
    {"vs itself, no solver", [](int level) { return Level(level).solveEmpty > 0; },
     [](int level, double scale) { return LevelPlayer(level, scale, false); }},
};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];

// columns: the columns' numbers (0..5) to play, all when empty.
void StrengthSection(int games, double scale, int threads, int onlyLevel,
                     const std::string& columns) {
    std::printf(
        "\nStrength: %d games a cell (pairs from random two-move openings, colours swapped),\n"
        "budgets x %.2f; wins / draws / losses of the level\n",
        games, scale);
    std::printf("  %-6s", "level");
    for (int k = 0; k < kColumnCount; ++k) std::printf(" %-20s", kColumns[k].title);
    std::printf("\n");
    for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
        if (onlyLevel != 0 && level != onlyLevel) continue;
        const double start = Now();
        std::printf("  %-6d", level);
        for (int k = 0; k < kColumnCount; ++k) {
            const bool chosen =
                columns.empty() || columns.find(static_cast<char>('0' + k)) != std::string::npos;
            std::string cell = "-";
            if (chosen && kColumns[k].applies(level)) {
                const Column& column = kColumns[k];
                const Tally t = Match(
                    level, [&column, level, scale] { return column.make(level, scale); }, scale,
                    games, threads, 17 + static_cast<uint64_t>(k));
                cell = std::to_string(t.wins) + "/" + std::to_string(t.draws) + "/" +
                       std::to_string(t.losses);
            } else if (!chosen) {
                cell = ".";
            }
            std::printf(" %-20s", cell.c_str());
            std::fflush(stdout);
        }
        std::printf("  (%.0f s)\n", Now() - start);
        std::fflush(stdout);
    }
}

// One move as the game makes it (src/computer.cpp, src/thinking.cpp): the choice in a thread of
// its own, asked in waits of 10 ms whether it is there (each wait followed by one of up to 10 ms
// for the answer), at least 500 ms in all; then 300 ms with the letter in the column field
// before the piece falls. Returns the choice; `seen` the whole move as a person sees it.
Choice MoveAsShown(Engine& engine, const Position& p, int level, Random& random, double& seen) {
    const double start = Now();
    std::atomic<bool> stop{false};
    std::packaged_task<Choice()> task(
        [&] { return ChooseColumn(engine, p, level, random, &stop, 1.0, true, Now() - start); });
    std::future<Choice> answer = task.get_future();
    std::thread worker(std::move(task));
    int waited = 0;
    bool ready = false;
    while (!ready || waited < 500) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        waited += 10;
        if (!ready) {
            ready = answer.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
        }
    }
    worker.join();
    seen = Now() - start + 0.3;
    return answer.get();
}

void TimeSection(int games, int threads, int onlyLevel) {
    std::printf(
        "\nTime a searched move, full budgets (%d games of each level against itself), each\n"
        "move in a thread of its own asked in waits of 10 ms as the game does; as seen: to the\n"
        "piece's fall (at least 0.5 s, then 0.3 s with the letter shown)\n",
        games);
    std::printf("  %-6s %10s %10s %12s %12s %10s %8s\n", "level", "median ms", "max ms",
                "max seen ms", "over budget", "budget ms", "moves");
    for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
        if (onlyLevel != 0 && level != onlyLevel) continue;
        struct Timed {
            double engine, seen;
            int empty;
            bool solveTried, solved;
            double solveSeconds, searchSeconds;
        };
        std::vector<Timed> times;
        std::mutex lock;
        std::atomic<int> next{0};
        auto work = [&] {
            Engine engines[2] = {Engine(20), Engine(20)};
            for (int g = next++; g < games; g = next++) {
                Random random(99 + static_cast<uint64_t>(g));
                Position p;
                p.Play(random.Below(kEngineColumns));
                engines[0].Clear();
                engines[1].Clear();
                while (p.moves < kEngineCells && p.Winner() < 0) {
                    double seen = 0;
                    const int empty = kEngineCells - p.moves;
                    const Choice c = MoveAsShown(engines[p.Side()], p, level, random, seen);
                    if (c.searched || c.solved) {
                        const double engine = c.solve.seconds + c.search.seconds;
                        std::lock_guard<std::mutex> guard(lock);
                        times.push_back({engine * 1000, seen * 1000, empty,
                                         c.solve.nodes > 0 || c.solved, c.solved,
                                         c.solve.seconds * 1000, c.search.seconds * 1000});
                    }
                    p.Play(c.column);
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
        std::sort(times.begin(), times.end(),
                  [](const Timed& a, const Timed& b) { return a.seen < b.seen; });
        double median = 0, most = 0;
        if (!times.empty()) {
            std::vector<double> engine;
            for (const Timed& t : times) engine.push_back(t.engine);
            std::sort(engine.begin(), engine.end());
            median = engine[engine.size() / 2];
            most = engine.back();
        }
        const double budget = Level(level).budgetMilliseconds;
        int over = 0;
        for (const Timed& t : times) over += t.seen > budget;
        std::printf("  %-6d %10.0f %10.0f %12.0f %12d %10.0f %8zu\n", level, median, most,
                    times.empty() ? 0.0 : times.back().seen, over, budget, times.size());
        // The slowest moves as seen, and where their time went.
        for (std::size_t k = times.size(); k > 0 && k + 3 > times.size(); --k) {
            const Timed& t = times[k - 1];
            std::printf(
                "         seen %5.0f ms: engine %5.0f ms (solve %5.0f%s, search %5.0f) at %d "
                "empty cells\n",
                t.seen, t.engine, t.solveSeconds,
                t.solveTried ? (t.solved ? " solved" : " tried") : "", t.searchSeconds, t.empty);
        }
        std::fflush(stdout);
    }
}

// Level 5 at full budgets against the independent player at `seconds` a move: pairs from random
// two-move openings, the colours swapped; each game level 5 does not win printed whole.
void IndependentSection(int games, int threads, double seconds) {
    const double start = Now();
    Tally tally;
    std::mutex lock;
    std::atomic<int> next{0};
    auto work = [&] {
        Player me = LevelPlayer(kHighestLevel, 1.0);
        Player them = IndependentOpponent(seconds);
        for (int k = next++; k < games / 2; k = next++) {
            Random random(41 * 1000003 + static_cast<uint64_t>(k));
            Position opening;
            std::string moves;
            for (int m = 0; m < 2; ++m) {
                const int column = random.Below(kEngineColumns);
                opening.Play(column);
                moves += static_cast<char>('A' + column);
            }
            for (int levelFirst = 1; levelFirst >= 0; --levelFirst) {
                std::string game = moves;
                const Outcome o = levelFirst ? PlayOut(opening, me, them, random, &game)
                                             : PlayOut(opening, them, me, random, &game);
                const bool won = o == (levelFirst ? Outcome::FirstWins : Outcome::SecondWins);
                std::lock_guard<std::mutex> guard(lock);
                if (o == Outcome::Draw) {
                    ++tally.draws;
                } else if (won) {
                    ++tally.wins;
                } else {
                    ++tally.losses;
                }
                if (!won) {
                    std::printf("  level 5 %s as the %s player: %s\n",
                                o == Outcome::Draw ? "drew" : "lost",
                                levelFirst ? "first" : "second", game.c_str());
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    std::printf(
        "\nLevel 5 against the independent player at %.1f s a move, %d games (pairs from random "
        "two-move openings, colours swapped): %d/%d/%d (%.0f s)\n",
        seconds, games, tally.wins, tally.draws, tally.losses, Now() - start);
    std::fflush(stdout);
}

// ---- Another build ----

// A position as the serve mode reads it: the columns A..K bottom up, '0' and '1' the pieces of
// the first and the second player, the columns separated by '/'.
std::string CellsText(const Position& p) {
    std::string text;
    for (int c = 0; c < kEngineColumns; ++c) {
        if (c > 0) text += '/';
        for (int r = 0; r < p.Height(c); ++r) {
            text += p.pieces[0] >> CellBit(c, r) & 1 ? '0' : '1';
        }
    }
    return text;
}

// The position of CellsText's text; false when it is not one.
bool ReadCells(const std::string& text, Position& p) {
    p = Position{};
    int column = 0, row = 0, counts[2] = {0, 0};
    for (char ch : text) {
        if (ch == '/') {
            if (++column >= kEngineColumns) return false;
            row = 0;
        } else if ((ch == '0' || ch == '1') && row < kEngineRows) {
            p.Put(column, row++, ch - '0');
            ++counts[ch - '0'];
        } else {
            return false;
        }
    }
    return column == kEngineColumns - 1 && counts[1] <= counts[0] && counts[0] <= counts[1] + 1;
}

// The level's player of another build of this program, run as `program --serve`: a line
// "new SEED" starts a game, "move CELLS" asks for the column, answered with its letter.
Player ServedPlayer(const std::string& program, int level, double scale) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
        const std::string levelText = std::to_string(level), scaleText = std::to_string(scale);
        execl(program.c_str(), program.c_str(), "--serve", "--level", levelText.c_str(), "--scale",
              scaleText.c_str(), static_cast<char*>(nullptr));
        std::perror(program.c_str());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    struct Pipes {
        FILE* to;
        FILE* from;
        pid_t pid;
        Pipes(int toFd, int fromFd, pid_t child)
            : to(fdopen(toFd, "w")), from(fdopen(fromFd, "r")), pid(child) {}
        Pipes(const Pipes&) = delete;
        Pipes& operator=(const Pipes&) = delete;
        ~Pipes() {
            std::fclose(to);
            std::fclose(from);
            waitpid(pid, nullptr, 0);
        }
    };
    auto pipes = std::make_shared<Pipes>(toChild[1], fromChild[0], pid);
    auto games = std::make_shared<uint64_t>(0);
    Player player;
    player.name = program;
    player.choose = [pipes](const Position& p, Random&) {
        std::fprintf(pipes->to, "move %s\n", CellsText(p).c_str());
        std::fflush(pipes->to);
        char line[16];
        if (!std::fgets(line, sizeof line, pipes->from) || line[0] < 'A' || line[0] > 'K') {
            std::fprintf(stderr, "no column from the other build\n");
            std::exit(1);
        }
        return line[0] - 'A';
    };
    player.newGame = [pipes, games] {
        std::fprintf(pipes->to, "new %llu\n", static_cast<unsigned long long>(++*games));
        std::fflush(pipes->to);
    };
    return player;
}

// The serve mode: the level's choices for another build's match, a line at a time.
int Serve(int level, double scale) {
    Engine engine(20);
    Random random(1);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        Position p;
        if (text.rfind("new ", 0) == 0) {
            engine.Clear();
            random = Random(std::strtoull(text.c_str() + 4, nullptr, 10));
        } else if (text.rfind("move ", 0) == 0 && ReadCells(text.substr(5), p) &&
                   p.moves < kEngineCells && p.Winner() < 0) {
            const int column = ChooseColumn(engine, p, level, random, nullptr, scale).column;
            std::printf("%c\n", 'A' + column);
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "bench_engine --serve: bad line: %s\n", text.c_str());
            return 1;
        }
    }
    return 0;
}

// The level of this build against the same level of another build, `games` games from random
// two-move openings with the colours swapped, both at the budgets x scale.
void MatchSection(const std::string& program, int level, int games, double scale, int threads) {
    // A build that ends early is told by its missing answer, not by a signal on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    const double start = Now();
    const Tally t = Match(
        level, [&] { return ServedPlayer(program, level, scale); }, scale, games, threads, 77);
    const int played = t.wins + t.draws + t.losses;
    std::printf(
        "\nLevel %d of this build against level %d of %s, %d games (pairs from random two-move "
        "openings, colours swapped), budgets x %.2f: %d/%d/%d, %.1f %% of the points (%.0f s)\n",
        level, level, program.c_str(), played, scale, t.wins, t.draws, t.losses,
        played ? 100.0 * (t.wins + 0.5 * t.draws) / played : 0.0, Now() - start);
    std::fflush(stdout);
}

// ---- Solver ----

// A position of a game with the move the level made there.
struct GamePosition {
    Position position;
    std::string moves;  // the columns played from the empty board
    int played = -1;
    bool chosenBySearch = false;  // the level searched or solved, not a move found at once
    bool solvedInPlay = false;    // by the level's own solve, its table kept from the moves before
};

// Games of level 5 against itself (budgets x scale), every position kept from maxEmpty empty
// cells on.
std::vector<std::vector<GamePosition>> SelfPlay(int games, double scale, int threads,
                                                int maxEmpty) {
    std::vector<std::vector<GamePosition>> played(games);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int g = next++; g < games; g = next++) {
            Engine engines[2] = {Engine(20), Engine(20)};
            Random random(500 + static_cast<uint64_t>(g));
            Position p;
            std::string moves;
            for (int k = 0; k < 2; ++k) {
                const int column = random.Below(kEngineColumns);
                p.Play(column);
                moves += static_cast<char>('A' + column);
            }
            while (p.moves < kEngineCells && p.Winner() < 0) {
                const Choice c =
                    ChooseColumn(engines[p.Side()], p, kHighestLevel, random, nullptr, scale);
                if (kEngineCells - p.moves <= maxEmpty) {
                    played[g].push_back({p, moves, c.column, c.searched || c.solved, c.solved});
                }
                p.Play(c.column);
                moves += static_cast<char>('A' + c.column);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    return played;
}

// How near the end the solver finishes within level 5's budget (each position on a fresh
// engine, so nothing is known from the moves before), and whether level 5's moves of the
// last cells keep the value an unlimited solve gives.
void SolveSection(int games, int threads, int checkEmpty) {
    constexpr int kMaxEmpty = 64;
    const double start = Now();
    const auto played = SelfPlay(games, 1.0, threads, kMaxEmpty);
    std::printf(
        "\nSolver: the positions of %d games of level 5 against itself, full budgets "
        "(%.0f s)\n",
        games, Now() - start);

    struct Tried {
        int empty;
        bool solved;
        int64_t nodes;
        double seconds;
        bool solvedInPlay;
    };
    std::vector<GamePosition> all;
    for (const auto& game : played) {
        for (const GamePosition& g : game) {
            if (g.chosenBySearch) all.push_back(g);
        }
    }
    std::vector<Tried> tried(all.size());
    std::vector<int> kept(all.size(), -1);  // -1 not checked
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k = next++; k < static_cast<int>(all.size()); k = next++) {
            const Position& p = all[k].position;
            const int empty = kEngineCells - p.moves;
            Engine engine(20);
            const SolveResult r = engine.Solve(p, SolveLimits(kHighestLevel));
            tried[k] = {empty, r.solved, r.nodes, r.seconds, all[k].solvedInPlay};
            if (!r.solved && empty <= checkEmpty) {
                std::printf("  not solved: %d empty after %s\n", empty, all[k].moves.c_str());
            }
            if (empty > checkEmpty) continue;
            Engine exact(21);
            const SolveResult value = exact.Solve(p, SearchLimits{});
            Position child = p;
            child.Play(all[k].played);
            const bool won = child.Winner() >= 0;
            const int after = won ? WinValue(p.moves) : -exact.Solve(child, SearchLimits{}).value;
            // 2: the exact value kept; 1: a win, draw or loss as it was, the value not.
            kept[k] = after == value.value                                                 ? 2
                      : (after > 0) - (after < 0) == (value.value > 0) - (value.value < 0) ? 1
                                                                                           : 0;
            if (after != value.value) {
                std::printf("  lost value: %d empty, value %d, played %c (value %d) after %s\n",
                            empty, value.value, 'A' + all[k].played, after, all[k].moves.c_str());
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();

    std::printf("  %-12s %9s %15s %14s %8s %15s\n", "empty cells", "positions", "solved (fresh)",
                "median nodes", "max s", "solved in play");
    for (int high = kMaxEmpty; high > 0; high -= 4) {
        std::vector<int64_t> nodes;
        int count = 0, solved = 0, inPlay = 0;
        double most = 0;
        for (const Tried& t : tried) {
            if (t.empty > high || t.empty <= high - 4) continue;
            ++count;
            inPlay += t.solvedInPlay;
            if (t.solved) {
                ++solved;
                nodes.push_back(t.nodes);
                most = std::max(most, t.seconds);
            }
        }
        if (count == 0) continue;
        std::sort(nodes.begin(), nodes.end());
        std::printf("  %2d - %-7d %9d %15d %14lld %8.2f %15d\n", high - 3, high, count, solved,
                    nodes.empty() ? 0LL : static_cast<long long>(nodes[nodes.size() / 2]), most,
                    inPlay);
    }
    int reach = 0;
    for (int empty = 1; empty <= kMaxEmpty; ++empty) {
        bool every = true, any = false;
        for (const Tried& t : tried) {
            if (t.empty != empty) continue;
            any = true;
            every = every && t.solved;
        }
        if (any && !every) break;
        if (any) reach = empty;
    }
    int most = 0, mostInPlay = 0;
    for (const Tried& t : tried) {
        if (t.solved) most = std::max(most, t.empty);
        if (t.solvedInPlay) mostInPlay = std::max(mostInPlay, t.empty);
    }
    int checked = 0, held = 0, result = 0;
    for (int k : kept) {
        checked += k >= 0;
        held += k == 2;
        result += k >= 1;
    }
    std::printf(
        "  on a fresh engine every position solved up to %d empty cells, the most %d; in "
        "play the most %d\n",
        reach, most, mostInPlay);
    std::printf(
        "  level 5's moves at %d empty cells or fewer: %d of %d keep the value, %d the "
        "result (win, draw, loss)\n",
        checkEmpty, held, checked, result);
    std::fflush(stdout);
}

// One position (the columns played from the empty board) solved on a fresh engine: without
// limits, then within level 5's solve budget.
void SolveOne(const std::string& moves) {
    Position p;
    if (!p.PlayMoves(moves.c_str())) {
        std::printf("\nSolver: not a position: %s\n", moves.c_str());
        return;
    }
    std::printf("\nSolver: the position after %s (%d empty cells), on a fresh engine\n",
                moves.c_str(), kEngineCells - p.moves);
    auto show = [](const char* how, const SolveResult& r) {
        std::printf("  %-24s solved %-3s value %4d  move %c  %10lld nodes %7.2f s\n", how,
                    r.solved ? (r.exact ? "yes" : "yes, not exact") : "no", r.value,
                    r.column >= 0 ? 'A' + r.column : '-', static_cast<long long>(r.nodes),
                    r.seconds);
    };
    {
        Engine engine(20);
        show("without limits", engine.Solve(p, SearchLimits{}));
    }
    Engine engine(20);
    show("level 5's solve budget", engine.Solve(p, SolveLimits(kHighestLevel)));
    std::fflush(stdout);
}

// Games played elsewhere (the page's, bench_web.mjs), each the columns from the empty board:
// level 5's choice at each of their positions after the first two moves, the game's own move
// played after it (so the tables follow the game), one line a game: for each position the
// column chosen and '*' after it where the clock ended the solve or the search.
void ReplaySection(const std::string& games) {
    std::size_t from = 0;
    while (from < games.size()) {
        std::size_t to = games.find(',', from);
        if (to == std::string::npos) to = games.size();
        const std::string moves = games.substr(from, to - from);
        from = to + 1;
        Engine engines[2] = {Engine(20), Engine(20)};
        Random random(1);
        Position p;
        std::string line;
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const int column = moves[k] - 'A';
            if (column < 0 || column >= kEngineColumns || !p.CanPlay(column)) break;
            if (k >= 2) {
                const Choice c = ChooseColumn(engines[p.Side()], p, kHighestLevel, random);
                const SearchLimits solve = SolveLimits(kHighestLevel);
                const bool clock =
                    c.solve.seconds >= solve.maxSeconds * 0.99 ||
                    c.solve.seconds + c.search.seconds >= ThinkingSeconds(kHighestLevel) * 0.99;
                line += static_cast<char>('A' + c.column);
                if (clock) line += '*';
            }
            p.Play(column);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int games = 200;
    double scale = 0.25;
    int threads = 6;
    std::string only;
    int onlyLevel = 0;
    int depth = 0;
    std::string columns;
    std::string position;
    double seconds = 3;
    std::string opponent;
    bool serve = false;
    const std::string usage =
        "Usage: bench_engine [--only speed|strength|time|solve|replay|independent|match]\n"
        "                    [--games N] [--scale S] [--threads T] [--level L] [--depth D]\n"
        "                    [--columns DIGITS] [--position COLUMNS] [--seconds S]\n"
        "                    [--opponent PROGRAM] [--serve]\n"
        "Figures of the computer's engine; without --only, the speed, strength, time and solve\n"
        "sections (minutes).\n"
        "  --only SECTION      one section: speed, strength, time, solve, replay (level 5's\n"
        "                      choices in the games given by --position GAME,GAME,...) or\n"
        "                      independent (level 5 against the independent player) or\n"
        "                      match (the level, 5 unless --level, against the same level\n"
        "                      of another build, --opponent, at the budgets x --scale)\n"
        "  --games N           games a cell of the strength table (200; at least 2)\n"
        "  --scale S           the strength table's share of each level's budgets (0.25)\n"
        "  --threads T         games played at once (6)\n"
        "  --level L           only level L (1 to 5) in the strength and time tables\n"
        "  --depth D           the speed table searches to depth D, not for a second\n"
        "  --columns DIGITS    only these columns of the strength table (0 random, 1 greedy,\n"
        "                      2 depth 4, 3 level below, 4 two below, 5 itself without solver)\n"
        "  --position COLUMNS  the solve section solves only this position (columns A..K)\n"
        "  --seconds S         the independent player's time a move (3)\n"
        "  --opponent PROGRAM  the other build's bench_engine for the match\n"
        "  --serve             play the level for another build's match: lines on stdin\n"
        "  -h, --help          this help\n";
    auto text = [](std::string& to, const char* allowed) {
        return [&to, allowed](const std::string& v) {
            to = v;
            return !v.empty() && v.find_first_not_of(allowed) == std::string::npos;
        };
    };
    std::vector<std::string> operands;
    const int status = ReadProgramOptions(
        argc, argv, usage,
        {{"--position", true, text(position, "ABCDEFGHIJK,")},
         {"--seconds", true,
          [&](const std::string& v) { return ParseNumber(v, 0.001, 3600.0, seconds); }},
         {"--games", true, [&](const std::string& v) { return ParseNumber(v, 2, 1000000, games); }},
         {"--scale", true,
          [&](const std::string& v) { return ParseNumber(v, 0.001, 100.0, scale); }},
         {"--threads", true, [&](const std::string& v) { return ParseNumber(v, 1, 256, threads); }},
         {"--only", true,
          [&](const std::string& v) {
              only = v;
              return v == "speed" || v == "strength" || v == "time" || v == "solve" ||
                     v == "replay" || v == "independent" || v == "match";
          }},
         {"--level", true, [&](const std::string& v) { return ParseNumber(v, 1, 5, onlyLevel); }},
         {"--depth", true, [&](const std::string& v) { return ParseNumber(v, 0, 99, depth); }},
         {"--columns", true, text(columns, "012345")},
         {"--opponent", true,
          [&](const std::string& v) {
              opponent = v;
              return !v.empty();
          }},
         {"--serve", false,
          [&](const std::string&) {
              serve = true;
              return true;
          }}},
        operands);
    if (status >= 0) return status;
    const int level = onlyLevel != 0 ? onlyLevel : kHighestLevel;
    if (serve) return Serve(level, scale);
    if (only == "match") {
        if (opponent.empty()) {
            std::fprintf(stderr, "bench_engine: --only match needs --opponent PROGRAM\n");
            return 2;
        }
        MatchSection(opponent, level, games, scale, threads);
        return 0;
    }
    if (only.empty() || only == "speed") SpeedSection(depth);
    if (only.empty() || only == "strength") {
        StrengthSection(games, scale, threads, onlyLevel, columns);
    }
    if (only.empty() || only == "time") TimeSection(std::max(2, games / 50), threads, onlyLevel);
    if (only == "replay") ReplaySection(position);
    if (only == "independent") IndependentSection(games, threads, seconds);
    if (only.empty() || only == "solve") {
        if (position.empty()) {
            SolveSection(std::max(2, games / 25), threads, 48);
        } else {
            SolveOne(position);
        }
    }
    return 0;
}
