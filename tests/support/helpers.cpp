// The helpers shared by the test files.
#include "tests/support/helpers.h"

#include <algorithm>
#include <csignal>

#include "console/console.h"

// Waits for scripted keys, counts logged tones, makes screen codes comparable and makes file
// writes fail for a while.
std::string NextKey() {
    for (;;) {
        std::string key = PollKey();
        if (!key.empty()) return key;
    }
}

int CountTones(const std::vector<LoggedTone>& tones, double frequency) {
    int count = 0;
    for (const LoggedTone& tone : tones) count += tone.frequency == frequency ? 1 : 0;
    return count;
}

int Warbles(const std::vector<LoggedTone>& tones) {
    return (CountTones(tones, 1260) + CountTones(tones, 1530)) / 7;
}

std::string Visible(std::string codes) {
    std::replace(codes.begin(), codes.end(), '\0', ' ');
    return codes;
}

FileWritesFail::FileWritesFail() {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Ignored before the limit drops, since SIGXFSZ would by default end the process instead of
    // letting the write fail.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    // Only the soft limit falls; the hard one stays, so the destructor may raise it again.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
}

FileWritesFail::~FileWritesFail() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}
