// The data-file reader as the game reads TOPSCORE.DAT and SOUND.DAT. The input is written as
// both files in a directory of the target's own; the game reads them as it does at a won
// game and at the options menu, and what it read must hold:
// - every slot is empty (score 0, no name) or a score a won game can have (1 to 99) with a
//   name that has no line end in it;
// - the table saved and read back is the same table (a quote in a name comes back as an
//   apostrophe), as long as the saved file fits in what the reader reads;
// - the sound setting's count is 0 to 9, and the setting saved and read back is the same.
// A broken rule aborts, which libFuzzer (or the replay of the tests) reports with the input.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/replace.h"
#include "src/draw.h"
#include "src/game.h"
#include "src/morvanta.h"

namespace {

void Check(bool rule, const char* what) {
    if (rule) return;
    std::fprintf(stderr, "data_fuzz: broken rule: %s\n", what);
    std::abort();
}

// A directory in memory where there is one (/dev/shm), else in /tmp: each input is tried in it,
// and the working directory is given back afterwards (libFuzzer reads its corpus by relative
// names).
const std::string& OwnDirectory() {
    static const std::string directory = [] {
        std::string path = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        path += "/morvanta-data-fuzz.XXXXXX";
        if (!mkdtemp(path.data())) {
            std::perror("data_fuzz: working directory");
            std::exit(1);
        }
        return path;
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code error;
                                          std::filesystem::remove_all(OwnDirectory(), error);
                                      }) == 0;
    (void)removedAtExit;
    return directory;
}

// Works in the target's directory for the life of the object.
class InOwnDirectory {
  public:
    InOwnDirectory() : old_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        Check(old_ >= 0 && chdir(OwnDirectory().c_str()) == 0, "the working directory changes");
    }
    ~InOwnDirectory() {
        Check(fchdir(old_) == 0, "the working directory comes back");
        close(old_);
    }
    InOwnDirectory(const InOwnDirectory&) = delete;
    InOwnDirectory& operator=(const InOwnDirectory&) = delete;

  private:
    int old_;
};

void WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool SameTable(const TopTenTable& a, const TopTenTable& b) {
    return std::equal(a.begin(), a.end(), b.begin(), [](const ScoreEntry& x, const ScoreEntry& y) {
        return x.score == y.score && x.name == y.name;
    });
}

void CheckTopTen() {
    const TopTenTable table = ReadTopTen();
    TopTenTable expected = table;
    for (ScoreEntry& slot : expected) {
        Check(slot.score == 0 ? slot.name.empty() : slot.score >= 1 && slot.score <= 99,
              "a slot is empty or a score of 1 to 99");
        Check(slot.name.find_first_of("\r\n") == std::string::npos, "no line end in a name");
        std::replace(slot.name.begin(), slot.name.end(), '"', '\'');
    }
    Check(WriteTopTen(table), "the table is saved");
    std::error_code error;
    if (std::filesystem::file_size("TOPSCORE.DAT", error) > kLongestDataFileRead) return;
    Check(SameTable(ReadTopTen(), expected), "the saved table reads back the same");
}

void CheckSound() {
    ReadSoundSetting();
    const int16_t soundOff = Game().soundOff;
    const int16_t count = Game().soundToggleCount;
    Check(count >= 0 && count <= 9, "the switch count is 0 to 9");
    Check(SaveSoundSetting(soundOff, count), "the setting is saved");
    Game() = GameState{};
    ReadSoundSetting();
    Check(Game().soundOff == soundOff && Game().soundToggleCount == count,
          "the saved setting reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InOwnDirectory here;
    ResetRun();
    WriteInput("TOPSCORE.DAT", data, size);
    WriteInput("SOUND.DAT", data, size);
    CheckTopTen();
    CheckSound();
    return 0;
}
