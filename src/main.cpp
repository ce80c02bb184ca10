// The program's entry: the command line, the device (terminal or window), the game, and the
// exit status. The device is started first and only then, with --desktop, the data directory
// entered, so a run that cannot start makes nothing; the game is told whether the device shows
// colours. A failure is one line on standard error, with --desktop also in a message box
// (window.h ShowFailureBox); a help that cannot be written exits 1.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "console/data_home.h"
#include "console/pc.h"
#include "console/printable.h"
#include "src/computer.h"
#include "src/morvanta.h"
#include "terminal/terminal.h"
#include "window/window.h"
#include "window/window_icons.h"

namespace {

const char* const kUsage =
    "Usage: morvanta [--terminal | --window] [--font-dir DIR] [--square-pixels] [--no-mouse]\n"
    "                [--shapes] [--computer[=first]] [--level N] [--seed N] [--desktop]\n"
    "                [-h | --help] [--version] [--]\n";

const char* const kHelp[] = {
    "Four in a row for two players on an 11 by 9 board, in the terminal or in a window.",
    "",
    "  --terminal       play in the terminal",
    "  --window         play in a window of its own, as the PC's VGA screen",
    "  --font-dir DIR   the folder of the PC fonts (Px_IBM_VGA8.ttf, Px_IBM_CGA.ttf)",
    "  --square-pixels  show the window's picture with square pixels, not at 4:3",
    "  --no-mouse       play by keys alone, as if no mouse driver were installed",
    "  --shapes         tell the players' pieces apart by shape as well as colour (the",
    "                   second player's are shaded); a terminal without colours does so",
    "                   unasked",
    "  --computer       play against the computer (--computer=first: it moves first)",
    "  --level N        the computer's strength, 1 (beginner) to 5 (strongest); 3 unless given",
    "  --seed N         replay the computer's choices of an earlier run with the same seed",
    "  --desktop        keep the data files in $XDG_DATA_HOME/morvanta (default",
    "                   ~/.local/share/morvanta), as the desktop entry starts the game",
    "  -h, --help       show this help and exit",
    "  --version        show the version and exit",
    "  --               ends the options (the game takes no operands)",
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

// Says why the game cannot go on: one line on standard error, after the program's name, and
// with --desktop the same in a message box, where a display can show one.
void Complain(const std::string& reason) {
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

// What the command line asks for.
struct Settings {
    enum class Kind { Default, Terminal, Window } device = Kind::Default;
    WindowOptions window;
    bool noMouse = false;
    bool shapes = false;
    bool desktop = false;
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
        Complain(Printable(e.what()));
        return 1;
    }
    AttachDevice(nullptr);
    restore();
    for (const std::string& line : ExitNotes()) std::fprintf(stderr, "%s\n", line.c_str());
    return status;
}

// Starts the device, then (with --desktop) enters the data directory, and runs the game. The
// directory is made only once a device is there to play on, so a run that cannot start leaves
// nothing behind.
template <typename DeviceType>
int StartAndRun(DeviceType& device, const Settings& settings) {
    std::string error;
    if (!device.Start(error)) {
        Complain(error);
        return 1;
    }
    if (settings.desktop && !EnterDataDirectory(DesktopDataDirectory(), error)) {
        device.Restore();
        Complain(error);
        return 1;
    }
    // Where colours cannot tell the players apart, their pieces' shapes do.
    SetPieceShapes(settings.shapes || !device.ShowsColours());
    return RunOn(device, settings.noMouse, [&] { device.Restore(); });
}

// Runs the game on the terminal and gives the terminal back as it found it.
int PlayInTerminal(const Settings& settings) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        Complain("standard input and output must be a terminal");
        return 1;
    }
    TerminalDevice device(!settings.noMouse);
    return StartAndRun(device, settings);
}

// Runs the game in a window of its own.
int PlayInWindow(const Settings& settings) {
    WindowOptions options = settings.window;
    options.mouse = !settings.noMouse;
    options.icons = GameWindowIcons();
    WindowDevice device(options);
    return StartAndRun(device, settings);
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
int Play(const Settings& settings) {
    bool window = settings.device == Settings::Kind::Window;
    if (settings.device == Settings::Kind::Default) {
        window = !(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) && HaveDisplay();
    }
    return window ? PlayInWindow(settings) : PlayInTerminal(settings);
}

// Takes argv[i] (and its value) when it is an option of the program's own; false when it is
// not one. A missing value leaves `error` set.
bool TakeOption(int argc, char** argv, int& i, Settings& settings, std::string& error) {
    const std::string arg = argv[i];
    if (arg == "--terminal") {
        settings.device = Settings::Kind::Terminal;
    } else if (arg == "--window") {
        settings.device = Settings::Kind::Window;
    } else if (arg == "--square-pixels") {
        settings.window.squarePixels = true;
    } else if (arg == "--font-dir") {
        if (i + 1 >= argc) {
            error = "--font-dir needs a folder";
        } else {
            settings.window.fontDir = argv[++i];
        }
    } else if (arg == "--no-mouse") {
        settings.noMouse = true;
    } else if (arg == "--shapes") {
        settings.shapes = true;
    } else if (arg == "--desktop") {
        settings.desktop = true;
    } else {
        const int used = ReadComputerOption(argc, argv, i, Computer(), error);
        if (used == 0) return false;
        if (used > 0) i += used - 1;
    }
    return true;
}

// Reads the command line into `settings`; -1 to play, else the exit status (the help or the
// version shown, or a bad argument refused with the usage).
int ReadCommandLine(int argc, char** argv, Settings& settings) {
    bool options = true;  // until "--": after it nothing is an option
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string error;
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && (arg == "--help" || arg == "-h")) {
            std::string help = kUsage;
            for (const char* line : kHelp) help += std::string(line) + "\n";
            return WriteOut(help, "help") ? 0 : 1;
        }
        if (options && arg == "--version") {
            return WriteOut(std::string("morvanta ") + MORVANTA_VERSION + "\n", "version") ? 0 : 1;
        }
        if (options && TakeOption(argc, argv, i, settings, error) && error.empty()) continue;
        if (error.empty()) {
            error = !options || arg.empty() || arg[0] != '-'
                        ? "unexpected operand '" + Printable(arg) + "': the game takes none"
                        : "unknown argument '" + Printable(arg) + "'";
        }
        std::fprintf(stderr, "morvanta: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    Settings settings;
    if (const int status = ReadCommandLine(argc, argv, settings); status >= 0) return status;
    showFailures = settings.desktop;
    // Started from the desktop entry: a font folder given relative to where the program started
    // still names the same folder once the data directory is entered.
    if (settings.desktop) {
        std::string& fonts = settings.window.fontDir;
        if (!fonts.empty()) fonts = std::filesystem::absolute(fonts).string();
    }
    return Play(settings);
}
