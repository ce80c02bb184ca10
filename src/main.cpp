// The program's entry: the command line, the device (terminal or window), the game, and the
// exit status.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "computer.h"
#include "data_home.h"
#include "morvanta.h"
#include "pc.h"
#include "terminal.h"
#include "window.h"

namespace {

const char* const kUsage =
    "Usage: morvanta [--terminal | --window] [--font-dir DIR] [--square-pixels] [--no-mouse]\n"
    "                [--computer[=first]] [--level N] [--seed N] [--desktop] [-h | --help]\n"
    "                [--version]\n";

const char* const kHelp[] = {
    "Four in a row for two players on an 11 by 9 board, in the terminal or in a window.",
    "",
    "  --terminal       play in the terminal",
    "  --window         play in a window of its own, as the PC's VGA screen",
    "  --font-dir DIR   the folder of the PC fonts (Px_IBM_VGA8.ttf, Px_IBM_CGA.ttf)",
    "  --square-pixels  show the window's picture with square pixels, not at 4:3",
    "  --no-mouse       play by keys alone, as if no mouse driver were installed",
    "  --computer       play against the computer (--computer=first: it moves first)",
    "  --level N        the computer's strength, 1 (beginner) to 5 (strongest); 3 unless given",
    "  --seed N         replay the computer's choices of an earlier run with the same seed",
    "  --desktop        keep the data files in $XDG_DATA_HOME/morvanta (default",
    "                   ~/.local/share/morvanta), as the desktop entry starts the game",
    "  -h, --help       show this help and exit",
    "  --version        show the version and exit",
    "",
    "Without --terminal or --window: the terminal when standard input and output are one,",
    "else a window when a display is there.",
    "In the terminal the board needs at least 80 x 50 characters, the menus 80 x 25.",
    "SOUND.DAT and TOPSCORE.DAT are kept in the current directory unless --desktop is given.",
    "",
    "To quit: D (EXIT THIS PROGRAM) in the options menu, Q (QUIT) in the menu after a",
    "game, or Q in place of a column (Q and Enter when columns are typed); each shows",
    "the closing screen, which any key ends. Esc typed just after a move, while the",
    "piece falls, ends the program at once. Ctrl-C ends it at any time.",
    "The manual: man 6 morvanta.",
};

bool showFailures = false;  // --desktop: standard error may go nowhere a person looks

// Says why the game cannot go on: one line on standard error, and with --desktop the same in
// a message box, where a display can show one.
void Fail(const std::string& reason) {
    std::fprintf(stderr, "morvanta: %s\n", reason.c_str());
    if (showFailures) ShowFailureBox(reason);
}

// Writes the text to standard output and closes it; false, with a line on stderr, when the text
// could not be written whole (to a full disk or a closed output, say).
bool WriteOut(const std::string& text, const char* what) {
    errno = 0;
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::fclose(stdout) == 0) return true;
    const int error = errno;
    std::fprintf(stderr, "morvanta: cannot write the %s%s%s\n", what, error ? ": " : "",
                 error ? std::strerror(error) : "");
    return false;
}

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
        Fail(e.what());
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
        Fail("standard input and output must be a terminal");
        return 1;
    }
    TerminalDevice device(!noMouse);
    std::string error;
    if (!device.Start(error)) {
        Fail(error);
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
        Fail(error);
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
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::string help = kUsage;
            for (const char* line : kHelp) help += std::string(line) + "\n";
            return WriteOut(help, "help") ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            return WriteOut(std::string("morvanta ") + MORVANTA_VERSION + "\n", "version") ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--no-mouse") == 0) {
            noMouse = true;
            continue;
        }
        if (std::strcmp(argv[i], "--desktop") == 0) {
            desktop = true;
            continue;
        }
        const int used = ReadComputerOption(argc, argv, i, Computer());
        if (used > 0) {
            i += used - 1;
            continue;
        }
        std::fprintf(stderr, "morvanta: %s argument '%s'\n%s", used < 0 ? "bad" : "unknown",
                     argv[i], kUsage);
        return 2;
    }
    // Started from the desktop entry: the data files go to the user's data directory (a font
    // folder given relative to where the program started still names the same folder).
    showFailures = desktop;
    if (desktop) {
        std::string& fonts = device.window.fontDir;
        if (!fonts.empty()) fonts = std::filesystem::absolute(fonts).string();
        if (std::string error; !EnterDataDirectory(DesktopDataDirectory(), error)) {
            Fail(error);
            return 1;
        }
    }
    return Play(noMouse, device);
}
