// End-to-end harness of the window device: a virtual X server of the test's own (Xvfb), the
// real program run on it, typed at and clicked at with xdotool (real X input through XTEST),
// and photographed with ImageMagick's import.
//
// Coordinates: pixels (x, y) of a window or picture from (0, 0) at the top left; screen cells
// (row, column) from 1, as the game draws them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A directory of the test's own, removed with everything in it at the end.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// A file's bytes; nothing when it does not exist.
std::optional<std::string> FileBytes(const std::string& path);

// A picture: width x height pixels 0x00RRGGBB, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};

// The pixels of a binary PPM (P6, 8 bits a sample); an empty picture when it is not one.
Picture ParsePpm(const std::string& bytes);
std::string ToPpm(const Picture& picture);
// Writes the picture as a PPM file beside the test's output, for a failure message: its path.
std::string KeepPicture(const Picture& picture, const std::string& name);

// How two pictures of the same size differ: the number of pixels, and the first one.
struct Difference {
    long count = 0;
    int x = -1, y = -1;
};
Difference Compare(const Picture& a, const Picture& b);

// "" when Xvfb, xdotool and import are installed, else which are missing.
std::string MissingXTools();

// Xvfb on a display number it picks itself, listening on no TCP port, never reset; stopped (and
// waited for) by the destructor.
class XServer {
  public:
    XServer(int width = 1024, int height = 768);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return !display_.empty(); }
    // ":N".
    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

  private:
    int pid_ = -1;
    std::string display_, error_;
};

// A program started on a display, in a directory, with extra environment ("NAME=value"; "NAME"
// alone: without it); its standard input is /dev/null, its output goes to a file. Killed by
// the destructor if still running.
class XProgram {
  public:
    XProgram(const std::vector<std::string>& argv, const std::string& display,
             const std::string& directory, const std::vector<std::string>& environment = {});
    ~XProgram();
    XProgram(const XProgram&) = delete;
    XProgram& operator=(const XProgram&) = delete;

    int Pid() const { return pid_; }
    bool Running();
    // Waits for the end: the exit status, 128 + n for signal n; false after `seconds`.
    bool WaitForEnd(int& status, double seconds);
    // It ended by a signal's own action, not by an exit of its own.
    bool EndedBySignal() const { return signalled_; }
    // What the program wrote on standard output and standard error.
    std::string Output() const;

  private:
    int pid_ = -1;
    int status_ = -1;
    bool signalled_ = false;
    std::string outputFile_;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// xdotool, import and Xlib on one display.
class XClient {
  public:
    explicit XClient(std::string display) : display_(std::move(display)) {}

    // The window of the process (by _NET_WM_PID); 0 when none shows within `seconds`.
    unsigned long WaitForWindow(int pid, double seconds = 15);
    Geometry WindowGeometry(unsigned long window);
    std::string WindowName(unsigned long window);
    // Gives the window the keyboard (there is no window manager to do it).
    void Focus(unsigned long window);
    // Gives the keyboard to no window (not even the one under the pointer).
    void FocusNothing();

    // Keys by their X names ("space", "Return", "a", "F11", "alt+Return"), one stroke each.
    void Key(const std::vector<std::string>& keys);
    // Text typed character by character.
    void Type(const std::string& text);
    // The pointer moved to a pixel of the window, then a click of a button (1 left, 2 middle,
    // 3 right).
    void MoveTo(unsigned long window, int x, int y);
    void Click(unsigned long window, int x, int y, int button = 1);

    // What the window shows now.
    Picture Shot(unsigned long window);

    // The window manager's close button: a WM_DELETE_WINDOW message to the window.
    bool AskToClose(unsigned long window);

    // The desktop's pointer, in screen pixels; and moved to a place on the screen.
    bool PointerAt(int& x, int& y);
    void MoveOnScreen(int x, int y);
    // A window manager has taken the screen (it holds the root window's substructure
    // redirection) within `seconds`.
    bool WaitForWindowManager(double seconds = 15);
    // A window named exactly `name` (not necessarily a process's: SDL's message box has no
    // pid); 0 when none shows within `seconds`.
    unsigned long WaitForNamedWindow(const std::string& name, double seconds = 15);

    // xdotool's own output for a command line.
    std::string Xdotool(const std::vector<std::string>& args);

  private:
    std::string display_;
};
