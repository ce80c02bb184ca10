// Two players on two terminals, as over ssh: the real program in a tmux session of its own
// server, and two tmux clients attached to it, each running in an 80 x 50 terminal of its own
// (an outer tmux session). Each player types into their own terminal; both terminals must
// show the same screens throughout, and the game's result and TOPSCORE.DAT must be right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/game_driver.h"

namespace {

constexpr const char* kServerConfig =
    "set -g status off\n"
    "set -g remain-on-exit on\n"
    // Every client then sees the window at the size of the smallest one.
    "set -g window-size smallest\n";
constexpr const char* kTerminalConfig =
    "set -g status off\n"
    "set -g default-terminal tmux-256color\n";

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The game in a tmux session "morvanta" of a server of its own, and two terminals, each a
// session of another server, whose one pane runs `tmux attach -t morvanta`.
class SharedSession {
  public:
    explicit SharedSession(const std::string& directory) {
        static std::atomic<int> counter{0};
        char dir[] = "/tmp/morvanta-shared-XXXXXX";
        dir_ = mkdtemp(dir) ? dir : "/tmp";
        const std::string tag = std::to_string(getpid()) + "-" + std::to_string(counter++);
        server_ = "morvanta-shared-" + tag;
        std::ofstream(dir_ + "/server.conf") << kServerConfig;
        std::ofstream(dir_ + "/terminal.conf") << kTerminalConfig;
        const std::string game =
            "cd " + Quote(directory) + " && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
            kQuietAudio + " " + Quote(MORVANTA_BINARY) + "; echo $? > " + Quote(dir_ + "/status");
        Server({"new-session", "-d", "-s", "morvanta", "-x", std::to_string(kPaneColumns), "-y",
                std::to_string(kPaneRows), game});
        for (int k = 0; k < 2; ++k) {
            terminals_.push_back("morvanta-terminal-" + tag + "-" + std::to_string(k));
            const std::string attach = "exec env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " +
                                       Quote(server_) + " -f " + Quote(dir_ + "/server.conf") +
                                       " attach -t morvanta";
            Terminal(k, {"new-session", "-d", "-s", "t", "-x", std::to_string(kPaneColumns), "-y",
                         std::to_string(kPaneRows), attach});
        }
    }
    ~SharedSession() {
        for (int k = 0; k < 2; ++k) Terminal(k, {"kill-server"});
        Server({"kill-server"});
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    SharedSession(const SharedSession&) = delete;
    SharedSession& operator=(const SharedSession&) = delete;

    // Keys typed into terminal `k` (tmux's key names).
    void Keys(int k, const std::vector<std::string>& keys) {
        std::vector<std::string> args = {"send-keys", "-t", "t"};
        args.insert(args.end(), keys.begin(), keys.end());
        Terminal(k, args);
    }
    void Type(int k, const std::string& text) { Terminal(k, {"send-keys", "-t", "t", "-l", text}); }
    // What terminal `k` shows, with its colours.
    std::string Capture(int k) {
        return Terminal(k, {"capture-pane", "-p", "-e", "-N", "-t", "t"});
    }
    // The clients attached to the game's session, as "WIDTHxHEIGHT" each.
    std::string Clients() {
        return Server({"list-clients", "-t", "morvanta", "-F", "#{client_width}x#{client_height}"});
    }
    std::string WindowSize() {
        return Server(
            {"display-message", "-p", "-t", "morvanta", "#{window_width}x#{window_height}"});
    }
    // The program's exit status, once it has ended.
    bool Ended(int& status) {
        std::ifstream in(dir_ + "/status");
        return static_cast<bool>(in >> status);
    }

  private:
    std::string Server(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"tmux", "-L", server_, "-f", dir_ + "/server.conf"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv).out;
    }
    std::string Terminal(int k, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"tmux", "-L", terminals_[static_cast<size_t>(k)], "-f",
                                         dir_ + "/terminal.conf"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv).out;
    }

    std::string dir_, server_;
    std::vector<std::string> terminals_;
};

class TwoTerminals : public ::testing::Test {
  protected:
    // Both terminals show the same picture, and it satisfies `ready`; false after `seconds`.
    // (The two captures are taken one after the other, so a blink between them is waited out.)
    testing::AssertionResult BothShow(int screenRows, const std::string& what,
                                      const std::function<bool(const GameScreen&)>& ready,
                                      double seconds = 15) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string first, second;
        for (;;) {
            first = session.Capture(0);
            second = session.Capture(1);
            if (first == second &&
                ready(GameScreen(ParseCapture(first, kPaneColumns), screenRows))) {
                return testing::AssertionSuccess();
            }
            if (std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return testing::AssertionFailure()
               << (first == second ? "" : "the terminals differ; ") << "waiting for " << what
               << "; the first terminal:\n"
               << GameScreen(ParseCapture(first, kPaneColumns), screenRows).Dump()
               << "the second:\n"
               << GameScreen(ParseCapture(second, kPaneColumns), screenRows).Dump();
    }
    testing::AssertionResult BothShowText(int screenRows, int row, int column,
                                          const std::string& text) {
        return BothShow(screenRows, "'" + text + "'",
                        [&](const GameScreen& s) { return s.Shows(row, column, text); });
    }
    // A move typed by the player whose turn it is, into their own terminal; then the piece in
    // its cell and the next turn (or the banner) on both.
    testing::AssertionResult Move(char letter) {
        const int mover = board.player;
        const int column = letter - 'A';
        session.Keys(mover - 1, {std::string(1, static_cast<char>(letter - 'A' + 'a')), "Enter"});
        const bool won = board.Drop(column);
        const int row = board.height[static_cast<size_t>(column)];
        if (!won) board.player = 3 - mover;
        const std::string next = board.names[static_cast<size_t>(board.player)];
        return BothShow(
            kBoardScreen, std::string("the piece in ") + letter + std::to_string(row),
            [&](const GameScreen& s) {
                return IsFullBlock(s.At(47 - 4 * row, 34 + 4 * column),
                                   mover == 1 ? kLightGreen : kYellow) &&
                       (won ? s.Shows(38, 6, "   W I N N E R   ")
                            : s.Shows(36, CentredNameColumn(static_cast<int>(next.size())), next));
            });
    }

    TempDirectory dir;
    SharedSession session{dir.Path()};
    BoardModel board;
};

TEST_F(TwoTerminals, EachPlayerTypesInTheirOwnAndBothSeeTheSameGame) {
    ASSERT_TRUE(BothShowText(kMenuScreen, 6, 32, "  R O R A Z U V I  "));
    EXPECT_EQ(session.Clients(), "80x50\n80x50\n");
    EXPECT_EQ(session.WindowSize(), "80x50\n");

    // The first player takes the game through the menus.
    session.Keys(0, {"Space"});
    ASSERT_TRUE(BothShowText(kMenuScreen, 24, 22, "(S = START NOW)        (I = INFORMATION)"));
    session.Keys(0, {"s"});
    ASSERT_TRUE(BothShowText(kMenuScreen, 6, 19, "P R O F E S S I O N A L"));
    session.Keys(0, {"Space"});
    ASSERT_TRUE(BothShowText(kMenuScreen, 5, 30, "G A M E   O P T I O N S"));
    session.Keys(0, {"a"});
    ASSERT_TRUE(BothShowText(kBoardScreen, 44, 3, "  Y = YES      N = NO  "));
    session.Keys(0, {"n"});
    ASSERT_TRUE(BothShowText(kBoardScreen, 49, 44, "KEYBOARD IS ACTIVATED"));

    // Each types their own name.
    board.names = {"", "ANN", "BOB"};
    ASSERT_TRUE(BothShowText(kBoardScreen, 34, 3, "   1ST PLAYER'S NAME   "));
    session.Type(0, "ANN");
    session.Keys(0, {"Enter"});
    ASSERT_TRUE(BothShowText(kBoardScreen, 41, 3, "   2ND PLAYER'S NAME   "));
    session.Type(1, "BOB");
    session.Keys(1, {"Enter"});
    ASSERT_TRUE(BothShowText(kBoardScreen, 36, CentredNameColumn(3), "ANN"));

    // BOB's four in column B, ANN's three in A and one in C: the eighth move wins.
    for (char letter : std::string("ABABABCB")) {
        ASSERT_TRUE(Move(letter)) << "move " << board.moves;
    }
    ASSERT_TRUE(board.won);
    ASSERT_TRUE(BothShowText(kBoardScreen, 40, CentredNameColumn(3), "BOB"));

    // The winner hits the space bar, the first player quits.
    session.Keys(1, {"Space"});
    ASSERT_TRUE(BothShowText(kBoardScreen, 42, 6, "   [ Q ]  QUIT   "));
    session.Keys(0, {"q"});
    ASSERT_TRUE(BothShow(kMenuScreen, "BOB first in the top ten", [](const GameScreen& s) {
        if (!s.Shows(3, 24, "T H E   T O P   T E N   S C O R E S")) return false;
        for (int row = 1; row <= kMenuScreen; ++row) {
            const std::string text = s.Glyphs(row, 1, kPaneColumns);
            if (text.find("BOB") != std::string::npos && text.find('8') != std::string::npos) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(ReadBytes(dir.Path() + "/TOPSCORE.DAT"),
              "8,\"BOB\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n");
    session.Keys(1, {"Space"});
    ASSERT_TRUE(BothShowText(kMenuScreen, 7, 32, "   T H E   E N D   "));
    session.Keys(0, {"Enter"});
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!session.Ended(status) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, 0);
}

}  // namespace
