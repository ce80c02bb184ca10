// The window's event wait, its one sleep (ending just past the edge it waits for: the cursor's
// blink, the audio's close, the console's deadline), and the events it takes: expose, resize and
// full screen; keys, text and the mouse handed on as the PC's; and the signals that end the
// program, as events of SDL's own. The picture is laid out for the size the X server gives the
// window, which SDL's own may outsize; full screen is taken only where a window manager offers
// it. The signals are the ending ones of end_signals.h, read from console/signal_pipe by a
// watcher thread.
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "console/end_signals.h"
#include "window/window.h"
#include "window/window_input.h"
#include "window/window_x11.h"

namespace {

struct sigaction oldActions[std::size(kEndingSignals)];

}  // namespace

void WindowDevice::Wait(double deadline, bool, InputSink& sink) {
    for (;;) {
        double now = Now();
        audio_.CloseIfQuiet(now);
        // The cursor blinks on its own clock edge: the console sees no change in it.
        const bool cursorBlinks = haveFrame_ && lastFrame_.cursorVisible;
        if (cursorBlinks && CursorPhaseOn(now) != cursorPhase_) {
            cursorPhase_ = !cursorPhase_;
            Draw(lastFrame_);
        }
        double until = std::min(deadline, audio_.CloseTime());
        if (cursorBlinks) until = std::min(until, NextCursorToggle(now));
        SDL_Event event;
        int got;
        if (until <= now) {
            got = SDL_PollEvent(&event);
            ++polls_;
        } else if (until >= 1e9) {
            got = SDL_WaitEvent(&event);
            ++wakeups_;
        } else {
            // SDL counts the timeout on a millisecond clock that it reads truncated, so it may
            // end up to a millisecond early: one more, or the edge would cost a second wake-up.
            double milliseconds = std::min(std::ceil((until - now) * 1000) + 1, 1e9);
            got = SDL_WaitEventTimeout(&event, static_cast<int>(milliseconds));
            ++wakeups_;
            if (!got && Now() < until) ++earlyWakeups_;
        }
        bool delivered = false;
        for (; got; got = SDL_PollEvent(&event)) delivered |= Handle(event, sink);
        if (WindowLost()) {
            sink.Stop(0);  // destroyed by another client: as the close button
            return;
        }
        if (delivered || Now() >= deadline) return;
    }
}

// One event; true when the sink was given something.
bool WindowDevice::Handle(const SDL_Event& event, InputSink& sink) {
    if (int width = 0, height = 0; NoteWindowEvent(event, width, height) &&
                                   (width != windowWidth_ || height != windowHeight_)) {
        ShowAll();
    }
    if (event.type == signalEvent_) {
        sink.Stop(128 + event.user.code);
        return true;
    }
    switch (event.type) {
        case SDL_QUIT:
            sink.Stop(0);  // the close button: as Esc between turns
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    ShowAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    BringDesktopPointer();
                    break;
                default:
                    break;
            }
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            if (TogglesFullScreen(key.sym, key.mod)) {
                if (event.key.repeat == 0) ToggleFullScreen();
                return false;
            }
            if (Interrupts(key.sym, key.mod)) {
                sink.Stop(128 + SIGINT);
                return true;
            }
            std::string pcKey = PcKeyOfPress(key.sym, key.mod);
            if (pcKey.empty()) return false;
            sink.Key(pcKey);
            return true;
        }
        case SDL_TEXTINPUT: {
            bool capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
            std::vector<std::string> keys = PcKeysOfText(event.text.text, capsLock);
            for (const std::string& key : keys) sink.Key(key);
            return !keys.empty();
        }
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            Reupload(event.type == SDL_RENDER_DEVICE_RESET);
            return false;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return HandleMouse(event, sink);
        default:
            return false;
    }
}

bool WindowDevice::HandleMouse(const SDL_Event& event, InputSink& sink) {
    const bool motion = event.type == SDL_MOUSEMOTION;
    int x = motion ? event.motion.x : event.button.x;
    int y = motion ? event.motion.y : event.button.y;
    int row = 1, column = 1;
    PointerCell(x, y, row, column);
    if (!options_.mouse) return false;
    if (motion) {
        if (row == mouseRow_ && column == mouseColumn_) return false;
        mouseRow_ = row;
        mouseColumn_ = column;
        placementPending_ = false;  // the pointer goes where the mouse has been moved
        sink.MouseMoved(row, column);
        return true;
    }
    MouseButton button;
    switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            button = MouseButton::Left;
            break;
        case SDL_BUTTON_RIGHT:
            button = MouseButton::Right;
            break;
        case SDL_BUTTON_MIDDLE:
            button = MouseButton::Middle;
            break;
        default:
            return false;
    }
    mouseRow_ = row;
    mouseColumn_ = column;
    placementPending_ = false;
    sink.MouseButtonChanged(button, event.type == SDL_MOUSEBUTTONDOWN, row, column);
    return true;
}

// Full screen and back. Without a window manager to make it so, SDL would take the window for
// the desktop's size while it stays as it was: then nothing changes.
void WindowDevice::ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full && FullScreenRefused()) return;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    ShowAll();
}

// Signals reach the event wait as SDL events: the handler writes the signal's number into a
// pipe, and a thread that blocks every signal turns each byte into an event.
bool WindowDevice::StartSignals() {
    signalEvent_ = SDL_RegisterEvents(1);
    if (signalEvent_ == static_cast<uint32_t>(-1) || !OpenSignalPipe(signalPipe_, false)) {
        return false;
    }
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    signalWatcher_ = std::thread([pipe = signalPipe_, type = signalEvent_] {
        int signal;
        while ((signal = ReadSignalPipe(pipe)) != 0) {  // 0: the device is closing
            SDL_Event event{};
            event.type = type;
            event.user.code = signal;
            SDL_PushEvent(&event);
        }
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    CatchSignals(signalPipe_, kEndingSignals, oldActions);
    return true;
}

void WindowDevice::StopSignals() {
    if (signalPipe_.writeEnd < 0) return;
    ReleaseSignals(kEndingSignals, oldActions);
    PostToSignalPipe(signalPipe_, 0);
    if (signalWatcher_.joinable()) signalWatcher_.join();
    CloseSignalPipe(signalPipe_);
}
