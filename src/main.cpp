// The program's entry: the command line, the terminal device, the game, and the exit status.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "data_home.h"
#include "morvanta.h"
#include "pc.h"
#include "terminal.h"

namespace {

const char* const kUsage = "Usage: morvanta [--no-mouse] [--desktop] [--help] [--version]\n";

const char* const kHelp[] = {
    "Four in a row for two players on an 11 by 9 board, in the terminal.",
    "",
    "  --no-mouse  play by keys alone, as if no mouse driver were installed",
    "  --desktop   keep the data files in $XDG_DATA_HOME/morvanta (default",
    "              ~/.local/share/morvanta), as the desktop entry starts the game",
    "  --help      show this help and exit",
    "  --version   show the version and exit",
    "",
    "The board needs a terminal of at least 80 x 50 characters, the menus 80 x 25.",
    "SOUND.DAT and TOPSCORE.DAT are kept in the current directory unless --desktop is given.",
};

// Runs the game on the terminal and gives the terminal back as it found it.
int Play(bool noMouse) {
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
    SetMouseDisabled(noMouse);
    AttachDevice(&device);
    int status = 0;
    try {
        RunGame();
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const std::exception& e) {
        AttachDevice(nullptr);
        device.Restore();
        std::fprintf(stderr, "morvanta: %s\n", e.what());
        return 1;
    }
    AttachDevice(nullptr);
    device.Restore();
    for (const std::string& line : ExitNotes()) std::fprintf(stderr, "%s\n", line.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    bool noMouse = false;
    bool desktop = false;
    for (int i = 1; i < argc; ++i) {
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
    // Started from the desktop entry: the data files go to the user's data directory.
    if (std::string error; desktop && !EnterDataDirectory(DesktopDataDirectory(), error)) {
        std::fprintf(stderr, "morvanta: %s\n", error.c_str());
        return 1;
    }
    return Play(noMouse);
}
