// The computer opponent's engine, its public face: a bitboard of the 11 x 9 board, negamax with
// alpha-beta and iterative deepening, a transposition table, an exact solver for the endgame,
// and the choice of a column at a level 1..5. It knows nothing of the screen or the console:
// the game asks it for a column and shows the move. The engine's own files sit above this one:
//   bitboard.h  the board in two words and the helpers every file uses (counts, masks, columns)
//   lines.h     the lines of four: winning cells, the cells a new piece makes winning
//   position    the Position's moves and the pieces' keys
//   zugzwang    the verdict of the filling board's zugzwang (the winning cells' game, searched)
//   evaluate    the evaluation (threats, stacked threats, the centre, the zugzwang verdict)
//   table.h     the search's and the solver's table entries, their bounds and buckets
//   node.h      a node of the search and of the solver, the moves it may play, MoveSorter
//   search      negamax alpha-beta with iterative deepening and null windows (Engine::Search)
//   solver      the exact endgame solver (Engine::Solve)
//   levels      ChooseColumn (Random and the levels' settings are here, inline)
//
// Bitboard layout: one bit a cell in two 64-bit words, the even columns (A, C, E, G, I, K) in the
// low word and the odd ones (B, D, F, H, J) in the high word, each column 9 cells from the bottom
// up plus one guard bit that is never set: bit = 64 * (column % 2) + 10 * (column / 2) + row,
// row 0 at the bottom (the players' row 1).
//
//           low word              high word
//   guard  9 19 29 39 49 59       73 83 93 103 113
//   row 8  8 18 28 38 48 58       72 82 92 102 112
//   ...
//   row 0  0 10 20 30 40 50       64 74 84  94 104
//          A  C  E  G  I  K        B  D  F   H   J
//
// A cell's neighbour to the right is in the other word: at the same bit from an even column, 10
// bits up from an odd one. So every shift that follows a line of four stays inside one word: the
// cells of a line across the columns lie 8, 10 or 12 bits apart in each word, and a column (the
// line up it 1 bit a cell) never crosses a word.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

__extension__ typedef unsigned __int128 Bitboard;

inline constexpr int kEngineColumns = 11;
inline constexpr int kEngineRows = 9;
inline constexpr int kColumnBits = kEngineRows + 1;
inline constexpr int kEngineCells = kEngineColumns * kEngineRows;

// The bit of a cell (column 0..10, row 0..8).
constexpr int CellBit(int column, int row) {
    return 64 * (column & 1) + kColumnBits * (column >> 1) + row;
}

// What a piece in each column is worth to the evaluation: more the nearer the centre, where
// more lines of four pass.
inline constexpr int kCentreWeight[kEngineColumns] = {0, 0, 1, 2, 3, 3, 3, 2, 1, 0, 0};
// Columns from the centre outwards: the order moves are tried in when nothing else decides.
inline constexpr int kCentreOrder[kEngineColumns] = {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10};

// A position: the pieces of each player (0 moves first) and who is to move.
struct Position {
    Bitboard pieces[2] = {0, 0};
    int moves = 0;       // pieces on the board; the side to move is moves % 2
    int centre[2] = {};  // each side's pieces weighted by kCentreWeight of their columns

    int Side() const { return moves & 1; }
    Bitboard Mask() const { return pieces[0] | pieces[1]; }
    // The column (0..10) has room for a piece.
    bool CanPlay(int column) const;
    // The row (0..8) the next piece in the column falls to.
    int Height(int column) const;
    // Puts a piece of the side (0 or 1) in the cell; the caller keeps the columns filled from
    // the bottom and the counts of the two sides in turn.
    void Put(int column, int row, int side) {
        pieces[side] |= Bitboard{1} << CellBit(column, row);
        centre[side] += kCentreWeight[column];
        ++moves;
    }
    // Drops the side to move's piece into the column (which must have room).
    void Play(int column);
    // The piece would complete four for the side to move.
    bool IsWinningMove(int column) const;
    // The side that has four in a row, or -1.
    int Winner() const;
    // A position from a string of column letters "A".."K" played in turn; false when one is
    // bad, has no room, or a game would already have been won before it.
    bool PlayMoves(const char* columns);
};

// The empty cells that would complete four for `own` (all pieces: mask).
Bitboard WinningCells(Bitboard own, Bitboard mask);
// The same as WinningCells(own, mask) after own's piece in a cell (already in own and
// mask; its bit), from winsBefore, the winning cells before it: only the lines through the cell
// are read.
Bitboard WinningCellsAfter(Bitboard winsBefore, Bitboard own, Bitboard mask, int cell);
// The cells where a piece of own's can make a new winning cell, with other's pieces on the board
// (at least those: elsewhere WinningCellsAfter finds none new; and still so after more pieces of
// other's).
Bitboard ThreatMakerCells(Bitboard own, Bitboard other);
// The cells a piece can be dropped into now, one a column with room.
Bitboard PlayableCells(Bitboard mask);
// The position's evaluation for the side to move, in points (threats, their rows, the centre).
int Evaluate(const Position& position);

// Scores: a win for the side to move at ply p (0 = now) is kWinScore - p.
inline constexpr int kWinScore = 10000;
inline constexpr int kMaxDepth = kEngineCells;

struct SearchLimits {
    int maxDepth = kMaxDepth;
    int64_t maxNodes = INT64_MAX;
    double maxSeconds = 1e9;
    const std::atomic<bool>* stop = nullptr;  // set by another thread to end the search now
    // The search selective (Engine::Search): a node of a single move (a block, the one safe move)
    // not counted as a ply. Without, its value is that of a plain alpha-beta of the depth.
    bool selective = true;
};

struct SearchResult {
    int column = -1;  // best column of the deepest finished iteration, or one that beat it in
                      // the unfinished iteration after it
    int score = 0;
    int depth = 0;  // deepest finished iteration
    int64_t nodes = 0;
    double seconds = 0;
};

// The value of a position solved to the end, for the side to move: 0 a draw; a win the more the
// sooner it comes, (kEngineCells + 1 - n) / 2 when the winning piece is dropped onto n pieces;
// a loss the negative of the opponent's win.
inline int WinValue(int piecesBeforeWinningPiece) {
    return (kEngineCells + 1 - piecesBeforeWinningPiece) / 2;
}

// A solve that the limits end early still names a move that keeps a win or a draw, once it has
// proved which: `value` is then the least the win is worth.
struct SolveResult {
    bool solved = false;  // false: a limit ended the solve first, column and value say nothing
    bool exact = false;   // value is the position's: its move the quickest win, the longest defence
    int column = -1;
    int value = 0;
    int64_t nodes = 0;
    double seconds = 0;
};

struct BoardWords;
struct SearchEntry;
struct ZugzwangKey;
struct SolveEntry;

// The searcher with its transposition table and history, and the solver with a table of its
// own (made at its first use); both kept from move to move of a game.
class Engine {
  public:
    explicit Engine(int tableBits = 20);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Negamax alpha-beta by iterative deepening until a limit, or a proven result.
    SearchResult Search(const Position& position, const SearchLimits& limits);
    // The exact value of the position and a move that keeps it, as far as the limits (maxNodes,
    // maxSeconds, stop; not maxDepth) allow.
    SolveResult Solve(const Position& position, const SearchLimits& limits);
    // Forgets the tables and the history (a new game).
    void Clear();

  private:
    // A node of the search and of the solver as the side to move sees it (node.h).
    struct Node;
    // A node at depth 2 or more, one at depth 1, one at depth 0 (the last from its parent's data);
    // makers: the cells where the side to move's piece can make a new winning cell (at least).
    int Negamax(const Node& node, BoardWords makers, int depth, int alpha, int beta, int ply);
    int Frontier(const Node& node, BoardWords makers, int alpha, int beta, int ply);
    // threats: the threat points of the node when known (else null).
    int Leaf(BoardWords mask, BoardWords playable, BoardWords myWins, BoardWords oppWins, int moves,
             int centre, int alpha, int beta, int ply, const int* threats);
    // The zugzwang verdict's points at a leaf with winning cells, kept in a cache by the
    // columns that hold them.
    int ZugzwangPoints(BoardWords mask, BoardWords myWins, BoardWords oppWins, int side);
    // The same when the cache has not got it: searched, and kept in `entry` under `key`.
    int ZugzwangSearched(BoardWords mask, BoardWords myWins, BoardWords oppWins, int side,
                         ZugzwangKey& entry, const ZugzwangKey& key);
    bool OutOfTime();
    // Every kCheckEvery nodes of the search: ends it when a limit is reached.
    void Check();
    static constexpr int64_t kCheckEvery = 1024;
    void Start(const SearchLimits& limits);

    // node.key: the position's (its parent's with the move's word), node.centre unused;
    // last: the cell of the opponent's last piece (0 at the root); a null-window test in effect
    // when beta = alpha + 1.
    int SolveNode(const Node& node, int alpha, int beta, BoardWords last);
    static Node Child(const Node& node, BoardWords cell, int x);
    // The value of the position within alpha..beta as SolveNode sees it, from the root's data.
    int SolveWindow(const Position& position, int alpha, int beta);
    int SolveKeeping(const Position& position, Bitboard moves, int value);
    SolveResult Finish(SolveResult result) const;

    // 2^tableBits entries, in memory aligned for large pages (table.h).
    SearchEntry* table_;
    std::size_t tableBytes_;
    uint64_t tableMask_;
    int history_[2][128] = {};               // by the bit of the cell
    int killers_[kEngineCells + 1][2] = {};  // by ply: the cells of the last two cutoffs
    int64_t nodes_ = 0;
    int64_t checkAt_ = kCheckEvery;
    bool aborted_ = false;
    SearchLimits limits_;
    double started_ = 0;
    int rootMove_ = -1;
    int tableBits_;
    // The zugzwang verdicts: each its exact key (zugzwang.h), the value + 1 in the last word's
    // top two bits; 2^kZugzwangBits of them, 32 bytes each.
    static constexpr int kZugzwangBits = 16;
    ZugzwangKey* zugzwang_ = nullptr;
    // The solver's, made at its first use: twice the search's entries.
    SolveEntry* solveTable_ = nullptr;
    uint64_t solveMask_ = 0;
};

// One step of SplitMix64: the next word of the sequence that `state` (advanced) stands at. The
// pieces' keys and the levels' random choices both come from it.
constexpr uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// A small seeded random source (SplitMix64), the same on every machine.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() { return SplitMix64(state_); }
    // 0..bound-1
    int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }

  private:
    uint64_t state_;
};

// What a level does: search depth and nodes, the chance of a worse move, the time budget.
// Levels with a solver try it first when at most solveEmpty cells are empty, on solveNodes of
// their own; what is left of the time goes to the search when the solve does not finish.
struct LevelSettings {
    int depth;
    int64_t nodes;
    int worsePercent;
    int budgetMilliseconds;
    int solveEmpty;
    int64_t solveNodes;
};
inline constexpr int kLowestLevel = 1;
inline constexpr int kHighestLevel = 5;
// Here, not in levels.cpp, so that the page's program, which links no engine, has the budgets.
// Levels 4 and 5 try the solver when at most 44 and 56 cells are empty, on 2 and 8 million
// nodes of their own.
inline constexpr LevelSettings kLevels[kHighestLevel] = {
    {2, 20'000, 50, 1000, 0, 0},
    {4, 200'000, 15, 1500, 0, 0},
    {7, 1'000'000, 6, 2000, 0, 0},
    {10, 4'000'000, 2, 3000, 44, 2'000'000},
    {kMaxDepth, 12'000'000, 0, 2000, 56, 8'000'000},
};
constexpr const LevelSettings& Level(int level) {
    return kLevels[std::clamp(level, kLowestLevel, kHighestLevel) - 1];
}

// The time a level's move may think (its budget less the time the game takes to show the move),
// and the limits of its solve, both times budgetScale.
double ThinkingSeconds(int level, double budgetScale = 1.0);
SearchLimits SolveLimits(int level, double budgetScale = 1.0);

struct Choice {
    int column = -1;
    bool searched = false;  // false: a win at once, a forced block or the only safe move
    bool solved = false;    // the solver chose it: the value kept (at least the win or draw)
    bool worse = false;     // the level's chance chose a move other than the search's best
    SearchResult search;
    SolveResult solve;  // tried at levels with a solver near the end
};

// The level's column for the side to move. A win at once is always taken and a single threat
// always blocked, at every level; the solve's and the search's budgets are the level's, times
// budgetScale. Without `solver` a level with one only searches (for measuring what it adds).
// spentSeconds: the time the move has already taken when the engine is asked (a thread's or a
// worker's start), taken from its thinking time.
Choice ChooseColumn(Engine& engine, const Position& position, int level, Random& random,
                    const std::atomic<bool>* stop = nullptr, double budgetScale = 1.0,
                    bool solver = true, double spentSeconds = 0);
