// The terminal device: one poll on the tty and the signal pipe is the only place it sleeps.
//
// Output never blocks the program: it is written to the terminal opened again without blocking
// (terminal_tty.h OpenOutput), and what the terminal does not take waits in one queue, which the
// poll waits to write beside input and signals. While the queue holds the rest of a frame no new
// frame is painted: once it has drained, the newest frame is painted against the last one
// painted, so a reader that stalls and comes back sees the current screen and the queue never
// holds much more than one frame. At the end the restoring bytes follow the rest of the sequence
// being written and wait a moment at most (not at all for a queue stuck that long); the modes
// are restored without waiting for output to drain, and standard error stays muted when it is
// that terminal and the terminal took nothing (an exit note would block the end for ever).
#include "terminal/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/printable.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_tty.h"

namespace {

constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr double kEscDelay = 0.025;   // a lone Esc: nothing follows it within this time
constexpr double kAnswerWait = 0.2;   // the terminal's answers at start come within this time
constexpr double kLateAnswers = 2.0;  // answers later than that are still taken out this long
// The end's restoring bytes wait this long at most for a slow terminal; one that has taken
// nothing for this long already is not waited for at all.
constexpr double kRestoreWait = 0.05;

double MonotonicSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Whether the terminal takes UTF-8: the locale's character set, or, when that locale is not
// installed (the C library then falls back to ASCII), what its name says.
bool Utf8Locale() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return true;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string v = value;
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool named = v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
        return named && std::setlocale(LC_CTYPE, nullptr) != nullptr &&
               std::strcmp(std::setlocale(LC_CTYPE, nullptr), "C") == 0;
    }
    return false;
}

// The rest of bytes written only in part: how many of them must still go for the sequence (or
// the run of glyphs) the terminal is in the middle of to be complete. The next ESC starts a
// new one; the ESC of a string terminator (ESC and a backslash) still belongs to its string.
size_t RestOfItem(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') continue;
        return i + 1 < bytes.size() && bytes[i + 1] == '\\' ? i + 2 : i;
    }
    return bytes.size();
}

// Whether a display is there for a window of the game's own.
bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

TerminalDevice::TerminalDevice(bool mouseWanted) : mouseWanted_(mouseWanted) {
    clockStart_ = MonotonicSeconds();
}

TerminalDevice::~TerminalDevice() {
    Restore();
}

bool TerminalDevice::Start(std::string& error) {
    if (started_) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !tty::SaveModes()) {
        error = "standard input and output must be a terminal";
        return false;
    }
    const char* term = std::getenv("TERM");
    TerminalCaps caps = ReadTerminalCaps(term);
    if (!caps.cursorAddressing) {
        error = term == nullptr || *term == '\0'
                    ? "TERM is not set; the game needs a terminal that can place its cursor"
                    : "the terminal '" + Printable(term, 64) +
                          "' cannot place its cursor, which the game needs";
        return false;
    }
    // From here until Restore nothing may write on the screen behind the painter's back.
    tty::MuteStderr();
    audio_.Init();  // no audio: the game runs silent
    int rows = terminalRows_, columns = terminalColumns_;
    tty::Size(rows, columns);
    UseCapabilities(caps);
    // A crash cannot tell whether the window was made larger for the screen: a window smaller
    // than the board's gets the size it had at start.
    std::string crashRestore = std::string(kMouseOff) + "\x1b[0m" + showCursor_ + leaveAlternate_;
    if (rows < kMaxRows || columns < kColumns) crashRestore += WindowSizeBytes(rows, columns);
    signalFd_ = tty::InstallSignals(crashRestore);
    started_ = true;
    Enter();
    if (term != nullptr && depth_ != ColourDepth::Palette256 && depth_ != ColourDepth::Direct &&
        WorthAskingColours(term, caps.colours)) {
        AskColours(caps);
    }
    Resized();
    return true;
}

void TerminalDevice::UseCapabilities(const TerminalCaps& caps) {
    depth_ = DepthForColours(ChooseColours(caps.colours, std::getenv("COLORTERM"), nullptr));
    mouse_ = mouseWanted_ && caps.mouse;
    enterAlternate_ = caps.enterAlternate;
    leaveAlternate_ = caps.leaveAlternate;
    hideCursor_ = caps.hideCursor;
    showCursor_ = caps.showCursor;
    utf8_ = Utf8Locale();
    windowOffered_ = HaveDisplay();
    painter_ = std::make_unique<ScreenPainter>(depth_, utf8_, windowOffered_);
    decoder_ = std::make_unique<InputDecoder>(utf8_);
}

// Asks the terminal for its colours and waits a moment for the answers (a terminal that
// answers nothing costs that moment once). Keys typed meanwhile are kept; answers that come
// later still never reach the game.
void TerminalDevice::AskColours(const TerminalCaps& caps) {
    auto query = std::make_unique<TerminalQuery>();
    Write(TerminalQuery::Question());
    double deadline = Now() + kAnswerWait;
    std::string typed;
    while (!query->Answered() && !gone_) {
        double left = deadline - Now();
        if (left <= 0) break;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd_, POLLIN, 0}};
        int ready = poll(fds, signalFd_ >= 0 ? 2 : 1, static_cast<int>(std::ceil(left * 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && signalFd_ >= 0 && (fds[1].revents & POLLIN)) break;  // the first wait
        if (ready <= 0 || !(fds[0].revents & POLLIN)) break;
        char buffer[1024];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;  // a hang-up: the first wait finds it
        typed += query->Feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
    ColourDepth depth =
        DepthForColours(ChooseColours(caps.colours, std::getenv("COLORTERM"), query.get()));
    if (depth != depth_) {
        depth_ = depth;
        painter_ = std::make_unique<ScreenPainter>(depth_, utf8_, windowOffered_);
    }
    if (query->Answered()) {
        typed += query->Release();
    } else {
        lateAnswers_ = std::move(query);
        lateUntil_ = Now() + kLateAnswers;
    }
    if (!typed.empty()) {
        decoder_->Feed(typed, events_);
        if (decoder_->Pending()) escDeadline_ = Now() + kEscDelay;
    }
}

void TerminalDevice::Restore() {
    if (!started_) return;
    audio_.Shutdown();
    Leave();
    tty::RemoveSignals();
    // A line on a terminal that has stopped reading would hold the program's end for ever.
    if (!stalled_ || !tty::StderrIsTheTerminal()) tty::UnmuteStderr();
    started_ = false;
}

// The game's terminal modes and screen: raw keys, alternate screen, no cursor, mouse reports.
void TerminalDevice::Enter() {
    tty::RawModes();
    int out = tty::OpenOutput();
    out_ = out >= 0 ? out : STDOUT_FILENO;
    Write(enterAlternate_ + hideCursor_ + (mouse_ ? kMouseOn : ""));
    painter_->Forget();
}

// The terminal as it was: no mouse reports, plain colours, a clear screen with its cursor.
// A window made larger for the screen gets its old size back. Of a frame the terminal has
// not taken whole only the end of the sequence it is in goes first; and a terminal that takes
// nothing for a moment is given up on (its modes are restored all the same).
void TerminalDevice::Leave() {
    int rows = terminalRows_, columns = terminalColumns_;
    tty::Size(rows, columns);
    // A queue the terminal has taken nothing of for that long: its reader has stopped.
    bool stopped = !pending_.empty() && Now() - lastTaken_ >= kRestoreWait;
    if (!pending_.empty()) pending_.resize(RestOfItem(pending_));
    repaint_ = false;
    Write((mouse_ ? std::string(kMouseOff) : std::string()) + "\x1b[0m\x1b[H\x1b[2J" + showCursor_ +
          leaveAlternate_ + sizeRequest_.GiveBack(rows, columns));
    if (!stopped) FlushWithin(kRestoreWait);
    stalled_ = !pending_.empty();
    pending_.clear();
    tty::CloseOutput();  // a standard output made non-blocking is handed back blocking
    out_ = -1;
    tty::RestoreModes();
}

// Output goes through one queue: what the terminal does not take at once waits there, and the
// device never blocks in a write (a signal or Ctrl-C must be acted on whatever the terminal does).
void TerminalDevice::Write(const std::string& bytes) {
    if (gone_) return;
    pending_ += bytes;
    Flush();
}

// Writes as much of the queue as the terminal takes now.
void TerminalDevice::Flush() {
    if (out_ < 0) return;  // handed back (Ctrl-Z): the queue waits for the terminal again
    size_t at = 0;
    while (at < pending_.size() && !gone_) {
        ssize_t n = write(out_, pending_.data() + at, pending_.size() - at);
        if (n > 0) {
            at += static_cast<size_t>(n);
            lastTaken_ = Now();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || errno == EAGAIN) {
            break;
        } else {
            gone_ = true;  // the terminal went away (EIO, EPIPE): a hang-up follows
        }
    }
    if (gone_) {
        pending_.clear();
    } else {
        pending_.erase(0, at);
    }
}

// Flushes, waiting up to `seconds` for the terminal to take the queue.
void TerminalDevice::FlushWithin(double seconds) {
    const double until = MonotonicSeconds() + seconds;
    Flush();
    while (!pending_.empty() && !gone_) {
        double left = until - MonotonicSeconds();
        if (left <= 0) break;
        pollfd out{out_, POLLOUT, 0};
        if (poll(&out, 1, static_cast<int>(std::ceil(left * 1000))) == 0) break;
        Flush();
    }
}

bool TerminalDevice::Present(const Frame& frame) {
    lastVideo_ = *frame.video;
    lastFrame_ = frame;
    lastFrame_.video = &lastVideo_;
    haveFrame_ = true;
    Show();
    return painter_->Fits(lastVideo_.rows);
}

// The last frame, or the message that the terminal is too small for it. While the terminal has
// not yet taken what was written before, nothing more is painted: the terminal is only marked
// to be brought up to date, and once the queue has drained it is painted the frame that is the
// newest then (a frame never shown is simply replaced by the next).
void TerminalDevice::Show() {
    if (!pending_.empty()) {
        repaint_ = true;
        return;
    }
    repaint_ = false;
    if (!haveFrame_) return;
    if (painter_->Fits(lastVideo_.rows)) {
        Write(painter_->Paint(lastFrame_));
    } else {
        ShowTooSmall();
    }
}

// The terminal is too small for the screen: it is asked to grow (where it lets a program ask),
// and the message says so until it is large enough.
void TerminalDevice::ShowTooSmall() {
    Write(sizeRequest_.Ask(lastVideo_.rows, terminalRows_, terminalColumns_) +
          painter_->TooSmall(lastVideo_.rows));
}

double TerminalDevice::Now() {
    return MonotonicSeconds() - clockStart_;
}

// The terminal has a new size (or shows something unknown): the last frame again, in full, or
// the message that it is too small.
void TerminalDevice::Resized() {
    int rows = 24, columns = 80;
    tty::Size(rows, columns);
    terminalRows_ = rows;
    terminalColumns_ = columns;
    painter_->Resize(rows, columns);
    Show();
}

void TerminalDevice::Wait(double deadline, bool, InputSink& sink) {
    if (!events_.empty() && Deliver(sink)) return;  // keys typed while the terminal was asked
    for (;;) {
        bool delivered = false;
        for (int s; (s = tty::NextSignal()) != 0;) delivered |= HandleSignal(s, sink);
        if (delivered) return;
        if (gone_) {
            sink.Stop(128 + SIGHUP);
            return;
        }
        double now = Now();
        audio_.CloseIfQuiet(now);
        double until = std::min(deadline, audio_.CloseTime());
        if (decoder_->Pending()) until = std::min(until, escDeadline_);
        timespec timeout{0, 0};
        if (until > now && until < 1e9) {
            double wait = until - now;
            timeout.tv_sec = static_cast<time_t>(wait);
            timeout.tv_nsec = static_cast<long>((wait - std::floor(wait)) * 1e9);
        }
        // Input, signals, and room for output that waits.
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {signalFd_, POLLIN, 0}, {out_, POLLOUT, 0}};
        if (signalFd_ < 0) fds[1].fd = -1;
        if (pending_.empty()) fds[2].fd = -1;
        bool forever = until >= 1e9;
        int ready = ppoll(fds, 3, forever ? nullptr : &timeout, nullptr);
        if (ready > 0 && (fds[2].revents & (POLLOUT | POLLHUP | POLLERR))) {
            Flush();
            if (pending_.empty() && repaint_) Show();
        }
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && ReadInput(sink)) {
            return;
        }
        if (ready > 0 && (fds[1].revents & POLLIN)) continue;
        now = Now();
        if (decoder_->Pending() && now >= escDeadline_) {
            decoder_->Flush(events_);
            if (Deliver(sink)) return;
        }
        if (now >= deadline) return;
    }
}

// Reads what the terminal sent; true when the sink was given something.
bool TerminalDevice::ReadInput(InputSink& sink) {
    char buffer[4096];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) {
        gone_ = true;  // end of input: the terminal is gone
        sink.Stop(128 + SIGHUP);
        return true;
    }
    std::string_view input(buffer, static_cast<size_t>(n));
    std::string rest;
    if (lateAnswers_) {
        // Answers to the start's questions are no keys. A short start of a sequence (a lone
        // Esc, Alt and a key) is handed on at once.
        rest = lateAnswers_->Feed(input);
        if (lateAnswers_->Answered() || Now() >= lateUntil_ || lateAnswers_->Holding() < 3) {
            rest += lateAnswers_->Release();
        }
        if (lateAnswers_->Answered() || Now() >= lateUntil_) lateAnswers_.reset();
        input = rest;
    }
    decoder_->Feed(input, events_);
    if (decoder_->Pending()) escDeadline_ = Now() + kEscDelay;
    return Deliver(sink);
}

bool TerminalDevice::Deliver(InputSink& sink) {
    bool any = !events_.empty();
    for (const InputEvent& e : events_) {
        int row = e.row - painter_->Top(), column = e.column - painter_->Left();
        switch (e.kind) {
            case InputEvent::Kind::Key:
                sink.Key(e.key);
                break;
            case InputEvent::Kind::MouseMoved:
                if (mouse_) sink.MouseMoved(row, column);
                break;
            case InputEvent::Kind::MouseButton:
                if (mouse_) sink.MouseButtonChanged(e.button, e.pressed, row, column);
                break;
            case InputEvent::Kind::Interrupt:
                sink.Stop(128 + SIGINT);
                break;
        }
    }
    events_.clear();
    return any;
}

// One signal from the pipe; true when the PC must look again (it ends, or the screen changed).
bool TerminalDevice::HandleSignal(int signal, InputSink& sink) {
    switch (signal) {
        case SIGINT:
        case SIGTERM:
        case SIGHUP:
        case SIGQUIT:
            sink.Stop(128 + signal);
            return true;
        case SIGWINCH:
            Resized();
            sink.DisplayChanged();
            return true;
        case SIGTSTP:
            Suspend();
            sink.DisplayChanged();
            return true;
        case SIGCONT:
            // Continued (after Ctrl-Z, or a stop we never saw): the terminal may show anything.
            Enter();
            Resized();
            sink.DisplayChanged();
            return true;
        case SIGPIPE:
            // Our own write to a terminal that has gone away: the hang-up path, as for any
            // other failed write. Sent by someone else: an end like any other signal's.
            sink.Stop(128 + (gone_ ? SIGHUP : SIGPIPE));
            return true;
        default:
            if (tty::EndsProgram(signal)) {
                sink.Stop(128 + signal);
                return true;
            }
            return false;
    }
}

// Ctrl-Z: the speaker falls silent and the terminal is handed back until the program is
// continued. Where nothing can continue it (a process group without job control, as under
// `xterm -e` or as a tmux pane's command) the kernel discards the stop: then the game takes the
// terminal back at once and goes on. Either way it never reads with the terminal handed back.
void TerminalDevice::Suspend() {
    audio_.CloseNow();
    Leave();
    tty::StopSelf();
    Enter();
    Resized();
}

void TerminalDevice::Tone(double start, double frequency, double seconds) {
    audio_.Tone(start, frequency, seconds, Now());
}

void TerminalDevice::Silence() {
    audio_.Silence(Now());
}
