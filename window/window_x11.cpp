// The watch on the window's destruction, through Xlib's error handler and SDL's system events;
// the window's size, the pointer and full screen as the X server has them (_NET_SUPPORTED); the
// window's icon in every size (_NET_WM_ICON), where SDL would set only one.
#include "window/window_x11.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

// The error handler is the process's, so the watch is too (one window at a time).
Display* watchedDisplay = nullptr;
Window watchedWindow = 0;
bool lost = false;
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
bool installed = false;
bool trapping = false;  // every error is taken (a request about a window that may be gone)

// An error about the watched window means it is gone; once it is, every request still made
// about it (SDL's own, while it closes) fails too, so errors on its display are then all let
// pass. SDL has a second connection of its own (it wakes its event wait by an event sent to
// the window), so the window's own errors are taken on any connection.
int OnXError(Display* display, XErrorEvent* error) {
    if (trapping) return 0;
    if (watchedWindow != 0 &&
        (error->resourceid == watchedWindow || (lost && display == watchedDisplay))) {
        lost = true;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void StartWindowWatch() {
    if (installed) return;
    lost = false;
    previousHandler = XSetErrorHandler(OnXError);
    installed = true;
}

void WatchWindowLoss(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!installed || window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    watchedDisplay = info.info.x11.display;
    watchedWindow = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool NoteWindowEvent(const SDL_Event& event, int& width, int& height) {
    if (event.type != SDL_SYSWMEVENT || watchedDisplay == nullptr) return false;
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = message->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow) lost = true;
    if (x.type != ConfigureNotify || x.xconfigure.window != watchedWindow) return false;
    width = x.xconfigure.width;
    height = x.xconfigure.height;
    return true;
}

bool ServerWindowSize(int& width, int& height) {
    if (watchedDisplay == nullptr || lost) return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(watchedDisplay, watchedWindow, &root, &x, &y, &w, &h, &border, &depth)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ServerPointerInWindow(bool& inside, int& x, int& y) {
    if (watchedDisplay == nullptr || lost) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    unsigned mask = 0;
    int width = 0, height = 0;
    if (!ServerWindowSize(width, height)) return false;
    const bool sameScreen =
        XQueryPointer(watchedDisplay, watchedWindow, &root, &child, &rootX, &rootY, &x, &y, &mask);
    inside = sameScreen && x >= 0 && y >= 0 && x < width && y < height;
    return true;
}

namespace {

// The 32-bit items of a property of `window` (XA_ATOM or XA_WINDOW lists).
std::vector<unsigned long> PropertyItems(Display* display, Window window, const char* name,
                                         Atom type) {
    std::vector<unsigned long> items;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (actualType == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

}  // namespace

bool FullScreenRefused() {
    if (watchedDisplay == nullptr) return false;
    Display* d = watchedDisplay;
    const Window root = DefaultRootWindow(d);
    // A window manager that went away leaves its check window's id behind: the window must
    // still be there and name itself.
    const auto check = PropertyItems(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return true;
    XSync(d, False);
    trapping = true;
    const auto self = PropertyItems(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XSync(d, False);
    trapping = false;
    if (self.empty() || self[0] != check[0]) return true;
    const Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long atom : PropertyItems(d, root, "_NET_SUPPORTED", XA_ATOM)) {
        if (atom == fullScreen) return false;
    }
    return true;
}

bool SetServerWindowIcons(SDL_Window* window, const std::vector<WindowIconImage>& icons) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (icons.empty() || window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // Each size as its width, its height and its pixels; Xlib takes 32-bit items as longs.
    std::vector<unsigned long> items;
    for (const WindowIconImage& icon : icons) {
        const size_t count = static_cast<size_t>(icon.size) * icon.size;
        items.push_back(static_cast<unsigned long>(icon.size));
        items.push_back(static_cast<unsigned long>(icon.size));
        items.insert(items.end(), icon.pixels, icon.pixels + count);
    }
    Display* d = info.info.x11.display;
    XChangeProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
    XFlush(d);
    return true;
}

bool WindowLost() {
    return lost;
}

void FlushWindowWatch() {
    if (watchedDisplay == nullptr) return;
    XSync(watchedDisplay, False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    watchedDisplay = nullptr;  // from now on only errors about the window itself are taken
}

void StopWatchingWindowLoss() {
    FlushWindowWatch();
    if (!installed) return;
    // SDL has put back the handler it found when its video started (ours); another one put in
    // since is left in place.
    auto current = XSetErrorHandler(previousHandler);
    if (current != OnXError) XSetErrorHandler(current);
    watchedWindow = 0;
    previousHandler = nullptr;
    installed = false;
}

#else

void StartWindowWatch() {}
void WatchWindowLoss(SDL_Window*) {}
bool NoteWindowEvent(const SDL_Event&, int&, int&) {
    return false;
}
bool ServerWindowSize(int&, int&) {
    return false;
}
bool ServerPointerInWindow(bool&, int&, int&) {
    return false;
}
bool FullScreenRefused() {
    return false;
}
bool SetServerWindowIcons(SDL_Window*, const std::vector<WindowIconImage>&) {
    return false;
}
bool WindowLost() {
    return false;
}
void FlushWindowWatch() {}
void StopWatchingWindowLoss() {}

#endif
