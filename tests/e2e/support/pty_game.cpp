// The game on a pseudo-terminal of the test's own, its output read into libvterm on demand.
#include "tests/e2e/support/pty_game.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Encodes one code point as UTF-8, the range choosing one to four bytes. U+2588 takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x16 and 0x80 | 0x08 give E2 96 88.
std::string Utf8(uint32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

PtyGame::PtyGame(const std::string& directory, int rows, int columns, PtyKind kind, PtyUser user)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // On failure pid_ stays -1, so Started() is false and the destructor has no process to end.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(master_, &modesBefore_);
    // The game must not inherit the master: while it held a copy, closing the test's end would not
    // hang up the terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);  // the copies on 0, 1 and 2 are the game's
    const int slave = slave_;
    pid_ = fork();
    if (pid_ == 0) {
        // A session of its own either way: with the pseudo-terminal as its controlling terminal,
        // or with none at all (the pseudo-terminal is then only where its input and output are).
        setsid();
        // TIOCSCTTY needs a session leader that has no controlling terminal yet, which is what
        // setsid() has just made of this process.
        if (kind == PtyKind::Controlling && ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
        // A slave numbered 0 to 2 is itself one of the standard descriptors, and closing it would
        // take that stream from the game.
        if (slave > STDERR_FILENO) close(slave);
        if (chdir(directory.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("COLORTERM");
        if (user == PtyUser::Nobody) {
            execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                   MORVANTA_BINARY, static_cast<char*>(nullptr));
        } else {
            execl(MORVANTA_BINARY, MORVANTA_BINARY, static_cast<char*>(nullptr));
        }
        // Reached only when exec failed. _exit keeps the forked copy of the test from running its
        // exit handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    // Drain() relies on this: its last read must fail at once when nothing is left, not wait for
    // more output.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyGame::~PtyGame() {
    // WaitForEnd() sets pid_ to -1 once it has reaped the game. Without this test, kill(-1) would
    // signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

void PtyGame::Send(const std::string& bytes) const {
    ssize_t ignored = write(master_, bytes.data(), bytes.size());
    (void)ignored;
}

size_t PtyGame::Drain() {
    size_t total = 0;
    char buffer[8192];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        vterm_input_write(vt_.get(), buffer, static_cast<size_t>(n));
        total += static_cast<size_t>(n);
    }
    return total;
}

bool PtyGame::ReadUntil(const std::function<bool()>& ready, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Draining comes before the test, so `ready` judges the newest screen and is asked at
        // least once, even with `seconds` at 0.
        Drain();
        if (ready()) return true;
        if (Clock::now() >= until) return false;
        pollfd in{master_, POLLIN, 0};
        // Wakes as soon as output arrives; the 20 ms cap keeps the deadline checked while the game
        // is silent.
        poll(&in, 1, 20);
    }
}

void PtyGame::ReadUntilQuiet(double quiet, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    // Each read that brings bytes restarts the quiet period: with `quiet` 0.2, output at 0.15 s
    // moves the end to about 0.35 s.
    while (Clock::now() < until && Clock::now() - last < std::chrono::duration<double>(quiet)) {
        if (Drain() > 0) last = Clock::now();
        pollfd in{master_, POLLIN, 0};
        poll(&in, 1, 10);
    }
}

int PtyGame::Unread() const {
    int count = 0;
    if (ioctl(master_, FIONREAD, &count) != 0) return -1;
    return count;
}

std::string PtyGame::Row(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell;
        // Rows count from 1 here and from 0 in libvterm; `column` is already counted from 0.
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
        // An empty cell holds 0 and becomes a space, so later columns keep their place. Only the
        // cell's first code point is taken, without combining marks.
        text += Utf8(cell.chars[0] == 0 ? U' ' : cell.chars[0]);
    }
    return text;
}

// Looks at the screen as the last Drain() left it, one row at a time: text that runs over two rows
// is not found.
bool PtyGame::Shows(const std::string& text) const {
    for (int row = 1; row <= rows_; ++row) {
        if (Row(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string PtyGame::Dump() const {
    std::string all;
    for (int row = 1; row <= rows_; ++row) all += Row(row) + "\n";
    return all;
}

termios PtyGame::Modes() const {
    termios modes{};
    tcgetattr(master_, &modes);  // a master reports the modes of its terminal side
    return modes;
}

int PtyGame::SharedFlags() const {
    // fork and dup2 copy descriptors, not the open file behind them, so a flag the game sets on
    // its standard input shows up here.
    return fcntl(slave_, F_GETFL);
}

int PtyGame::WaitForEnd(double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The pid may be reused once reaped, so it is forgotten; Started() is false from here
            // on.
            pid_ = -1;
            // A game killed by SIGKILL (9) gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}
