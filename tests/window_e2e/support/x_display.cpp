// The X server, the programs on it, and the xdotool, import and Xlib calls of the window tests.
#include "tests/window_e2e/support/x_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/support/tmux.h"  // RunCommand

// Last: Xlib defines macros (None, Status, ...) that other headers use as names.
#include <X11/Xlib.h>

namespace {

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool Installed(const std::string& program) {
    return RunCommand({"sh", "-c", "command -v " + program}).status == 0;
}

// For a process that has ended: exit(3) gives 3, death by SIGKILL (9) gives 137.
int StatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
    // mkdtemp replaces the six X in place, so this must be a writable array. An empty path_ marks
    // failure.
    char dir[] = "/tmp/morvanta-window-XXXXXX";
    path_ = mkdtemp(dir) ? dir : "";
}

ScratchDirectory::~ScratchDirectory() {
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // test program.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads binary PPM with one byte a channel and no header comments; other or truncated input gives
// an empty picture.
Picture ParsePpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) return {};
    in.get();  // the one blank after the header
    const size_t start = static_cast<size_t>(in.tellg());
    if (bytes.size() < start + static_cast<size_t>(width) * height * 3) return {};
    Picture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data() + start);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        p.pixels[i] = (uint32_t{s[3 * i]} << 16) | (uint32_t{s[3 * i + 1]} << 8) | s[3 * i + 2];
    }
    return p;
}

std::string ToPpm(const Picture& p) {
    std::string out = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    for (uint32_t c : p.pixels) {
        out += static_cast<char>(c >> 16);
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c);
    }
    return out;
}

// `Title/1-shown` is stored as `Title_1-shown`, as a slash would name another directory. The file
// lies outside the scratch directory and outlives the test; the same name again overwrites it.
std::string KeepPicture(const Picture& picture, const std::string& name) {
    std::string file = name;
    for (char& c : file) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    const std::string path = testing::TempDir() + "morvanta-window-" + file + ".ppm";
    std::ofstream(path, std::ios::binary) << ToPpm(picture);
    return path;
}

Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    // Sizes that differ give count -1, so 0 means equal pictures and nothing else.
    if (a.width != b.width || a.height != b.height) {
        d.count = -1;
        return d;
    }
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] == b.pixels[i]) continue;
        if (d.count++ == 0) {
            // Only the first difference is located, in reading order: index 1500 at width 1024 is
            // x = 476, y = 1.
            d.x = static_cast<int>(i % static_cast<size_t>(a.width));
            d.y = static_cast<int>(i / static_cast<size_t>(a.width));
        }
    }
    return d;
}

std::string MissingXTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        if (!Installed(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    return missing;
}

// Forks Xvfb and blocks until it has told its display number through a pipe, for up to 20 seconds.
// A failure is left in error_ and display_ is not set.
XServer::XServer(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) {
        error_ = "no pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // Gone with the test, even when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ready[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(ready[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-r", "-nolisten", "tcp",
               "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
        // _exit and not exit: the forked copy must not flush the test's buffers or run its exit
        // handlers.
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies gives end of file at
    // once; otherwise the loop would run its full 20 seconds.
    close(ready[1]);
    // Xvfb writes its display number once it accepts connections. -noreset: without it the
    // server starts afresh whenever its last client leaves, which puts the pointer back in the
    // middle of the screen after every xdotool call. -r: no key repeats, even when a loaded
    // machine holds xdotool between a key's press and its release.
    std::string number;
    pollfd fd{ready[0], POLLIN, 0};
    const double end = Seconds() + 20;
    // The number may come in pieces; the newline tells that it is complete. Polling for 100 ms at
    // a time keeps the deadline in view.
    while (number.find('\n') == std::string::npos && Seconds() < end) {
        if (poll(&fd, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = read(ready[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not start";
        return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
    // A fork that failed left -1 here, which kill would take as every process it may signal. The
    // wait below collects the ended server.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

// Returns right after the fork. A program that cannot be started shows later as status 127, a
// directory that cannot be entered as 126.
XProgram::XProgram(const std::vector<std::string>& argv, const std::string& display,
                   const std::string& directory, const std::vector<std::string>& environment) {
    outputFile_ = directory + "/.program-output";
    pid_ = fork();
    if (pid_ == 0) {
        // Covers a test that dies without running the destructor. Linux sends it when the forking
        // thread ends, so that thread must outlive the program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        // Opened before chdir, so a relative directory still resolves from the test's own place.
        const int out = open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        if (chdir(directory.c_str()) != 0) _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        // No sound by default; set before the caller's entries so that these can choose another
        // driver, such as SDL_AUDIODRIVER=disk.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const std::string& e : environment) {
            // `NAME=value` sets a variable, a bare `NAME` removes it.
            if (e.find('=') == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                // putenv keeps the pointer it is given, so it gets a copy of its own.
                putenv(strdup(e.c_str()));
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

// Running collects a program that has ended already; only a live one is killed and waited for
// here.
XProgram::~XProgram() {
    if (Running()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

// A process can be collected only once, so the first success is kept in status_; later calls
// answer from it without waitpid.
bool XProgram::Running() {
    if (pid_ <= 0 || status_ >= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = StatusOf(status);
        signalled_ = WIFSIGNALED(status);
        return false;
    }
    return true;
}

// Looks every 20 ms. `status` is written only when the program has ended; a timeout leaves it as
// it was.
bool XProgram::WaitForEnd(int& status, double seconds) {
    const double end = Seconds() + seconds;
    while (Running()) {
        if (Seconds() > end) return false;
        Pause(0.02);
    }
    status = status_;
    return true;
}

std::string XProgram::Output() const {
    std::ifstream in(outputFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every X tool runs under `timeout`: a window that went away must fail the test, not hang it.
std::string XClient::Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"timeout", "10", "env", "DISPLAY=" + display_, "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv).out;
}

// Looks that find nothing, A, B and B return B on the fourth. With several windows the last one
// listed counts. 0 means none in time; one look is taken at the least.
unsigned long XClient::WaitForWindow(int pid, double seconds) {
    const double end = Seconds() + seconds;
    unsigned long candidate = 0;
    do {
        // Only a window that is mapped: SDL makes helper windows that are never shown. SDL may
        // also make the window anew when it sets up its renderer, so a window counts once the
        // next look finds it again, with a size.
        std::istringstream found(
            Xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}));
        unsigned long window = 0;
        for (std::string line; std::getline(found, line);) {
            if (!line.empty()) window = std::stoul(line);
        }
        if (window != 0 && window == candidate && WindowGeometry(window).width > 0) return window;
        candidate = window;
        Pause(0.1);
    } while (Seconds() < end);
    return 0;
}

Geometry XClient::WindowGeometry(unsigned long window) {
    std::istringstream in(Xdotool({"getwindowgeometry", "--shell", std::to_string(window)}));
    Geometry g;
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

std::string XClient::WindowName(unsigned long window) {
    std::string name = Xdotool({"getwindowname", std::to_string(window)});
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

void XClient::Focus(unsigned long window) {
    Xdotool({"windowfocus", "--sync", std::to_string(window)});
}

// With the focus on None the server drops key presses until a focus is set again.
void XClient::FocusNothing() {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return;
    XSetInputFocus(x, None, RevertToNone, CurrentTime);
    XSync(x, False);
    XCloseDisplay(x);
}

void XClient::Key(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "30"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(args);
}

void XClient::Type(const std::string& text) {
    Xdotool({"type", "--delay", "30", text});
}

// Not --sync: xdotool then waits for the pointer to move, for seconds when it is there already.
// A query after the move sends it and waits for the server to have taken it.
void XClient::MoveTo(unsigned long window, int x, int y) {
    Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
             "getmouselocation"});
}

void XClient::Click(unsigned long window, int x, int y, int button) {
    // The hand on the mouse: over the place first, then a moment later the click.
    MoveTo(window, x, y);
    Pause(0.1);
    // No window is named: the click lands where MoveTo left the pointer.
    Xdotool({"click", std::to_string(button)});
}

Picture XClient::Shot(unsigned long window) {
    // Depth 8 makes the largest channel value 255, which ParsePpm insists on. A failed import ends
    // as an empty picture.
    return ParsePpm(RunCommand({"timeout", "10", "env", "DISPLAY=" + display_, "import", "-window",
                                std::to_string(window), "-depth", "8", "ppm:-"})
                        .out);
}

// Sends what a window manager sends when its close button is pressed. The result tells that the
// message went out, not that the window closed.
bool XClient::AskToClose(unsigned long window) {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers it to the client that created the window.
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    XSync(x, False);
    XCloseDisplay(x);
    return sent;
}

// Each coordinate is stored as soon as its line is read, so on false one of them may have changed.
bool XClient::PointerAt(int& x, int& y) {
    std::istringstream in(Xdotool({"getmouselocation", "--shell"}));
    bool gotX = false, gotY = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("X=", 0) == 0) gotX = (x = std::atoi(line.c_str() + 2), true);
        if (line.rfind("Y=", 0) == 0) gotY = (y = std::atoi(line.c_str() + 2), true);
    }
    return gotX && gotY;
}

void XClient::MoveOnScreen(int x, int y) {
    Xdotool({"mousemove", std::to_string(x), std::to_string(y), "getmouselocation"});
}

namespace {

// Global because Xlib calls an error handler without any argument of the caller's.
bool redirectRefused = false;

// Replaces Xlib's default handler, which ends the process on an error; Xlib ignores the result.
int NoteRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) redirectRefused = true;
    return 0;
}

}  // namespace

// Finds the window manager by trying to take its role: a refusal proves that it is there.
bool XClient::WaitForWindowManager(double seconds) {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return false;
    auto previous = XSetErrorHandler(NoteRefusal);
    const double end = Seconds() + seconds;
    bool taken = false;
    do {
        // Only one client may redirect the root window's substructure: the window manager.
        redirectRefused = false;
        XSelectInput(x, DefaultRootWindow(x), SubstructureRedirectMask);
        // Errors arrive asynchronously; after XSync a refusal has reached the handler.
        XSync(x, False);
        taken = redirectRefused;
        if (!taken) {
            // Given back at once: while the test holds the role, the window manager itself would
            // be refused.
            XSelectInput(x, DefaultRootWindow(x), NoEventMask);
            XSync(x, False);
            Pause(0.1);
        }
    } while (!taken && Seconds() < end);
    // The handler is shared by the whole process, so the former one is restored.
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return taken;
}

// xdotool's search does not read a name given only as UTF8_STRING (SDL's message box): the
// root window's children and their _NET_WM_NAME, read here.
unsigned long XClient::WaitForNamedWindow(const std::string& name, double seconds) {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return 0;
    const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    const double end = Seconds() + seconds;
    unsigned long found = 0;
    do {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && found == 0; ++i) {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                // The length counts 32-bit units, so 256 reads up to 1024 bytes; a longer name
                // would be cut and not match.
                if (XGetWindowProperty(x, children[i], netName, 0, 256, False, utf8, &type, &format,
                                       &items, &after, &data) == Success &&
                    data != nullptr) {
                    // The name must match in full; its length is `items`, as UTF-8 text comes in
                    // 8-bit units.
                    if (std::string(reinterpret_cast<char*>(data), items) == name) {
                        found = children[i];
                    }
                    XFree(data);
                }
            }
            if (children != nullptr) XFree(children);
        }
        if (found == 0) Pause(0.1);
    } while (found == 0 && Seconds() < end);
    XCloseDisplay(x);
    return found;
}
