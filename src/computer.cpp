// The computer's turn: the engine searches beside the game (thinking.h) while the game waits in
// the console (so blinking, input, signals and resizing go on), then the column is shown and
// counted as a person's would be. Only this thread calls the console.
#include "src/computer.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "console/console.h"
#include "console/printable.h"
#include "engine/engine.h"
#include "src/game.h"
#include "src/record.h"
#include "src/thinking.h"

namespace {

constexpr int kLeastMilliseconds = 500;     // so a person can follow
constexpr int kWaitSliceMilliseconds = 10;  // between the questions to the search
constexpr int kLetterMilliseconds = 300;    // the letter in the field before the piece falls

std::optional<Random> computerRandom;  // made from the seed at the first move

Random& TheRandom() {
    if (!computerRandom) {
        const ComputerSetting& setting = Computer();
        computerRandom.emplace(setting.seeded ? setting.seed
                                              : (uint64_t{std::random_device{}()} << 32) ^
                                                    std::random_device{}());
    }
    return *computerRandom;
}

// The board of the record as the engine sees it: player 1 moved first.
Position PositionOfGame() {
    const GameState& game = Game();
    Position position;
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 0; r < kBoardRows; ++r) {
            const int16_t owner = game.cells[c * kBoardRows + r];
            if (owner == 1 || owner == 2) position.Put(c, r, owner - 1);
        }
    }
    return position;
}

// A whole number from text, false when it is not one or lies outside from..to.
bool ReadNumber(const char* text, long long from, long long to, long long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= from && value <= to && text[0] != ' ';
}

}  // namespace

ComputerSetting& Computer() {
    static ComputerSetting setting;
    return setting;
}

int ReadComputerOption(int argc, char** argv, int index, ComputerSetting& setting,
                       std::string& problem) {
    const char* arg = argv[index];
    if (std::strcmp(arg, "--computer") == 0) {
        setting.player = 2;
        return 1;
    }
    if (std::strcmp(arg, "--computer=first") == 0) {
        setting.player = 1;
        return 1;
    }
    for (const char* name : {"--level", "--seed"}) {
        const std::size_t length = std::strlen(name);
        if (std::strncmp(arg, name, length) != 0) continue;
        const char* value = nullptr;
        int used = 1;
        if (arg[length] == '=') {
            value = arg + length + 1;
        } else if (arg[length] == '\0') {
            value = index + 1 < argc ? argv[index + 1] : nullptr;
            used = 2;
        } else {
            continue;
        }
        const bool level = name[2] == 'l';
        long long number = 0;
        if (!ReadNumber(value, level ? kLowestLevel : 0, level ? kHighestLevel : INT64_MAX,
                        number)) {
            const std::string range = level
                                          ? "a level from " + std::to_string(kLowestLevel) +
                                                " to " + std::to_string(kHighestLevel)
                                          : "a whole number from 0 to " + std::to_string(INT64_MAX);
            problem = value == nullptr ? std::string(name) + " needs " + range
                                       : std::string(name) + " takes " + range + ", not '" +
                                             Printable(value) + "'";
            return -1;
        }
        if (level) {
            setting.level = static_cast<int16_t>(number);
        } else {
            setting.seed = static_cast<uint64_t>(number);
            setting.seeded = true;
        }
        return used;
    }
    return 0;
}

void UseComputerSetting(const ComputerSetting& setting) {
    Computer() = setting;
    computerRandom.reset();
}

bool ComputerPlays(int16_t player) {
    return Computer().player != 0 && Computer().player == player;
}

void PlayComputerTurn(std::string& columnChoice) {
    ShowComputerPrompt();
    int column = -1;
    {
        Thinking thinking(PositionOfGame(), Computer().level, TheRandom());
        int waited = 0;
        bool ready = false;
        while (!ready || waited < kLeastMilliseconds) {
            WaitMilliseconds(kWaitSliceMilliseconds);
            waited += kWaitSliceMilliseconds;
            if (!ready) ready = thinking.Ready();
        }
        column = thinking.Column();
    }
    EnterComputerColumn(columnChoice, column);
    WaitMilliseconds(kLetterMilliseconds);
}

void ForgetComputerGame() {
    if (Computer().player != 0) ForgetEngineGame();
}
