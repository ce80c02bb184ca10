// The levels: what each searches and how long, the solver tried first near the end, and the
// choice of a column (a win at once, a forced block and the only safe move at every level).
// Levels 4 and 5 try the solver near the end on a node budget of their own and fall back to the
// search when it does not finish. A move's time counts from when the game asked: what a thread's
// or a worker's start took comes off it.
#include <algorithm>

#include "engine/bitboard.h"
#include "engine/engine.h"

namespace {

// Of a level's budget, the time the game takes to show the move (the letter in the column
// field, the waits around it) is not the engine's.
constexpr int kShowMilliseconds = 400;
// Of the time, the solve's most: the rest is the search's when the solve does not finish.
constexpr double kSolveShare = 0.75;

}  // namespace

double ThinkingSeconds(int level, double budgetScale) {
    // The rest of the budget goes to showing the move.
    return std::max(0, Level(level).budgetMilliseconds - kShowMilliseconds) * budgetScale / 1000.0;
}

SearchLimits SolveLimits(int level, double budgetScale) {
    SearchLimits limits;
    limits.maxNodes =
        static_cast<int64_t>(static_cast<double>(Level(level).solveNodes) * budgetScale);
    limits.maxSeconds = ThinkingSeconds(level, budgetScale) * kSolveShare;
    return limits;
}

Choice ChooseColumn(Engine& engine, const Position& position, int level, Random& random,
                    const std::atomic<bool>* stop, double budgetScale, bool solver,
                    double spentSeconds) {
    const LevelSettings& settings = Level(level);
    Choice choice;
    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard playable = PlayableCells(mask);
    const Bitboard wins = WinningCells(position.pieces[side], mask) & playable;
    if (wins) {
        choice.column = FirstColumn(wins);
        return choice;
    }
    const Bitboard oppWins = WinningCells(position.pieces[side ^ 1], mask);
    if (playable & oppWins) {
        choice.column = FirstColumn(playable & oppWins);
        return choice;
    }
    const Bitboard safe = playable & ~(oppWins >> 1);
    if (Count(safe) <= 1) {
        choice.column = FirstColumn(safe ? safe : playable);
        return choice;
    }

    double seconds = std::max(0.0, ThinkingSeconds(level, budgetScale) - spentSeconds);
    auto nodes = static_cast<int64_t>(static_cast<double>(settings.nodes) * budgetScale);
    if (solver && kEngineCells - position.moves <= settings.solveEmpty) {
        SearchLimits limits = SolveLimits(level, budgetScale);
        limits.maxSeconds = std::min(limits.maxSeconds, seconds);
        limits.stop = stop;
        choice.solve = engine.Solve(position, limits);
        if (choice.solve.solved) {
            choice.column = choice.solve.column;
            choice.solved = true;
            return choice;
        }
        seconds = std::max(0.0, seconds - choice.solve.seconds);
        nodes = std::max<int64_t>(nodes / 3, nodes - choice.solve.nodes);
    }
    SearchLimits limits;
    limits.maxDepth = settings.depth;
    limits.maxNodes = nodes;
    limits.maxSeconds = seconds;
    limits.stop = stop;
    choice.search = engine.Search(position, limits);
    choice.searched = true;
    choice.column = choice.search.column;
    if (settings.worsePercent > 0 && random.Below(100) < settings.worsePercent) {
        int others[kEngineColumns];
        int n = 0;
        for (int column : kCentreOrder) {
            if (column != choice.column && HasColumn(safe, column)) others[n++] = column;
        }
        if (n > 0) {
            choice.column = others[random.Below(n)];
            choice.worse = true;
        }
    }
    return choice;
}
