// The computer as a player: its options, and whole games against it through the program flow
// on the headless device, a person answering each turn as it comes.
#include "src/computer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "engine/engine.h"
#include "src/game.h"
#include "src/morvanta.h"
#include "tests/support/game_fixture.h"
#include "tests/support/helpers.h"
#include "tests/support/test_names.h"

namespace {

// ---- Options ----

struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    int used;  // what ReadComputerOption gives for args[0]
    int16_t player, level;
    uint64_t seed;
};

class ComputerOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ComputerOptions, ReadsTheSettingOrRefusesTheValue) {
    const OptionCase& c = GetParam();
    std::vector<char*> argv;
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    ComputerSetting setting;
    std::string problem;
    EXPECT_EQ(ReadComputerOption(static_cast<int>(argv.size()), argv.data(), 0, setting, problem),
              c.used);
    EXPECT_EQ(problem.empty(), c.used >= 0) << problem;
    EXPECT_EQ(setting.player, c.player);
    EXPECT_EQ(setting.level, c.level);
    EXPECT_EQ(setting.seed, c.seed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComputerOptions,
    ::testing::Values(OptionCase{"Second", {"--computer"}, 1, 2, 3, 0},
                      OptionCase{"First", {"--computer=first"}, 1, 1, 3, 0},
                      OptionCase{"LevelApart", {"--level", "5"}, 2, 0, 5, 0},
                      OptionCase{"LevelJoined", {"--level=1"}, 1, 0, 1, 0},
                      OptionCase{"SeedApart", {"--seed", "12345678901"}, 2, 0, 3, 12345678901},
                      OptionCase{"LevelZero", {"--level", "0"}, -1, 0, 3, 0},
                      OptionCase{"LevelSix", {"--level=6"}, -1, 0, 3, 0},
                      OptionCase{"LevelMissing", {"--level"}, -1, 0, 3, 0},
                      OptionCase{"LevelNotANumber", {"--level", "3x"}, -1, 0, 3, 0},
                      OptionCase{"LevelEmpty", {"--level="}, -1, 0, 3, 0},
                      OptionCase{"SeedNegative", {"--seed=-1"}, -1, 0, 3, 0},
                      OptionCase{"SeedTooLarge", {"--seed", "99999999999999999999"}, -1, 0, 3, 0},
                      OptionCase{"OtherComputerValue", {"--computer=second"}, 0, 0, 3, 0},
                      OptionCase{"LevelPrefix", {"--levels", "2"}, 0, 0, 3, 0}),
    CaseName());

// ---- Whole games ----

// The headless device with a person at it: whenever the game waits for the player and the
// script is used up, the person looks at the board and types the next column; once a game has
// been won the banner's key, MENU, the top ten's key, EXIT and the closing key follow.
class PersonAtTheKeyboard : public HeadlessDevice {
  public:
    std::function<int(const Position&)> person;
    int16_t computer = 2;
    // What the game showed while the computer had the move, by move number: the letter in the
    // column field, the first and last virtual time of the turn.
    std::map<int, char> fieldLetter;
    std::map<int, std::pair<double, double>> turnTime;
    // The computer's name field each time it changed, with the virtual time.
    std::vector<std::pair<double, std::string>> nameField;
    bool escWhileThinking = false;   // Esc pressed as the computer's first turn begins
    bool mousePromptSpoilt = false;  // the computer wrote over the mouse prompt
    // The record as the won game left it (the next game clears it).
    GameState won;

    void Wait(double deadline, bool idle, InputSink& sink) override {
        const GameState& game = Game();
        const int nameRow = computer == 1 ? 37 : 44;
        if (Video().rows == 50 && game.currentPlayer == 0) {
            const std::string field = Visible(RowCodes(nameRow, 14, 25));
            if (nameField.empty() || nameField.back().second != field) {
                nameField.emplace_back(Now(), field);
            }
        }
        if (game.currentPlayer == computer && !game.playerName[computer].empty() &&
            game.endChoice.empty()) {
            const char letter = static_cast<char>(Video().At(42, 14).code);
            if (letter >= 'A' && letter <= 'K') fieldLetter[game.moveCount] = letter;
            if (game.useMouse == "Y" && Board().Winner() < 0 &&
                Visible(RowCodes(42, 6, 22)) != "CLICK ON A COLUMN") {
                mousePromptSpoilt = true;
            }
            auto [it, fresh] = turnTime.try_emplace(game.moveCount, Now(), Now());
            if (!fresh) it->second.second = Now();
            if (fresh && escWhileThinking) {
                At(Now() + 0.01).Type("\x1b").WhenIdle();
                escWhileThinking = false;
            }
        }
        if (idle && ScriptDone() && !ended_) {
            const Position p = Board();
            if (p.Winner() >= 0) {
                won = game;
                Type(" m d ");
                ended_ = true;
            } else if (game.currentPlayer != computer && !game.playerName[1].empty() &&
                       !game.playerName[2].empty()) {
                // With the mouse a letter key alone chooses; by keys it is letter and Enter.
                const std::string letter(1, static_cast<char>('A' + person(p)));
                Type(game.useMouse == "Y" ? letter : letter + "\r");
            }
        }
        HeadlessDevice::Wait(deadline, idle, sink);
    }

    // The board of the game record.
    static Position Board() {
        Position p;
        for (int c = 0; c < kBoardColumns; ++c) {
            for (int r = 0; r < kBoardRows; ++r) {
                const int16_t owner = Game().cells[c * kBoardRows + r];
                if (owner != 0) p.Put(c, r, owner - 1);
            }
        }
        return p;
    }

  private:
    bool ended_ = false;
};

class ComputerGameTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        AttachDevice(&person);
        person.SetMouseAvailable(false);
        saved_ = Computer();
    }
    void TearDown() override {
        UseComputerSetting(saved_);
        GameTest::TearDown();
    }
    // A game from the title: the menus, the person's name when it is asked, then the turns.
    End PlayFromTheTitle(int16_t computerPlayer, int16_t level) {
        UseComputerSetting(ComputerSetting{computerPlayer, level, 2024, true});
        person.computer = computerPlayer;
        WriteFile("SOUND.DAT", "0,0\r\n");
        person.Type(" s a").Type("ann\r");
        return Run(RunGame);
    }
    // The name appeared a letter at a time, at a person's pace, then stood whole.
    void ExpectNameTyped() {
        std::vector<std::string> steps;
        double last = -1;
        for (const auto& [time, field] : person.nameField) {
            if (field.find_first_not_of(' ') == std::string::npos) continue;
            steps.push_back(field);
            if (last >= 0) {
                EXPECT_GE(time - last, 0.1) << field;
            }
            last = time;
        }
        ASSERT_EQ(steps.size(), 8u);
        for (std::size_t k = 0; k < steps.size(); ++k) {
            EXPECT_EQ(steps[k],
                      (std::string(kComputerName).substr(0, k + 1) + "            ").substr(0, 12));
        }
    }
    // The computer's moves must each have shown its letter in the field and taken at least half
    // a second, from its name in the turn box to its piece falling.
    void ExpectComputerTurnsShown(int16_t computerPlayer) {
        int turns = 0;
        for (const auto& [move, times] : person.turnTime) {
            if (move % 2 != computerPlayer - 1) continue;
            ++turns;
            EXPECT_GE(times.second - times.first, 0.5) << "move " << move;
            EXPECT_EQ(person.fieldLetter.count(move), 1u) << "move " << move;
        }
        EXPECT_GE(turns, 3);
    }

    PersonAtTheKeyboard person;

  private:
    ComputerSetting saved_;
};

// A person who plays the first column with room: the computer blocks and wins.
int Naive(const Position& p) {
    for (int c = 0; c < kEngineColumns; ++c) {
        if (p.CanPlay(c)) return c;
    }
    return 0;
}

TEST_F(ComputerGameTest, ComputerWinEntersNothingInTheTopTen) {
    WriteFile("TOPSCORE.DAT",
              "9,\"BOB\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n");
    person.person = Naive;
    ASSERT_EQ(PlayFromTheTitle(2, 3), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(person.won.playerName[1], "ANN");
    EXPECT_EQ(person.won.playerName[2], "COMPUTER");
    EXPECT_EQ(person.won.currentPlayer, 2);
    EXPECT_EQ(FileBytes("TOPSCORE.DAT"),
              "9,\"BOB\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\",0,\"\"\r\n");
    ExpectComputerTurnsShown(2);
    ExpectNameTyped();
    // The computer never chose a full column: each of its moves was one turn.
    EXPECT_EQ(Warbles(Tones()), 0);
}

// Esc pressed while the computer thinks waits, as for a person, for the look between turns:
// the computer's piece falls, then the program ends.
TEST_F(ComputerGameTest, EscWhileTheComputerThinksEndsTheProgramAfterItsMove) {
    person.person = Naive;
    person.escWhileThinking = true;
    ASSERT_EQ(PlayFromTheTitle(2, 3), End::ProgramEnded);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(Game().moveCount, 2);
    EXPECT_EQ(Game().columnHeight[0], 1);  // ANN's A1
    EXPECT_EQ(person.fieldLetter.count(1), 1u);
    EXPECT_EQ(FileBytes("SOUND.DAT"), "0,0\r\n");
}

// With the mouse there is no column field: the computer's turn leaves the prompt as it is and
// its piece simply falls.
TEST_F(ComputerGameTest, MousePlayShowsTheComputersMoveByItsPieceAlone) {
    person.SetMouseAvailable(true);
    person.person = Naive;
    UseComputerSetting(ComputerSetting{2, 2, 9, true});
    person.computer = 2;
    WriteFile("SOUND.DAT", "0,0\r\n");
    person.Type(" s a").Type("y").Type("ann\r");
    ASSERT_EQ(Run(RunGame), End::ProgramEnded);
    EXPECT_EQ(person.won.useMouse, "Y");
    EXPECT_EQ(person.won.currentPlayer, 2);
    EXPECT_GE(person.turnTime.size(), 3u);  // the prompt was looked at on the computer's turns
    EXPECT_FALSE(person.mousePromptSpoilt);
    EXPECT_EQ(Warbles(Tones()), 0);
}

TEST_F(ComputerGameTest, PersonsWinAgainstTheComputerFirstEntersTheTopTen) {
    Engine engine(18);
    person.person = [&engine](const Position& p) {
        SearchLimits limits;
        limits.maxDepth = 8;
        limits.maxNodes = 300'000;
        return engine.Search(p, limits).column;
    };
    ASSERT_EQ(PlayFromTheTitle(1, 1), End::ProgramEnded);
    EXPECT_EQ(person.won.playerName[1], "COMPUTER");
    EXPECT_EQ(person.won.playerName[2], "ANN");
    ASSERT_EQ(person.won.currentPlayer, 2);
    const std::string table = FileBytes("TOPSCORE.DAT");
    int pieces = 0;
    for (int16_t owner : person.won.cells) pieces += owner != 0;
    const std::string moves = std::to_string(pieces);
    EXPECT_EQ(table.substr(0, moves.size() + 7), moves + ",\"ANN\",") << table;
    ExpectComputerTurnsShown(1);
    ExpectNameTyped();
}

}  // namespace
