// Figures of the window device, on whatever video driver SDL picks (run it under a real X
// server or Xvfb for the desktop's figures; SDL_VIDEODRIVER=offscreen works without one, but
// that driver's event wait polls every millisecond, so its wake-up figures mean nothing).
//
// 1. Drawing: RenderFrame of the whole 80 x 50 board screen into memory; a full present
//    through the device (cells, texture upload, scaled copy, present); a one-cell change.
// 2. Idling: the main thread's voluntary sleeps (getrusage) and the device's own wake-ups and
//    draws over a stretch of waiting, on a still screen and with a blinking cell.
// 3. Latency: a key pushed into SDL's queue until the present of the screen that shows it.
// 4. Start-up: fonts loaded and window open, then the first frame shown.
//
// Usage: bench_window [--seconds N] [--renderer]   (N: idle stretch, 5 by default; --renderer:
// the picture through SDL's renderer even where the window's own pixels could take it)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/board_screen.h"
#include "console/console.h"
#include "console/pc.h"
#include "headless/headless.h"
#include "src/draw.h"
#include "tools/program_options.h"
#include "window/window.h"
#include "window/window_font.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

long VoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct NullSink : InputSink {
    void Key(const std::string&) override {}
    void MouseMoved(int, int) override {}
    void MouseButtonChanged(MouseButton, bool, int, int) override {}
    void Stop(int) override {}
};

void Drawing(WindowDevice& device, const GlyphAtlas& atlas) {
    VideoMemory board = BoardScreen();
    Frame frame;
    frame.video = &board;
    std::vector<uint32_t> pixels(kPictureWidth * kPictureHeight);
    const int rounds = 200;
    auto t = Clock::now();
    for (int i = 0; i < rounds; ++i) RenderFrame(frame, atlas, true, pixels.data());
    double render = Since(t) / rounds;

    VideoMemory other = board;
    for (Cell& cell : other.cells) cell.attr ^= 0x07;  // every cell looks different
    Frame otherFrame = frame;
    otherFrame.video = &other;
    t = Clock::now();
    for (int i = 0; i < rounds; ++i) device.Present(i % 2 ? frame : otherFrame);
    double full = Since(t) / rounds;

    device.Present(frame);
    VideoMemory changed = board;
    t = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        changed.At(25, 40).code = static_cast<uint8_t>('A' + i % 26);
        Frame f = frame;
        f.video = &changed;
        device.Present(f);
    }
    double one = Since(t) / rounds;
    uint64_t draws = device.Draws();
    device.Present(frame);
    device.Present(frame);
    std::printf("Drawing (80 x 50 board screen, window %s, %s):\n", SDL_GetCurrentVideoDriver(),
                device.Drawing() == WindowDrawing::Surface ? "its own pixels" : "renderer");
    std::printf("  RenderFrame into memory        %8.3f ms\n", render * 1e3);
    std::printf("  full present through SDL       %8.3f ms\n", full * 1e3);
    std::printf("  one changed cell               %8.3f ms\n", one * 1e3);
    std::printf("  unchanged frame presented      %8llu draws\n",
                static_cast<unsigned long long>(device.Draws() - draws - 1));
}

// Waits for `seconds` through the console's own idle loop (a key poll repeated) on the screen
// as it stands, and prints what the waiting cost.
void Idle(WindowDevice& device, const char* what, double seconds, bool blinking, bool cursor) {
    AttachDevice(&device);
    SetScreenSize(80, 50);
    SetColors(blinking ? 16 + 14 : 14, 1);
    ClearScreen();
    MoveCursor(25, 30);
    WriteText("MORVANTA IDLES HERE");
    PresentNow();
    Frame frame = CurrentFrame();
    frame.cursorVisible = cursor;  // as while a name is typed (the device blinks it on its own)
    device.Present(frame);
    NullSink sink;
    device.Wait(device.Now(), false, sink);  // what is pending (the window's own events)
    long switches = VoluntarySwitches();
    uint64_t wakeups = device.Wakeups(), draws = device.Draws(), polls = device.Polls();
    uint64_t early = device.EarlyWakeups();
    auto t = Clock::now();
    rusage before{}, after{}, threadBefore{}, threadAfter{};
    getrusage(RUSAGE_SELF, &before);
    getrusage(RUSAGE_THREAD, &threadBefore);
    if (blinking) {
        while (Since(t) < seconds) PollKey();  // each empty poll after the first waits
    } else {
        const double deadline = device.Now() + seconds;
        while (device.Now() < deadline) device.Wait(deadline, true, sink);
    }
    getrusage(RUSAGE_SELF, &after);
    getrusage(RUSAGE_THREAD, &threadAfter);
    double elapsed = Since(t);
    double cpu = CpuSeconds(after) - CpuSeconds(before);
    double mainCpu = CpuSeconds(threadAfter) - CpuSeconds(threadBefore);
    std::printf(
        "  %-14s %5.2f wake-ups/s (%.2f early), %5.2f polls/s, %5.2f draws/s, %5.2f context "
        "switches/s; CPU %.2f%% (main thread %.2f%%)\n",
        what, (device.Wakeups() - wakeups) / elapsed, (device.EarlyWakeups() - early) / elapsed,
        (device.Polls() - polls) / elapsed, (device.Draws() - draws) / elapsed,
        (VoluntarySwitches() - switches) / elapsed, 100 * cpu / elapsed, 100 * mainCpu / elapsed);
    AttachDevice(nullptr);
}

// A key pushed into SDL's queue, read by the console's key poll, written to the screen, until
// the present that shows it has returned.
void Latency(WindowDevice& device) {
    AttachDevice(&device);
    SetScreenSize(80, 25);
    SetColors(7, 0);
    ClearScreen();
    PresentNow();
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = static_cast<char>('a' + i % 26);
        auto t = Clock::now();
        SDL_PushEvent(&e);
        std::string key;
        while ((key = PollKey()).empty()) {
        }
        MoveCursor(10, 10 + i % 60);
        WriteText(key);
        PresentNow();
        times.push_back(Since(t));
    }
    std::sort(times.begin(), times.end());
    std::printf("Key to pixels (pushed key, key poll, write, present):\n");
    std::printf("  median %.3f ms, 95th percentile %.3f ms\n", times[times.size() / 2] * 1e3,
                times[times.size() * 95 / 100] * 1e3);
    AttachDevice(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    WindowOptions options;
    options.scale = 2;
    std::vector<std::string> operands;
    const int status = ReadProgramOptions(
        argc, argv,
        "Usage: bench_window [--seconds N] [--renderer]\n"
        "Figures of the window device (drawing, idling, key latency, start-up), on the display\n"
        "SDL finds (e.g. under xvfb-run).\n"
        "  --seconds N  each idle stretch (5)\n"
        "  --renderer   the picture through SDL's renderer even where the window's own pixels\n"
        "               could take it\n"
        "  -h, --help   this help\n",
        {{"--seconds", true,
          [&](const std::string& v) { return ParseNumber(v, 0.1, 3600.0, seconds); }},
         {"--renderer", false,
          [&](const std::string&) { return options.drawing = WindowDrawing::Renderer, true; }}},
        operands);
    if (status >= 0) return status;
    auto t = Clock::now();
    WindowDevice device(options);
    std::string error;
    if (!device.Start(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    double open = Since(t);
    VideoMemory board = BoardScreen();
    Frame frame;
    frame.video = &board;
    device.Present(frame);
    double first = Since(t);
    t = Clock::now();
    GlyphAtlas atlas;
    if (!LoadGlyphAtlas("", atlas, error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    double fonts = Since(t);
    std::printf(
        "Start-up: device started (fonts, window) %.1f ms, first frame shown at "
        "%.1f ms; the fonts alone %.1f ms\n",
        open * 1e3, first * 1e3, fonts * 1e3);

    Drawing(device, atlas);
    std::printf("Idling for %.0f s (window %s):\n", seconds, SDL_GetCurrentVideoDriver());
    Idle(device, "still screen", seconds, false, false);
    Idle(device, "blinking cell", seconds, true, false);
    Idle(device, "cursor shown", seconds, false, true);
    Latency(device);
    device.Restore();
    return 0;
}
