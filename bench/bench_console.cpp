// Figures of the terminal device.
//
// 1. Output of the painter, in process: bytes for one changed cell, for an unchanged frame and
//    for a full 80 x 50 repaint.
// 2. The probe (tests/e2e/probe.cpp) waiting in its key-poll loop in a pseudo-terminal read
//    through libvterm: CPU time and wake-ups per second over a stretch of idling, with and
//    without a blinking cell, and the time from a key written to the screen showing it.
//
// Usage: bench_console [--seconds N] [--probe PATH]   (N: idle stretch, 10 by default)
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/board_screen.h"
#include "console/pc.h"
#include "headless/headless.h"
#include "src/draw.h"
#include "terminal/terminal_paint.h"
#include "tools/program_options.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// ---- Painter --------------------------------------------------------------------------------

// Every cell a new foreground, a new background and a three-byte glyph: the most a repaint
// can cost.
VideoMemory WorstCase() {
    VideoMemory video;
    video.rows = 50;
    for (int row = 1; row <= 50; ++row) {
        for (int column = 1; column <= 80; ++column) {
            int k = row * 80 + column;
            video.At(row, column) =
                Cell{static_cast<uint8_t>(0xB0 + k % 40), MakeAttribute(k % 16, (k / 16 + k) % 8)};
        }
    }
    return video;
}

void PainterFigures() {
    std::printf("Painter (256 colours, UTF-8, 80 x 50 terminal):\n");
    for (bool worst : {false, true}) {
        VideoMemory video = worst ? WorstCase() : BoardScreen();
        Frame frame;
        frame.video = &video;
        ScreenPainter painter(ColourDepth::Palette256, true);
        painter.Resize(50, 80);
        size_t full = painter.Paint(frame).size();
        size_t unchanged = painter.Paint(frame).size();
        std::printf("  %-28s full repaint %6zu bytes, unchanged frame %zu bytes\n",
                    worst ? "every cell new colours:" : "the board screen:", full, unchanged);
    }
    {
        // The black surroundings of a smaller screen: written once a size change.
        VideoMemory video = BoardScreen();
        video.rows = 25;
        Frame frame;
        frame.video = &video;
        ScreenPainter fitting(ColourDepth::Palette256, true), larger(ColourDepth::Palette256, true);
        fitting.Resize(25, 80);
        larger.Resize(60, 200);
        size_t inside = fitting.Paint(frame).size(), whole = larger.Paint(frame).size();
        std::printf("  %-28s full repaint %6zu bytes (%zu of them the black surroundings)\n",
                    "25 rows in 200 x 60:", whole, whole - inside);
    }
    VideoMemory video = BoardScreen();
    Frame frame;
    frame.video = &video;
    ScreenPainter painter(ColourDepth::Palette256, true);
    painter.Resize(50, 80);
    painter.Paint(frame);
    // A name typed into the side panel: each letter the cell after the one before.
    const uint8_t attr = MakeAttribute(14, 1);
    video.At(20, 65) = Cell{'A', attr};
    painter.Paint(frame);
    video.At(20, 66) = Cell{'B', attr};
    size_t next = painter.Paint(frame).size();
    video.At(30, 65) = Cell{'C', attr};  // elsewhere, in the colours last written
    size_t elsewhere = painter.Paint(frame).size();
    video.At(40, 10) = Cell{0xDB, MakeAttribute(12, 4)};  // elsewhere, in new colours
    size_t newColours = painter.Paint(frame).size();
    std::printf(
        "  one changed cell: %zu bytes (the next cell of a name), %zu bytes (elsewhere,\n"
        "  same colours), %zu bytes (elsewhere, new foreground and background)\n",
        next, elsewhere, newColours);
}

// ---- The probe in a pseudo-terminal ---------------------------------------------------------

class ProbeInPty {
  public:
    ProbeInPty(const std::string& probe, bool blink) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        vt_ = vterm_new(25, 80);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (blink) {
                execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
            } else {
                execl(probe.c_str(), probe.c_str(), "--no-blink", static_cast<char*>(nullptr));
            }
            _exit(127);
        }
    }
    ~ProbeInPty() {
        Write("q");
        Pump(0.5);
        int status;
        waitpid(pid_, &status, 0);
        close(master_);
        vterm_free(vt_);
    }

    void Write(const std::string& bytes) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        (void)n;
    }

    // Reads the probe's output for up to `seconds`, until `done` holds.
    template <typename F>
    bool PumpUntil(double seconds, F done) {
        Clock::time_point start = Clock::now();
        while (!done()) {
            double left = seconds - Since(start);
            if (left <= 0) return false;
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left * 1000) + 1) > 0) ReadSome();
        }
        return true;
    }
    void Pump(double seconds) {
        PumpUntil(seconds, [] { return false; });
    }

    std::string Row(int row) {
        char text[256] = {};
        VTermRect rect{row - 1, row, 0, 80};
        size_t n = vterm_screen_get_text(screen_, text, sizeof text - 1, rect);
        return std::string(text, n);
    }

    // CPU seconds and wake-ups of all the probe's threads so far.
    void Usage(double& cpu, long& switches) const {
        cpu = 0;
        switches = 0;
        std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks)) {
            std::ifstream schedstat(task.path() / "schedstat");
            double ns = 0;
            schedstat >> ns;
            cpu += ns * 1e-9;
            std::ifstream status(task.path() / "status");
            for (std::string line; std::getline(status, line);) {
                // Voluntary switches are the times it went to sleep: its wake-ups. (Being
                // preempted by the reader of the pseudo-terminal is no wake-up of its own.)
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                    switches += std::atol(line.substr(line.find(':') + 1).c_str());
                }
            }
        }
    }

    size_t bytesRead = 0;

  private:
    void ReadSome() {
        char buffer[65536];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        bytesRead += static_cast<size_t>(n);
        vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    }

    int master_ = -1;
    pid_t pid_ = -1;
    VTerm* vt_;
    VTermScreen* screen_;
};

void IdleFigures(const std::string& probe, double seconds) {
    for (bool blink : {false, true}) {
        ProbeInPty pty(probe, blink);
        if (!pty.PumpUntil(5, [&] { return pty.Row(22).find("KEY 0") == 0; })) {
            std::printf("probe did not start\n");
            return;
        }
        pty.Pump(0.5);
        double cpu0, cpu1;
        long switches0, switches1;
        pty.Usage(cpu0, switches0);
        size_t bytes0 = pty.bytesRead;
        pty.Pump(seconds);
        pty.Usage(cpu1, switches1);
        std::printf(
            "Idle in the key-poll loop, %s, %.0f s: CPU %.4f %% of a core, %.2f wake-ups "
            "a second, %.0f bytes written a second\n",
            blink ? "one blinking cell" : "nothing blinking", seconds,
            100.0 * (cpu1 - cpu0) / seconds, static_cast<double>(switches1 - switches0) / seconds,
            static_cast<double>(pty.bytesRead - bytes0) / seconds);
    }
}

void LatencyFigures(const std::string& probe) {
    ProbeInPty pty(probe, false);
    if (!pty.PumpUntil(5, [&] { return pty.Row(22).find("KEY 0") == 0; })) return;
    std::vector<double> latencies;
    size_t bytesPerKey = 0;
    const int kKeys = 300;
    for (int i = 1; i <= kKeys; ++i) {
        pty.Pump(0.003);
        std::string want = "KEY " + std::to_string(i) + " ";
        size_t before = pty.bytesRead;
        Clock::time_point sent = Clock::now();
        pty.Write("x");
        if (!pty.PumpUntil(2, [&] { return pty.Row(22).find(want) == 0; })) {
            std::printf("key %d not shown\n", i);
            return;
        }
        latencies.push_back(Since(sent) * 1000);
        bytesPerKey += pty.bytesRead - before;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
    std::printf(
        "Key to screen (%d keys, pseudo-terminal): p50 %.3f ms, p99 %.3f ms, max %.3f ms; "
        "%.1f bytes written a key (the status row's changed cells)\n",
        kKeys, at(0.5), at(0.99), latencies.back(), static_cast<double>(bytesPerKey) / kKeys);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    std::string probe = std::filesystem::path(argv[0]).parent_path() / "probe";
    std::vector<std::string> operands;
    const int status = ReadProgramOptions(
        argc, argv,
        "Usage: bench_console [--seconds N] [--probe PATH]\n"
        "Figures of the terminal device: the painter's bytes, and the probe in a pseudo-terminal\n"
        "(key latency, idle cost).\n"
        "  --seconds N   each idle stretch (10)\n"
        "  --probe PATH  the probe program (the one beside this program)\n"
        "  -h, --help    this help\n",
        {{"--seconds", true,
          [&](const std::string& v) { return ParseNumber(v, 0.1, 3600.0, seconds); }},
         {"--probe", true, [&](const std::string& v) { return probe = v, !v.empty(); }}},
        operands);
    if (status >= 0) return status;
    PainterFigures();
    if (!std::filesystem::exists(probe)) {
        std::printf("(no probe at %s: pseudo-terminal figures skipped)\n", probe.c_str());
        return 0;
    }
    LatencyFigures(probe);
    IdleFigures(probe, seconds);
    return 0;
}
