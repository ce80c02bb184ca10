// Terminal modes, the signals through the shared self-pipe (signal_pipe.h), and the crash handler.
#include "terminal/terminal_tty.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "console/end_signals.h"
#include "console/signal_pipe.h"

namespace tty {

namespace {

// The pipe's signals besides those that end the program (end_signals.h).
constexpr int kScreenSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Shared with the signal handlers: set before they are installed, only read by them.
struct termios gSaved;
bool gSavedValid = false;
SignalPipe gPipe;  // made once, kept for later starts
char gCrashRestore[256];
size_t gCrashRestoreLength = 0;
int gSavedStderr = -1;
int gOutput = -1;              // OpenOutput's descriptor
bool gOutputIsStdout = false;  // it is standard output made non-blocking
alignas(16) char gAltStack[64 * 1024];

struct sigaction gOldEnding[std::size(kEndingSignals)];
struct sigaction gOldScreen[std::size(kScreenSignals)];
struct sigaction gOldCrash[sizeof kCrashSignals / sizeof kCrashSignals[0]];

// Async-signal-safe only: write, fcntl, tcsetattr, dup2, raise.
void OnCrash(int signal) {
    ssize_t ignored =
        write(gOutput >= 0 ? gOutput : STDOUT_FILENO, gCrashRestore, gCrashRestoreLength);
    (void)ignored;
    if (gOutputIsStdout) fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) & ~O_NONBLOCK);
    if (gSavedValid) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    if (gSavedStderr >= 0) dup2(gSavedStderr, STDERR_FILENO);
    raise(signal);  // the handler was reset: the default action ends the program
}

void Install(int signal, void (*handler)(int), int flags, struct sigaction* old) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, old);
}

}  // namespace

bool SaveModes() {
    gSavedValid = tcgetattr(STDIN_FILENO, &gSaved) == 0;
    return gSavedValid;
}

void RawModes() {
    if (!gSavedValid) return;
    struct termios raw = gSaved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    // Ctrl-C is read as a byte; an interrupt key of the user's own still raises SIGINT.
    if (raw.c_cc[VINTR] == 0x03) raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void RestoreModes() {
    if (!gSavedValid) return;
    // TCSAFLUSH would first wait for the output to drain: for ever when nobody reads it.
    tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    tcflush(STDIN_FILENO, TCIFLUSH);
}

int OpenOutput() {
    if (gOutput >= 0) return gOutput;
    struct stat out;
    if (fstat(STDOUT_FILENO, &out) != 0) return -1;
    // O_NOCTTY: a session leader without a controlling terminal must not gain this one.
    int fd = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (const char* name = ttyname(STDOUT_FILENO)) {
            fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        }
    }
    struct stat again;
    if (fd >= 0 && (fstat(fd, &again) != 0 || again.st_rdev != out.st_rdev || !isatty(fd))) {
        close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        gOutput = fd;
        gOutputIsStdout = false;
        return gOutput;
    }
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return -1;
    if (!(flags & O_NONBLOCK)) {
        fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
        gOutputIsStdout = true;  // the flag is ours to take off again
    }
    gOutput = STDOUT_FILENO;
    return gOutput;
}

void CloseOutput() {
    if (gOutput < 0) return;
    int fd = gOutput;
    gOutput = -1;
    if (fd != STDOUT_FILENO) {
        close(fd);
    } else if (gOutputIsStdout) {
        fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) & ~O_NONBLOCK);
    }
    gOutputIsStdout = false;
}

int InstallSignals(const std::string& crashRestore) {
    if (gPipe.readEnd < 0 && !OpenSignalPipe(gPipe, true)) return -1;
    gCrashRestoreLength = std::min(crashRestore.size(), sizeof gCrashRestore);
    std::memcpy(gCrashRestore, crashRestore.data(), gCrashRestoreLength);

    stack_t stack;
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);  // a stack overflow can still be handled

    CatchSignals(gPipe, kEndingSignals, gOldEnding);
    CatchSignals(gPipe, kScreenSignals, gOldScreen);
    int i = 0;
    for (int s : kCrashSignals) {
        Install(s, OnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK, &gOldCrash[i++]);
    }
    return gPipe.readEnd;
}

void RemoveSignals() {
    ReleaseSignals(kEndingSignals, gOldEnding);
    ReleaseSignals(kScreenSignals, gOldScreen);
    int i = 0;
    for (int s : kCrashSignals) sigaction(s, &gOldCrash[i++], nullptr);
    while (NextSignal() != 0) {
    }
}

int NextSignal() {
    return ReadSignalPipe(gPipe);
}

bool EndsProgram(int signal) {
    return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), signal) !=
           std::end(kEndingSignals);
}

void StopSelf() {
    struct sigaction ours;
    Install(SIGTSTP, SIG_DFL, 0, &ours);
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, &old);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}

void MuteStderr() {
    if (gSavedStderr >= 0) return;
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    gSavedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (gSavedStderr >= 0) dup2(null, STDERR_FILENO);
    close(null);
}

void UnmuteStderr() {
    if (gSavedStderr < 0) return;
    dup2(gSavedStderr, STDERR_FILENO);
    close(gSavedStderr);
    gSavedStderr = -1;
}

bool StderrIsTheTerminal() {
    struct stat err, out;
    int fd = gSavedStderr >= 0 ? gSavedStderr : STDERR_FILENO;
    return isatty(fd) && fstat(fd, &err) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           err.st_rdev == out.st_rdev;
}

bool Size(int& rows, int& columns) {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return false;
    }
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

}  // namespace tty
