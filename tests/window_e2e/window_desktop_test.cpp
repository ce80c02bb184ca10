// The real program's window on desktops of different kinds: full screen with a window manager
// that gives it, one that does not and none at all; a desktop smaller than the picture; the
// desktop's pointer and the game's; what the desktop knows the window by (its class and icon);
// and what the program says when it cannot start (one line, and with --desktop a message box).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/support/tmux.h"  // RunCommand
#include "tests/support/test_names.h"
#include "tests/window_e2e/support/desktop_entry.h"
#include "tests/window_e2e/support/window_game.h"
#include "tests/window_e2e/support/x_display.h"
#include "tools/icon_picture.h"
#include "vga/picture.h"

namespace {

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

constexpr int kMenuRows = 25;

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- Full screen ------------------------------------------------------------------------------

enum class Manager { None, Matchbox, Twm };

struct FullScreenCase {
    std::string name;
    Manager manager;
    std::string key;  // X name of the key pressed
    bool given;       // the window manager makes the window full screen
};

class FullScreen : public WindowGameTest, public ::testing::WithParamInterface<FullScreenCase> {
  protected:
    // The window's size becomes `width` x `height` within a few seconds.
    testing::AssertionResult Becomes(int width, int height) {
        const double end = Seconds() + 10;
        Geometry g;
        do {
            g = x->WindowGeometry(window);
            if (g.width == width && g.height == height) return testing::AssertionSuccess();
            Pause(0.05);
        } while (Seconds() < end);
        return testing::AssertionFailure() << "the window is " << g.width << " x " << g.height
                                           << ", not " << width << " x " << height;
    }
};

TEST_P(FullScreen, ShowsThePictureForTheSizeTheWindowHas) {
    const FullScreenCase& c = GetParam();
    if (c.manager == Manager::Matchbox) {
        ASSERT_NO_FATAL_FAILURE(StartWindowManager({"matchbox-window-manager"}));
    } else if (c.manager == Manager::Twm) {
        // Placed where the program asks, not by hand.
        const std::string rc = directory + "/twmrc";
        std::ofstream(rc) << "RandomPlacement\nUsePPosition \"on\"\nTitleFont \"fixed\"\n"
                             "ResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                             "IconManagerFont \"fixed\"\n";
        ASSERT_NO_FATAL_FAILURE(StartWindowManager({"twm", "-f", rc}));
    }
    if (IsSkipped()) return;
    // The pointer in the screen's top right corner, off the window until it fills the screen;
    // there it maps to where the game has put the PC's pointer (its right end on row 24).
    ASSERT_NO_FATAL_FAILURE(Start({"--window"}, "", {}, {screenWidth - 1, 0}));
    ASSERT_TRUE(Shows("the title"));
    const Geometry before = x->WindowGeometry(window);
    x->Key({c.key});
    if (c.given) {
        ASSERT_TRUE(Becomes(screenWidth, screenHeight));
        ASSERT_TRUE(Shows("the title on the whole screen"));
        x->Key({c.key});
        ASSERT_TRUE(Becomes(before.width, before.height));
        ASSERT_TRUE(Shows("the title back in its window"));
    } else {
        // Refused: the window stays as it was, and so does its picture.
        Pause(0.5);
        ASSERT_TRUE(Becomes(before.width, before.height));
        ASSERT_TRUE(Shows("the title as it was"));
        // Neither does the next press take it anywhere.
        x->Key({c.key});
        Pause(0.5);
        ASSERT_TRUE(Becomes(before.width, before.height));
        ASSERT_TRUE(Shows("the title still as it was"));
    }
    ASSERT_TRUE(x->AskToClose(window));
    ASSERT_TRUE(EndsWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Managers, FullScreen,
    ::testing::Values(FullScreenCase{"no window manager F11", Manager::None, "F11", false},
                      FullScreenCase{"no window manager Alt Enter", Manager::None, "alt+Return",
                                     false},
                      FullScreenCase{"matchbox F11", Manager::Matchbox, "F11", true},
                      FullScreenCase{"matchbox Alt Enter", Manager::Matchbox, "alt+Return", true},
                      FullScreenCase{"twm without full screen", Manager::Twm, "F11", false}),
    CaseName());

// ---- A desktop smaller than the picture -------------------------------------------------------

struct SmallCase {
    std::string name;
    std::vector<std::string> args;
    int width, height;  // the window's opening size
};

class SmallDesktop : public WindowGameTest, public ::testing::WithParamInterface<SmallCase> {
  protected:
    SmallDesktop() {
        screenWidth = 640;
        screenHeight = 480;
    }
};

TEST_P(SmallDesktop, OpensAsLargeAsFitsAndSaysNothing) {
    const SmallCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.args));
    const Geometry g = x->WindowGeometry(window);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= screenWidth &&
                g.y + g.height <= screenHeight)
        << "the window at " << g.x << ", " << g.y << " is off the screen";
    // Below a picture pixel a window pixel: nearest rows and columns.
    ASSERT_TRUE(Shows("the title"));
    Key("space", " ");
    ASSERT_TRUE(Shows("the title's second stage"));
    ASSERT_TRUE(x->AskToClose(window));
    ASSERT_TRUE(EndsWith(0));
    EXPECT_EQ(program->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    VgaScreen, SmallDesktop,
    ::testing::Values(SmallCase{"four to three", {"--window"}, 576, 432},
                      SmallCase{"square pixels", {"--window", "--square-pixels"}, 640, 356}),
    CaseName());

// ---- The desktop's pointer --------------------------------------------------------------------

struct PointerCase {
    std::string name;
    bool over;          // the desktop's pointer is over the place the window opens at
    bool dropKeyboard;  // the keyboard is taken from the window on the title's first stage
};

class DesktopPointer : public WindowGameTest, public ::testing::WithParamInterface<PointerCase> {
  protected:
    // The desktop's pointer lies in the cell of the PC's pointer on the screen last compared.
    testing::AssertionResult InPointerCell() {
        const Geometry g = x->WindowGeometry(window);
        int px = 0, py = 0;
        if (!x->PointerAt(px, py)) return testing::AssertionFailure() << "no pointer location";
        const int row = expected.frame.pointerRow, column = expected.frame.pointerColumn;
        const int cellHeight = CellHeight(expected.video.rows);
        const int left = g.x + (column - 1) * kCellWidth * g.width / kPictureWidth;
        const int right = g.x + column * kCellWidth * g.width / kPictureWidth;
        const int top = g.y + (row - 1) * cellHeight * g.height / kPictureHeight;
        const int bottom = g.y + row * cellHeight * g.height / kPictureHeight;
        if (px >= left && px < right && py >= top && py < bottom) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "the desktop's pointer is at " << px << ", " << py << ", not in cell " << row
               << ", " << column << " (" << left << ".." << right << ", " << top << ".." << bottom
               << ")";
    }
    // The desktop's pointer is still at (x, y) a moment later.
    testing::AssertionResult StaysAt(int wantedX, int wantedY) {
        Pause(0.3);
        int px = -1, py = -1;
        if (x->PointerAt(px, py) && px == wantedX && py == wantedY) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "the desktop's pointer went from " << wantedX << ", "
                                           << wantedY << " to " << px << ", " << py;
    }
};

// The title places the PC's pointer on its first stage (at the end of "(SPACE BAR)") and again
// on its second (at the end of the choices), both on row 24; a click on the prompt leads from
// one to the other.
TEST_P(DesktopPointer, FollowsTheGamesOnlyWhileTheWindowHasItAndTheKeyboard) {
    const PointerCase& c = GetParam();
    // The window opens in the middle of the screen.
    const std::pair<int, int> start =
        c.over ? std::pair{screenWidth / 2, screenHeight / 2} : std::pair{0, 0};
    ASSERT_NO_FATAL_FAILURE(Start({"--window"}, "", {}, start));
    // The PC's pointer where the game put it, not where the desktop's was when the window
    // opened over it.
    ASSERT_TRUE(Shows("the title with the pointer where the game put it"));
    ASSERT_TRUE(expected.frame.pointerVisible);
    if (!c.over) {
        EXPECT_TRUE(StaysAt(start.first, start.second));
        Key("space", " ");
        ASSERT_TRUE(Shows("the title's second stage"));
        EXPECT_TRUE(StaysAt(start.first, start.second));
        return;
    }
    EXPECT_TRUE(InPointerCell());
    if (c.dropKeyboard) x->FocusNothing();
    Click(kMenuRows, 24, 46);
    int clickX = 0, clickY = 0;
    ASSERT_TRUE(x->PointerAt(clickX, clickY));
    ASSERT_TRUE(Shows("the title's second stage with its pointer"));
    if (c.dropKeyboard) {
        EXPECT_TRUE(StaysAt(clickX, clickY));
    } else {
        EXPECT_TRUE(InPointerCell());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, DesktopPointer,
    ::testing::Values(PointerCase{"over the window with the keyboard", true, false},
                      PointerCase{"over the window without the keyboard", true, true},
                      PointerCase{"off the window", false, false}),
    CaseName());

// ---- What the desktop knows the window by ----------------------------------------------------

// The numbers of a 32-bit property as xprop prints them ("NAME = 1, 2, 3"); empty when unset.
std::vector<unsigned long> PropertyNumbers(const std::string& display, unsigned long window,
                                           const std::string& name) {
    const Finished got =
        RunCommand({"env", "DISPLAY=" + display, "xprop", "-id", std::to_string(window), "-len",
                    "4000000", "-notype", "32c", name});
    std::vector<unsigned long> numbers;
    const size_t equals = got.out.find(" = ");
    if (got.status != 0 || equals == std::string::npos) return numbers;
    std::istringstream in(got.out.substr(equals + 3));
    for (std::string item; std::getline(in, item, ',');) {
        numbers.push_back(std::strtoul(item.c_str(), nullptr, 10));
    }
    return numbers;
}

// Each launch of the desktop entry: its own, and each of its actions.
struct LaunchCase {
    std::string name;
    std::string group;  // of the entry
};

class DesktopIdentity : public WindowGameTest, public ::testing::WithParamInterface<LaunchCase> {};

// Started as the entry starts it, the window's class is the entry's StartupWMClass (both of
// WM_CLASS's names), and its icon holds every size of the game's own picture, pixel for pixel.
TEST_P(DesktopIdentity, TheWindowCarriesTheEntrysClassAndTheGamesIcon) {
    const LaunchCase& c = GetParam();
    DesktopGroups entry = SourceDesktopEntry();
    ASSERT_TRUE(entry.count(c.group)) << "no [" << c.group << "] in the entry";
    std::vector<std::string> args = ExecWords(entry[c.group]["Exec"]);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args[0], "morvanta");
    args.erase(args.begin());
    ASSERT_NO_FATAL_FAILURE(Start(args, "", {"XDG_DATA_HOME=" + directory}));
    const std::string wanted = entry["Desktop Entry"]["StartupWMClass"];
    EXPECT_EQ(wanted, MORVANTA_APP_ID);
    const Finished wmClass = RunCommand({"env", "DISPLAY=" + server->Display(), "xprop", "-id",
                                         std::to_string(window), "WM_CLASS"});
    EXPECT_EQ(wmClass.out, "WM_CLASS(STRING) = \"" + wanted + "\", \"" + wanted + "\"\n");

    const std::vector<unsigned long> icon =
        PropertyNumbers(server->Display(), window, "_NET_WM_ICON");
    const IconPicture picture = TitleComputerPicture(atlas);
    std::map<int, std::vector<uint32_t>> sizes;
    for (size_t at = 0; at + 2 <= icon.size();) {
        const size_t width = icon[at], height = icon[at + 1];
        ASSERT_EQ(width, height) << "an icon of " << width << " x " << height;
        ASSERT_LE(at + 2 + width * height, icon.size()) << "the icon's pixels end short";
        sizes[static_cast<int>(width)].assign(
            icon.begin() + static_cast<long>(at) + 2,
            icon.begin() + static_cast<long>(at + 2 + width * width));
        at += 2 + width * height;
    }
    std::vector<int> shown, drawn(std::begin(kWindowIconSizes), std::end(kWindowIconSizes));
    for (const auto& [size, pixels] : sizes) shown.push_back(size);
    EXPECT_EQ(shown, drawn);
    for (const auto& [size, pixels] : sizes) {
        const std::vector<uint32_t> want = IconPixels(picture, size);
        long differ = 0;
        for (size_t i = 0; i < want.size(); ++i) differ += pixels[i] != want[i];
        EXPECT_EQ(differ, 0) << "of the " << size << " x " << size << " icon's pixels";
        // Clear in the corners above the monitor, opaque in the middle of its screen.
        EXPECT_EQ(pixels[0] >> 24, 0u) << size;
        EXPECT_EQ(pixels[static_cast<size_t>(size) * size / 4 + size / 2] >> 24, 0xFFu) << size;
    }
    ASSERT_TRUE(x->AskToClose(window));
    ASSERT_TRUE(EndsWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Launches, DesktopIdentity,
    ::testing::Values(LaunchCase{"the entry", "Desktop Entry"},
                      LaunchCase{"against the computer", "Desktop Action computer"},
                      LaunchCase{"the computer first", "Desktop Action computer-first"}),
    CaseName());

// ---- What the program says when it cannot start -----------------------------------------------

struct FailureCase {
    std::string name;
    std::vector<std::string> args;  // after the program's name; FONTS: a folder of no fonts
    std::string display;
    std::string said;                           // all of standard output and error; FONTS as above
    std::vector<std::string> environment = {};  // besides no sound server, Wayland or SDL driver
};

class StartFailure : public ::testing::TestWithParam<FailureCase> {};

std::string WithFonts(std::string text, const std::string& fonts) {
    for (size_t at = text.find("FONTS"); at != std::string::npos; at = text.find("FONTS")) {
        text.replace(at, 5, fonts);
    }
    return text;
}

// Nothing but the game's own line: no audio or display library speaks (no sound server, no
// Wayland, SDL's audio left to find its own way).
TEST_P(StartFailure, SaysOneLineOfItsOwn) {
    const FailureCase& c = GetParam();
    ScratchDirectory scratch;
    const std::string fonts = scratch.Path() + "/fonts\x07here";
    std::vector<std::string> argv = {MORVANTA_BINARY};
    for (const std::string& arg : c.args) argv.push_back(WithFonts(arg, fonts));
    std::vector<std::string> environment = {"SDL_AUDIODRIVER", "SDL_VIDEODRIVER",
                                            "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                            "PULSE_SERVER",    "XDG_DATA_HOME=" + scratch.Path()};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    XProgram program(argv, c.display, scratch.Path(), environment);
    int status = -1;
    ASSERT_TRUE(program.WaitForEnd(status, 20));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(program.Output(), WithFonts(c.said, scratch.Path() + "/fonts?here"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StartFailure,
    ::testing::Values(
        FailureCase{"no X server there",
                    {"--window"},
                    ":9876",
                    "morvanta: cannot open a window on the X display ':9876'\n"},
        FailureCase{"a display name with control bytes",
                    {"--window"},
                    ":98\x1b[2J\n",
                    "morvanta: cannot open a window on the X display ':98?[2J?'\n"},
        FailureCase{"no Wayland server there",
                    {"--window"},
                    "",
                    "morvanta: cannot open a window on the Wayland display 'nowhere'\n",
                    {"WAYLAND_DISPLAY=nowhere"}},
        FailureCase{"neither display there",
                    {"--window"},
                    ":9876",
                    "morvanta: cannot open a window on the X display ':9876' or the Wayland "
                    "display 'nowhere'\n",
                    {"WAYLAND_DISPLAY=nowhere"}},
        FailureCase{"an unknown video driver",
                    {"--window"},
                    ":9876",
                    "morvanta: cannot open a window with SDL's video driver 'nonesuch'\n",
                    {"SDL_VIDEODRIVER=nonesuch"}},
        // With --desktop the message box finds no display either, and says nothing of it.
        FailureCase{"no X server there from the desktop",
                    {"--window", "--desktop"},
                    ":9876",
                    "morvanta: cannot open a window on the X display ':9876'\n"},
        FailureCase{"no fonts",
                    {"--window", "--font-dir", "FONTS"},
                    ":9876",
                    "morvanta: the PC font Px_IBM_VGA8.ttf is not in FONTS (install the package "
                    "fonts-pc, or name its folder with --font-dir)\n"}),
    CaseName());

class QuietStart : public WindowGameTest {};

// A machine without sound: the game plays on, silent, and nothing is printed.
TEST_F(QuietStart, NoSoundDeviceSaysNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(
        {"--window"}, "",
        {"SDL_AUDIODRIVER", "PULSE_SERVER", "XDG_RUNTIME_DIR=" + directory, "WAYLAND_DISPLAY"}));
    ASSERT_TRUE(Shows("the title"));
    Key("space", " ");  // the second stage sounds a tone
    ASSERT_TRUE(Shows("the title's second stage"));
    ASSERT_TRUE(x->AskToClose(window));
    ASSERT_TRUE(EndsWith(0));
    EXPECT_EQ(program->Output(), "");
}

// With --desktop (the desktop entry, whose standard error goes nowhere) the reason shows in a
// message box too, and the program ends once it is closed; without, it ends at once.
class FailureBox : public WindowGameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailureBox, ShowsTheReasonOnlyWithDesktop) {
    const bool desktop = GetParam();
    const std::string fonts = directory + "/no-fonts";
    std::vector<std::string> argv = {MORVANTA_BINARY, "--window", "--font-dir", fonts};
    if (desktop) argv.push_back("--desktop");
    program = std::make_unique<XProgram>(argv, server->Display(), directory,
                                         std::vector<std::string>{"XDG_DATA_HOME=" + directory});
    const std::string line = "morvanta: the PC font Px_IBM_VGA8.ttf is not in " + fonts +
                             " (install the package fonts-pc, or name its folder with "
                             "--font-dir)\n";
    if (!desktop) {
        ASSERT_TRUE(EndsWith(1));
        EXPECT_EQ(program->Output(), line);
        EXPECT_EQ(x->WaitForNamedWindow("MORVANTA", 0.5), 0u);
        return;
    }
    const unsigned long box = x->WaitForNamedWindow("MORVANTA");
    ASSERT_NE(box, 0u) << program->Output();
    // The box waits to be read: the program has not ended, and has said its line.
    EXPECT_TRUE(program->Running());
    EXPECT_EQ(program->Output(), line);
    // Text on it: more than the box's own colour.
    const Picture shot = x->Shot(box);
    ASSERT_FALSE(shot.Empty());
    long other = 0;
    for (uint32_t pixel : shot.pixels) other += pixel != shot.pixels[0];
    EXPECT_GT(other, 100);
    x->Focus(box);
    x->Key({"Return"});
    ASSERT_TRUE(EndsWith(1));
    EXPECT_EQ(program->Output(), line);
}

INSTANTIATE_TEST_SUITE_P(Starts, FailureBox, ::testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "desktop" : "terminal";
                         });

}  // namespace
