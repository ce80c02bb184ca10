// The program's entry: the command line, the terminal device, the game, and the exit status.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "morvanta.h"
#include "pc.h"
#include "terminal.h"

namespace {

const char* const kUsage = "Usage: morvanta [--no-mouse] [--help] [--version]\n";

const char* const kHelp[] = {
    "Four in a row for two players on an 11 by 9 board, in the terminal.",
    "",
    "  --no-mouse  play by keys alone, as if no mouse driver were installed",
    "  -h, --help  show this help and exit",
    "  --version   show the version and exit",
    "",
    "The board needs a terminal of at least 80 x 50 characters, the menus 80 x 25.",
    "SOUND.DAT and TOPSCORE.DAT are kept in the current directory.",
    "",
    "To quit: D (EXIT THIS PROGRAM) in the options menu, Q (QUIT) in the menu after a",
    "game, or Q in place of a column (Q and Enter when columns are typed); each shows",
    "the closing screen, which any key ends. Esc typed just after a move, while the",
    "piece falls, ends the program at once. Ctrl-C ends it at any time.",
    "The manual: man 6 morvanta.",
};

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
    for (int i = 1; i < argc; ++i) {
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
        std::fprintf(stderr, "morvanta: unknown argument '%s'\n%s", argv[i], kUsage);
        return 2;
    }
    return Play(noMouse);
}
