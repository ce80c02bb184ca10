// The page's program: the address's options (as the command line's), the data folder kept in
// the origin's storage, the game on the browser device, and after its end the screen as the game
// left it with a line under it until a key or a click starts it again from the title.
#include <emscripten.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "computer.h"
#include "draw.h"
#include "game.h"
#include "morvanta.h"
#include "pc.h"
#include "web_device.h"
#include "web_glyphs.h"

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
// What is not one of them is named under the picture and otherwise left alone.
bool ReadOptions(int argc, char** argv, std::string& complaint) {
    bool noMouse = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-mouse") == 0) {
            noMouse = true;
            continue;
        }
        if (std::strcmp(argv[i], "--shapes") == 0) {
            SetPieceShapes(true);
            continue;
        }
        // One argument at a time: a value comes with its name ("level=4").
        char* one[] = {argv[0], argv[i]};
        std::string problem;
        const int used = ReadComputerOption(2, one, 1, Computer(), problem);
        if (used == 1) continue;
        if (!complaint.empty()) complaint += " ";
        complaint += std::string(used < 0 ? "Bad" : "Unknown") +
                     " option in the address: " + (argv[i] + 2) +
                     (used < 0 ? " (" + problem + ")" : "") + ".";
    }
    return noMouse;
}

}  // namespace

int main(int argc, char** argv) {
    std::string complaint;
    const bool noMouse = ReadOptions(argc, argv, complaint);
    const ComputerSetting setting = Computer();
    const std::string folder = PrepareDataFolder();
    if (chdir(folder.c_str()) != 0) complaint += " The data folder is missing.";
    if (access(folder.c_str(), W_OK) != 0) complaint = kNothingKept + (" " + complaint);
    WebSay(complaint.c_str());
    WebDevice device(BakedGlyphs(), !noMouse);
    for (;;) {
        const std::size_t notesBefore = ExitNotes().size();
        UseComputerSetting(setting);
        SetMouseDisabled(noMouse);
        AttachDevice(&device);
        try {
            RunGame();
        } catch (const ProgramEnd&) {
        }
        // What the game drew after its last wait (the closing screen's clearing) is shown too.
        PresentNow();
        std::string line;
        for (std::size_t i = notesBefore; i < ExitNotes().size(); ++i) line += ExitNotes()[i] + " ";
        WebSay((line + kEndLine).c_str());
        device.WaitForKeyOrClick();
        WebSay(complaint.c_str());
        // A new run, as a new start of the program would be.
        ResetGame();
        ForgetSoundSettingNote();
        ForgetUnsavedSoundSetting();
        ForgetTopTenNote();
    }
}
