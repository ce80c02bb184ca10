// The window's end when another X client destroys it (xdotool windowclose, a window manager's
// kill): Xlib's default error handler would end the program with status 1 at the next request
// about the gone window; the watch turns that into the window's loss, which the device ends
// the program on as on its close button. Does nothing when SDL does not run on X11 (Wayland,
// the offscreen driver).
#pragma once

#include <SDL.h>

// Before SDL's video starts: puts the watch's error handler in place, so that SDL's own handler
// (which passes every error on to the one it found) and SDL's last requests, made after SDL
// has put that one back, reach it too. Errors about anything but the watched window go on to
// the handler found (Xlib's, which ends the program).
void StartWindowWatch();

// Watches `window`: errors about it no longer end the program, and the X events reach SDL's
// queue (as SDL_SYSWMEVENT) so that its DestroyNotify is seen. No-op off X11.
void WatchWindowLoss(SDL_Window* window);

// Looks at one of SDL's events for the window's destruction.
void NoteWindowEvent(const SDL_Event& event);

// True once the X server has said the window is gone.
bool WindowLost();

// After the window has been destroyed and before SDL's video ends: takes in what the server
// still has to say about the window on SDL's connection. Errors about the window on SDL's
// other connection (closed when its video ends) are still taken.
void FlushWindowWatch();

// After SDL's video has ended: gives the error handler back.
void StopWatchingWindowLoss();
