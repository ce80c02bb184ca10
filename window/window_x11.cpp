// The watch on the window's destruction, through Xlib's error handler and SDL's system events.
#include "window_x11.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

namespace {

// The error handler is the process's, so the watch is too (one window at a time).
Display* watchedDisplay = nullptr;
Window watchedWindow = 0;
bool lost = false;
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
bool installed = false;

// An error about the watched window means it is gone; once it is, every request still made
// about it (SDL's own, while it closes) fails too, so errors on its display are then all let
// pass. SDL has a second connection of its own (it wakes its event wait by an event sent to
// the window), so the window's own errors are taken on any connection.
int OnXError(Display* display, XErrorEvent* error) {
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

void NoteWindowEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || watchedDisplay == nullptr) return;
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow) lost = true;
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
void NoteWindowEvent(const SDL_Event&) {}
bool WindowLost() {
    return false;
}
void FlushWindowWatch() {}
void StopWatchingWindowLoss() {}

#endif
