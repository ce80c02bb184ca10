// The program's entry: the command line, the device (terminal or window), the game, and the
// exit status.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "data_home.h"
#include "morvanta.h"
#include "pc.h"
#include "terminal.h"
#include "window.h"

namespace {

const char* const kUsage =
    "Usage: morvanta [--terminal | --window] [--font-dir DIR] [--square-pixels] [--no-mouse]\n"
    "                [--desktop] [--help] [--version]\n";

const char* const kHelp[] = {
    "Four in a row for two players on an 11 by 9 board, in the terminal or in a window.",
    "",
    "  --terminal       play in the terminal",
    "  --window         play in a window of its own, as the PC's VGA screen",
    "  --font-dir DIR   the folder of the PC fonts (Px_IBM_VGA8.ttf, Px_IBM_CGA.ttf)",
    "  --square-pixels  show the window's picture with square pixels, not at 4:3",
    "  --no-mouse       play by keys alone, as if no mouse driver were installed",
    "  --desktop        keep the data files in $XDG_DATA_HOME/morvanta (default",
    "                   ~/.local/share/morvanta), as the desktop entry starts the game",
    "  --help           show this help and exit",
    "  --version        show the version and exit",
    "",
    "Without --terminal or --window: the terminal when standard input and output are one,",
    "else a window when a display is there.",
    "In the terminal the board needs at least 80 x 50 characters, the menus 80 x 25.",
    "SOUND.DAT and TOPSCORE.DAT are kept in the current directory unless --desktop is given.",
};

// Runs the game on a started device; `restore` gives the device back before anything is printed.
template <typename RestoreFn>
int RunOn(Device& device, bool noMouse, RestoreFn restore) {
    SetMouseDisabled(noMouse);
    AttachDevice(&device);
    int status = 0;
    try {
        RunGame();
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const std::exception& e) {
        AttachDevice(nullptr);
        restore();
        std::fprintf(stderr, "morvanta: %s\n", e.what());
        return 1;
    }
    AttachDevice(nullptr);
    restore();
    for (const std::string& line : ExitNotes()) std::fprintf(stderr, "%s\n", line.c_str());
    return status;
}

// Runs the game on the terminal and gives the terminal back as it found it.
int PlayInTerminal(bool noMouse) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "morvanta: standard input and output must be a terminal\n");
        return 1;
    }
    TerminalDevice device(!noMouse);
    std::string error;
    if (!device.Start(error)) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        return 1;
    }
    return RunOn(device, noMouse, [&] { device.Restore(); });
}

// Runs the game in a window of its own.
int PlayInWindow(bool noMouse, WindowOptions options) {
    options.mouse = !noMouse;
    WindowDevice device(options);
    std::string error;
    if (!device.Start(error)) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        return 1;
    }
    return RunOn(device, noMouse, [&] { device.Restore(); });
}

// The device options of the command line.
struct DeviceChoice {
    enum class Kind { Default, Terminal, Window } kind = Kind::Default;
    WindowOptions window;
};

// Takes argv[i] (and its value) when it is a device option; false when it is not one. A missing
// value leaves `error` set.
bool TakeDeviceOption(int argc, char** argv, int& i, DeviceChoice& choice, std::string& error) {
    if (std::strcmp(argv[i], "--terminal") == 0) {
        choice.kind = DeviceChoice::Kind::Terminal;
    } else if (std::strcmp(argv[i], "--window") == 0) {
        choice.kind = DeviceChoice::Kind::Window;
    } else if (std::strcmp(argv[i], "--square-pixels") == 0) {
        choice.window.squarePixels = true;
    } else if (std::strcmp(argv[i], "--font-dir") == 0) {
        if (i + 1 >= argc) {
            error = "--font-dir needs a folder";
        } else {
            choice.window.fontDir = argv[++i];
        }
    } else {
        return false;
    }
    return true;
}

bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Plays on the device chosen: the one named, else the terminal when standard input and output
// are one, else a window when a display is there.
int Play(bool noMouse, const DeviceChoice& choice) {
    bool window = choice.kind == DeviceChoice::Kind::Window;
    if (choice.kind == DeviceChoice::Kind::Default) {
        window = !(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) && HaveDisplay();
    }
    return window ? PlayInWindow(noMouse, choice.window) : PlayInTerminal(noMouse);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    bool noMouse = false;
    bool desktop = false;
    DeviceChoice device;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (TakeDeviceOption(argc, argv, i, device, error)) {
            if (error.empty()) continue;
            std::fprintf(stderr, "morvanta: %s\n%s", error.c_str(), kUsage);
            return 2;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            for (const char* line : kHelp) std::printf("%s\n", line);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvanta %s\n", MORVANTA_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--no-mouse") == 0) {
            noMouse = true;
            continue;
        }
        if (std::strcmp(argv[i], "--desktop") == 0) {
            desktop = true;
            continue;
        }
        std::fprintf(stderr, "morvanta: unknown argument '%s'\n%s", argv[i], kUsage);
        return 2;
    }
    // Started from the desktop entry: the data files go to the user's data directory (a font
    // folder given relative to where the program started still names the same folder).
    if (desktop) {
        std::string& fonts = device.window.fontDir;
        if (!fonts.empty()) fonts = std::filesystem::absolute(fonts).string();
        if (std::string error; !EnterDataDirectory(DesktopDataDirectory(), error)) {
            std::fprintf(stderr, "morvanta: %s\n", error.c_str());
            return 1;
        }
    }
    return Play(noMouse, device);
}
