// A small program over console.h and the terminal device, for the end-to-end tests and the
// benchmark: it draws a known picture, then shows every key and mouse press it reads.
//
// Screen (rows from 1):
//   1        "PROBE 25" (or 50)
//   2-9      every CP437 code, 32 a row, light grey on black (code = 32 * (row - 2) + column - 1)
//   11-18    the colours: row 11 + background, column 1 + foreground, the foreground's hex digit
//   20       a blinking yellow "B" on blue in column 1 (not with --no-blink)
//   22       "KEY <count> <hex bytes of the last key>"
//   23       "LEFT <presses> <row>,<column>" of the latest left press; 24 likewise "RIGHT"
//   last     "MOUSE YES" or "MOUSE NO" (the driver's answer to a reset), "END" in columns 78-80
// 'q' ends it (status 0), 't' plays three tones, 'r' draws it again in the other screen size
// (25 or 50 rows); signals end it as they end the game.
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/pc.h"
#include "terminal/terminal.h"
#include "tools/program_options.h"

namespace {

struct Options {
    int rows = 25;
    bool blink = true;
    bool mouse = true;
};

void Write(int row, int column, int foreground, int background, const std::string& text) {
    MoveCursor(static_cast<int16_t>(row), static_cast<int16_t>(column));
    SetColors(static_cast<int16_t>(foreground), static_cast<int16_t>(background));
    WriteText(text);
}

// Writes a status row afresh.
void Status(int row, const std::string& text) {
    Write(row, 1, 15, 0, text + std::string(40 - std::min<size_t>(40, text.size()), ' '));
}

void DrawPicture(const Options& options) {
    SelectTextScreen();
    SetScreenSize(80, static_cast<int16_t>(options.rows));
    SetColors(7, 0);
    ClearScreen();
    HideCursor();
    Write(1, 1, 15, 1, "PROBE " + std::to_string(options.rows));
    for (int code = 0; code < 256; ++code) {
        Write(2 + code / 32, 1 + code % 32, 7, 0, std::string(1, static_cast<char>(code)));
    }
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            Write(11 + background, 1 + foreground, foreground, background,
                  std::string(1, "0123456789ABCDEF"[foreground]));
        }
    }
    if (options.blink) Write(20, 1, 16 + 14, 1, "B");
    Status(22, "KEY 0");
    Status(23, "LEFT 0");
    Status(24, "RIGHT 0");
    Write(options.rows, 78, 14, 0, "END");
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", out.empty() ? "" : " ", c);
        out += buffer;
    }
    return out;
}

// Shows the presses of one button since the last look.
void ShowPresses(int16_t button, int row, const char* name, int& total) {
    int16_t ax = 5, bx = button, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);
    if (bx <= 0) return;
    total += bx;
    Status(row, std::string(name) + " " + std::to_string(total) + " " + std::to_string(dx / 8 + 1) +
                    "," + std::to_string(cx / 8 + 1));
}

void Run(Options options) {
    DrawPicture(options);
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);
    const bool mouse = ax == -1;
    Write(options.rows, 1, 15, 0, mouse ? "MOUSE YES" : "MOUSE NO");
    ax = 1;
    CallMouseDriver(ax, bx, cx, dx);
    int keys = 0, left = 0, right = 0;
    for (;;) {
        std::string key = PollKey();
        if (key == "q") return;
        if (key == "r") {
            options.rows = options.rows == 25 ? 50 : 25;
            DrawPicture(options);
            Write(options.rows, 1, 15, 0, mouse ? "MOUSE YES" : "MOUSE NO");
        }
        if (key == "t") {
            PlayTone(440, 3);
            PlayTone(880, 3);
            PlayTone(660, 3);
        }
        if (!key.empty()) Status(22, "KEY " + std::to_string(++keys) + " " + Hex(key));
        ShowPresses(0, 23, "LEFT", left);
        ShowPresses(1, 24, "RIGHT", right);
    }
}

// -1 to run, else the status to exit with.
int Parse(int argc, char** argv, Options& options) {
    std::vector<std::string> operands;
    return ReadProgramOptions(
        argc, argv,
        "Usage: probe [--rows 25|50] [--no-blink] [--no-mouse]\n"
        "Draws a known picture on the terminal and shows every key and mouse press it reads;\n"
        "q ends it, t plays three tones, r switches between 25 and 50 rows.\n"
        "  --rows 25|50  the screen's rows to start with (25)\n"
        "  --no-blink    no blinking cell\n"
        "  --no-mouse    as if no mouse driver were installed\n"
        "  -h, --help    this help\n",
        {{"--rows", true,
          [&](const std::string& v) {
              options.rows = v == "50" ? 50 : 25;
              return v == "25" || v == "50";
          }},
         {"--no-blink", false, [&](const std::string&) { return options.blink = false, true; }},
         {"--no-mouse", false, [&](const std::string&) { return options.mouse = false, true; }}},
        operands);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    Options options;
    if (const int status = Parse(argc, argv, options); status >= 0) return status;
    TerminalDevice device(options.mouse);
    std::string error;
    if (!device.Start(error)) {
        std::fprintf(stderr, "probe: %s\n", error.c_str());
        return 1;
    }
    SetMouseDisabled(!options.mouse);
    AttachDevice(&device);
    int status = 0;
    try {
        Run(options);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    AttachDevice(nullptr);
    device.Restore();
    return status;
}
