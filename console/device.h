// What a platform must provide to the emulated PC: present the screen, deliver input, tell
// time, wait, play audio, and say whether it shows colours. Four devices exist: the terminal
// (terminfo + SDL2 audio), the window (window/: SDL2 video and audio), the browser (web/: a
// canvas, Web Audio) and the headless device of the tests.
//
// Coordinates: (row, column) from 1, as in console.h; mouse positions are screen cells of the
// emulated screen (the device has already taken off any offset of a centred screen).
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "console/screen.h"

// What the device shows: video memory plus the state that is not in the cells.
struct Frame {
    const VideoMemory* video = nullptr;
    bool blinkOn = true;  // blinking cells show their character now (false: only background)
    bool cursorVisible = false;
    int cursorRow = 1, cursorColumn = 1;
    bool pointerVisible = false;  // the mouse pointer: that cell is drawn with its colours inverted
    int pointerRow = 1, pointerColumn = 1;
    // Counts the times the game put the pointer somewhere (a reset, a position, limits that
    // moved it); the real mouse's own moves leave it. A device whose desktop has a pointer of
    // its own may bring that one along when it changes.
    uint32_t pointerPlacements = 0;
};

enum class MouseButton { Left, Right, Middle };

// The emulated PC's side of input: the device calls these from Wait.
struct InputSink {
    virtual ~InputSink() = default;
    // A key in PC form: one CP437 character, or "\0" + scan code.
    virtual void Key(const std::string& pcKey) = 0;
    // The real mouse is now over this cell of the emulated screen (may lie outside it; the
    // driver clamps).
    virtual void MouseMoved(int row, int column) = 0;
    virtual void MouseButtonChanged(MouseButton button, bool pressed, int row, int column) = 0;
    // The program must end now (a signal, Ctrl-C, the terminal gone): exit status.
    virtual void Stop(int status) = 0;
    // The display's size changed (it may now be too small for the screen, or large enough
    // again): input counts again only once the screen has been presented on it.
    virtual void DisplayChanged() {}
};

inline constexpr double kNever = std::numeric_limits<double>::infinity();

// The PC's blink: about 0.46 s a cycle, half showing the character, half only the background.
// A device that blinks something of its own (the window's text cursor, twice as fast) keeps to
// the same device clock through these, so its edges fall on the text's.
inline constexpr double kBlinkHalfPeriod = 0.23;
bool BlinkPhaseOn(double now, double halfPeriod = kBlinkHalfPeriod);
// The first edge of that cycle after `now`.
double NextBlinkEdge(double now, double halfPeriod = kBlinkHalfPeriod);

struct Device {
    virtual ~Device() = default;

    // Shows the frame. Writes only what changed since the last frame shown. Returns false when
    // the display cannot show a screen of this size now (the device then shows its own message
    // naming the size needed); the PC then waits (Wait(kNever, true)) and presents again, so a
    // change of the display's size must end such a Wait even when no input came with it.
    virtual bool Present(const Frame& frame) = 0;

    // Seconds on the device clock (monotonic; virtual in the headless device).
    virtual double Now() = 0;

    // Delivers pending input to the sink, waiting until at least one event has arrived or the
    // clock reaches `deadline` (kNever: no deadline; a deadline already past: do not wait).
    // `idle` is true when the game is waiting for the player (an empty key poll repeated, a
    // line being read), false when it waits for time to pass (a tone, the fall of a piece).
    virtual void Wait(double deadline, bool idle, InputSink& sink) = 0;

    // Sound: a square wave of `frequency` Hz starting at `start` on the device clock, lasting
    // `seconds`. Tones arrive in order and never overlap, each as soon as the game asks for it
    // (while the one before it still sounds, its start that one's exact end): the device queues
    // it on its audio clock, where a tone that joins the one before it follows it exactly, and
    // may delay all audio by a fixed latency.
    virtual void Tone(double start, double frequency, double seconds) = 0;
    // Stops every tone that is sounding or scheduled.
    virtual void Silence() = 0;

    // Whether a mouse can be read (the driver then answers a reset with -1).
    virtual bool HasMouse() = 0;

    // Whether the display shows colours once started (a terminal may have none: colours
    // alone then tell nothing apart).
    virtual bool ShowsColours() { return true; }

    // The game is about to read the data file `name` (as it names it, in the current
    // directory), or has just replaced it. A device that keeps the data files elsewhere too
    // (the browser's storage, shared with other pages) brings the two up to date here: what is
    // read is what is kept now, and what was written is kept at once.
    virtual void SyncDataFile(const std::string& name) { (void)name; }
};
