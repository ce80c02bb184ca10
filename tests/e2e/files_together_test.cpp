// TOPSCORE.DAT saved by several real programs at the same moment, in one directory: eight games
// are played to their end menus side by side, each stopped there with M typed ahead, and all
// continued at once, so that their saves of the top ten meet. Every result must be in the
// file, and each game must show the table its own save made of the one before it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/game_driver.h"

namespace {

// One slot of the table as the file and the screen hold it: "" and "" when empty.
struct Slot {
    std::string score, name;
    bool operator==(const Slot&) const = default;
};
using Table = std::array<Slot, 10>;

// A game to its end: the moves (the keys' column letters) and who wins, when.
struct WonGame {
    const char* moves;
    bool secondWins;
    int score;
};
// The first player wins in A at move 7 or at move 9; the second in A at move 8.
constexpr WonGame kSeven{"ABABABA", false, 7};
constexpr WonGame kEight{"BACADAKA", true, 8};
constexpr WonGame kNine{"ABABACBCA", false, 9};

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The table the top ten screen shows: names between the label and the score.
Table ShownTable(const GameScreen& screen) {
    Table table;
    for (int k = 0; k < 10; ++k) {
        const int row = 7 + 4 * (k / 2);
        const bool left = k % 2 == 0;
        table[static_cast<size_t>(k)] = Slot{Trimmed(screen.Glyphs(row, left ? 33 : 68, 2)),
                                             Trimmed(screen.Glyphs(row, left ? 17 : 52, 16))};
    }
    return table;
}

// The table in the file's bytes (the game's own writing: 20 items, names in quotes).
Table FileTable(const std::string& bytes) {
    Table table;
    size_t at = 0;
    for (Slot& slot : table) {
        const size_t comma = bytes.find(',', at);
        const size_t open = comma + 1, close = bytes.find('"', open + 1);
        if (comma == std::string::npos || close == std::string::npos) break;
        slot.score = bytes.substr(at, comma - at);
        slot.name = bytes.substr(open + 1, close - open - 1);
        if (slot.score == "0") slot.score = "";
        at = close + 2;
    }
    return table;
}

// The table with the result entered by the game's rule: the first empty slot, the place of the
// first equal score, or the first higher score, whichever comes first.
Table Entered(Table table, const Slot& result) {
    const int score = std::stoi(result.score);
    for (size_t k = 0; k < table.size(); ++k) {
        size_t slot = table.size();
        if (table[k].score.empty()) {
            slot = k;
        } else if (k >= 1 && score == std::stoi(table[k - 1].score)) {
            slot = k - 1;
        } else if (score < std::stoi(table[k].score)) {
            slot = k;
        }
        if (slot == table.size()) continue;
        std::move_backward(table.begin() + static_cast<long>(slot), table.end() - 1, table.end());
        table[slot] = result;
        return table;
    }
    return table;
}

std::string Show(const Table& table) {
    std::string text;
    for (const Slot& slot : table) text += "[" + slot.score + " " + slot.name + "]";
    return text;
}

size_t Filled(const Table& table) {
    return static_cast<size_t>(
        std::count_if(table.begin(), table.end(), [](const Slot& s) { return !s.name.empty(); }));
}

// Plays the game in the driver to its end menu.
testing::AssertionResult ToEndMenu(GameDriver& driver, const WonGame& game,
                                   const std::string& winner) {
    if (auto r = driver.TitleToOptions(); !r) return r;
    if (auto r = driver.PlayFromOptions(true); !r) return r;
    if (auto r = driver.AnswerMouseQuestion(false); !r) return r;
    const std::string loser = "ZED";
    if (auto r = game.secondWins ? driver.EnterNames(loser, winner, false)
                                 : driver.EnterNames(winner, loser, false);
        !r) {
        return r;
    }
    if (auto r = driver.PlayAll(game.moves, Choose::Keys); !r) return r;
    if (auto r = driver.WaitForWinner(winner); !r) return r;
    driver.Keys({"Space"});
    return driver.WaitForEndMenu();
}

}  // namespace

TEST(FilesSavedTogether, EightGamesWonAtOnceKeepEveryResult) {
    const std::array<WonGame, 8> games = {kSeven, kEight, kNine,  kSeven,
                                          kEight, kNine,  kSeven, kSeven};
    const std::array<std::string, 8> winners = {"ANNA", "BERT", "CARL", "DORA",
                                                "EMIL", "FAYE", "GINA", "HUGO"};
    TempDirectory dir;
    std::vector<std::unique_ptr<GameDriver>> drivers;
    for (size_t k = 0; k < games.size(); ++k) {
        drivers.push_back(std::make_unique<GameDriver>(std::vector<std::string>{}, dir.Path()));
    }
    std::mutex lock;
    std::vector<std::string> failures;
    auto eachAtOnce = [&](const std::function<testing::AssertionResult(size_t)>& step) {
        std::vector<std::thread> threads;
        for (size_t k = 0; k < games.size(); ++k) {
            threads.emplace_back([&, k] {
                testing::AssertionResult r = step(k);
                std::lock_guard<std::mutex> hold(lock);
                if (!r) failures.push_back(winners[k] + ": " + r.message());
            });
        }
        for (std::thread& thread : threads) thread.join();
    };
    eachAtOnce([&](size_t k) { return ToEndMenu(*drivers[k], games[k], winners[k]); });
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    ASSERT_TRUE(failures.empty());

    // Each game stopped at its end menu, with M waiting in its terminal's input; a failure on
    // the way leaves none of them stopped.
    struct Continue {
        std::vector<int> pids;
        ~Continue() {
            for (int pid : pids) kill(pid, SIGCONT);
        }
    } stopped;
    std::vector<int>& pids = stopped.pids;
    for (auto& driver : drivers) {
        const int pid = driver->pane.ProgramPid();
        ASSERT_GT(pid, 0);
        pids.push_back(pid);
        ASSERT_EQ(kill(pid, SIGSTOP), 0);
        ASSERT_TRUE(driver->pane.WaitFor([&] { return driver->pane.ProgramState() == 'T'; }));
        driver->Keys({"m"});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int pid : pids) kill(pid, SIGCONT);

    std::array<Table, 8> shown;
    eachAtOnce([&](size_t k) {
        testing::AssertionResult r = drivers[k]->WaitForTopTen();
        if (r) shown[k] = ShownTable(*drivers[k]->matched);
        return r;
    });
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    ASSERT_TRUE(failures.empty());

    // The saves took turns: the one that came k-th shows k results, the table before it with
    // its own result entered, and the last one's is the file.
    std::vector<size_t> order(games.size());
    for (size_t k = 0; k < games.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return Filled(shown[a]) < Filled(shown[b]); });
    Table before{};
    std::string saves;
    for (size_t turn = 0; turn < order.size(); ++turn) {
        const size_t k = order[turn];
        const Slot result{std::to_string(games[k].score), winners[k]};
        EXPECT_EQ(Show(shown[k]), Show(Entered(before, result)))
            << winners[k] << " saved " << turn + 1 << "th";
        before = shown[k];
        saves += " " + winners[k];
    }
    std::printf("the saves in the order they came:%s\n", saves.c_str());
    const std::optional<std::string> bytes = ReadBytes(dir.Path() + "/TOPSCORE.DAT");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(Filled(FileTable(*bytes)), games.size()) << *bytes;
    EXPECT_EQ(Show(FileTable(*bytes)), Show(before));
    // The game's own format: 20 items, names in quotes, CR LF.
    std::string written;
    for (const Slot& slot : before) {
        written += (written.empty() ? "" : ",") + (slot.score.empty() ? "0" : slot.score) + ",\"" +
                   slot.name + "\"";
    }
    EXPECT_EQ(*bytes, written + "\r\n");
}
