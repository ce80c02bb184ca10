// What the X server itself says of the window. Its end when another X client destroys it
// (xdotool windowclose, a window manager's kill): Xlib's default error handler would end the
// program with status 1 at the next request about the gone window; the watch turns that into the
// window's loss, which the device ends the program on as on its close button. Also the window's
// size and the pointer as the server has them, and whether a window manager would make the window
// full screen. Does nothing when SDL does not run on X11 (Wayland, the offscreen driver).
#pragma once

#include <SDL.h>

#include <vector>

#include "window/window.h"

// Before SDL's video starts: puts the watch's error handler in place, so that SDL's own handler
// (which passes every error on to the one it found) and SDL's last requests, made after SDL
// has put that one back, reach it too. Errors about anything but the watched window go on to
// the handler found (Xlib's, which ends the program).
void StartWindowWatch();

// Watches `window`: errors about it no longer end the program, and the X events reach SDL's
// queue (as SDL_SYSWMEVENT) so that its DestroyNotify is seen. No-op off X11.
void WatchWindowLoss(SDL_Window* window);

// Looks at one of SDL's events for the window's destruction and its changes of size: true, with
// the size, when the server has configured the window (SDL may not say so when it already
// believes the window has that size).
bool NoteWindowEvent(const SDL_Event& event, int& width, int& height);

// The size the window has on the X server, which SDL's own may not be: without a window
// manager, full screen asked for leaves the window as it was while SDL takes it for the
// desktop's size. False off X11.
bool ServerWindowSize(int& width, int& height);

// Whether the desktop's pointer is over the window, and where (window pixels); false off X11.
bool ServerPointerInWindow(bool& inside, int& x, int& y);

// Whether full screen would be refused: on X11, no window manager says it supports it
// (_NET_SUPPORTED with _NET_WM_STATE_FULLSCREEN, from a live _NET_SUPPORTING_WM_CHECK window).
// False off X11.
bool FullScreenRefused();

// Gives the window its icon in every size (_NET_WM_ICON, which SDL sets in one size only). False
// off X11, and when there is none to give.
bool SetServerWindowIcons(SDL_Window* window, const std::vector<WindowIconImage>& icons);

// True once the X server has said the window is gone.
bool WindowLost();

// After the window has been destroyed and before SDL's video ends: takes in what the server
// still has to say about the window on SDL's connection. Errors about the window on SDL's
// other connection (closed when its video ends) are still taken.
void FlushWindowWatch();

// After SDL's video has ended: gives the error handler back.
void StopWatchingWindowLoss();
