// The page's program: the address's options (as the command line's), the data folder kept in
// the origin's storage, the game on the browser device, and after its end the screen as the game
// left it with the page's line saying so until a key or a click starts it again from the title.
// The page's controls end a run at its next wait and start a new one from the title with new
// options.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/pc.h"
#include "src/computer.h"
#include "src/morvanta.h"
#include "web/web_device.h"
#include "web/web_glyphs.h"

// clang-format off
EM_JS(void, WebSay, (const char* text), {
    Module.webSay(UTF8ToString(text));
});
// clang-format on

namespace {

const char* const kEndLine = "The game has ended. Press a key or click to start again.";
const char* const kNothingKept =
    "This browser keeps nothing for this page: the sound setting and the top ten last only "
    "until it is closed.";

// The address's options, handed over by the page as arguments ("--computer", "--level=4").
// What is not one of them is named on the page's line and otherwise left alone. Every option
// not given takes its value at the program's start.
bool ReadOptions(const std::vector<std::string>& arguments, std::string& complaint) {
    bool noMouse = false;
    SetPieceShapes(false);
    Computer() = ComputerSetting{};
    for (const std::string& argument : arguments) {
        if (argument == "--no-mouse") {
            noMouse = true;
            continue;
        }
        if (argument == "--shapes") {
            SetPieceShapes(true);
            continue;
        }
        // One argument at a time: a value comes with its name ("level=4").
        std::string copy = argument;
        char program[] = "morvanta";
        char* one[] = {program, copy.data()};
        std::string problem;
        const int used = ReadComputerOption(2, one, 1, Computer(), problem);
        if (used == 1) continue;
        if (!complaint.empty()) complaint += " ";
        complaint += std::string(used < 0 ? "Bad" : "Unknown") + " option in the address: " +
                     argument.substr(std::min<std::size_t>(2, argument.size())) +
                     (used < 0 ? " (" + problem + ")" : "") + ".";
    }
    return noMouse;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string folder = PrepareDataFolder();
    const bool folderThere = chdir(folder.c_str()) == 0;
    WebDevice device(BakedGlyphs(), true);
    for (;;) {
        std::string complaint;
        const bool noMouse = ReadOptions(arguments, complaint);
        const ComputerSetting setting = Computer();
        if (!folderThere) complaint += " The data folder is missing.";
        if (access(folder.c_str(), W_OK) != 0) complaint = kNothingKept + (" " + complaint);
        WebSay(complaint.c_str());
        device.SetMouse(!noMouse);
        // Runs with these options until the page asks for others.
        while (!device.RestartAsked()) {
            const std::size_t notesBefore = ExitNotes().size();
            UseComputerSetting(setting);
            SetMouseDisabled(noMouse);
            AttachDevice(&device);
            try {
                RunGame();
            } catch (const ProgramEnd&) {
            }
            ResetRun();
            if (device.RestartAsked()) break;
            // What the game drew after its last wait (the closing screen's clearing) is shown too.
            PresentNow();
            std::string line;
            for (std::size_t i = notesBefore; i < ExitNotes().size(); ++i) {
                line += ExitNotes()[i] + " ";
            }
            WebSay((line + kEndLine).c_str());
            device.WaitForKeyOrClick();
            WebSay(complaint.c_str());
        }
        arguments = device.TakeRestart();
    }
}
