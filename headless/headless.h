// The headless device: the PC with no display, for tests. Input is a script, time is virtual
// (a wait jumps straight to the next event), tones are logged, cells can be read back. A script
// can also split a click over two reads and shrink and grow the display. The tests, the
// benchmarks and the pictures run the game on it.
//
// Script events are of two kinds:
// - "when idle" (the default): delivered one at a time, each when the game next waits for the
//   player (an empty key poll repeated, ReadLine). So a script can be written the way a person
//   types: each key or click reaches the game when it is ready for it.
// - timed (At(seconds) before them): delivered as soon as the virtual clock reaches that time,
//   whatever the game is doing (a key pressed while a piece falls or a fanfare plays).
// When the game waits for the player and the script has nothing left, the device throws
// ScriptEnded, so a test never hangs. So does any wait once the virtual clock has reached a
// limit (an hour unless set): a game that keeps waiting on the clock, refusing the same stale
// press again and again, never asks for the script's next event.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/device.h"

struct ScriptEnded {};

struct LoggedTone {
    double start;      // seconds on the virtual clock
    double frequency;  // Hz
    double seconds;
    double handed;  // when the device got it (virtual clock)
    double Ticks() const;
};

class HeadlessDevice : public Device {
  public:
    HeadlessDevice();

    // ---- Script ----
    // The next events are delivered at this virtual time (seconds) instead of when idle;
    // WhenIdle() switches back.
    HeadlessDevice& At(double seconds);
    HeadlessDevice& WhenIdle();
    // Each character one key press (CP437 bytes; "\r" Enter, "\x1b" Esc).
    HeadlessDevice& Type(const std::string& keys);
    // One key in PC form ("\0H" is the up arrow: pass std::string("\0H", 2)).
    HeadlessDevice& Key(const std::string& pcKey);
    // The real mouse moves over a cell; a press and release there (one event: a click reaches
    // the game as a whole).
    HeadlessDevice& MoveMouse(int row, int column);
    HeadlessDevice& Click(int row, int column, MouseButton button = MouseButton::Left);
    HeadlessDevice& Press(int row, int column, MouseButton button = MouseButton::Left);
    HeadlessDevice& Release(int row, int column, MouseButton button = MouseButton::Left);
    // A click whose report arrives in two reads, as a terminal may send it: the motion to the
    // cell when the game next waits for the player, the press and release at the very next
    // look at input after that (a wait of any kind, or a poll that only pumps). Never timed.
    HeadlessDevice& SplitClick(int row, int column, MouseButton button = MouseButton::Left);
    // The display becomes too small for any screen (Present fails), or large enough again; the
    // PC is told of the change as a terminal's resize tells it.
    HeadlessDevice& ShrinkDisplay();
    HeadlessDevice& EnlargeDisplay();
    // A signal or Ctrl-C: the sink's Stop with this status.
    HeadlessDevice& StopWith(int status);
    bool ScriptDone() const;

    // ---- Configuration ----
    void SetMouseAvailable(bool available) { mouseAvailable_ = available; }
    // Display too small for this many rows (Present fails) until the given virtual time.
    void SetTooSmallUntil(double seconds) { tooSmallUntil_ = seconds; }
    // The virtual time (seconds) at which the clock stops and every wait throws ScriptEnded.
    static constexpr double kDefaultTimeLimit = 3600;
    void SetTimeLimit(double seconds) { timeLimit_ = seconds; }
    // Every wait for time ends this late (a busy host that wakes the PC late).
    void SetWakeLate(double seconds) { wakeLate_ = seconds; }

    // ---- Observation ----
    const std::vector<LoggedTone>& Tones() const { return tones_; }
    void ClearTones() { tones_.clear(); }
    // Frames shown (a Present refused because the display is too small does not count).
    int PresentCount() const { return presents_; }
    // Calls of Silence (the program ended or the speaker was stopped).
    int SilenceCount() const { return silences_; }
    const Frame& LastFrame() const { return lastFrame_; }

    // ---- Device ----
    bool Present(const Frame& frame) override;
    double Now() override { return now_; }
    void Wait(double deadline, bool idle, InputSink& sink) override;
    void Tone(double start, double frequency, double seconds) override;
    void Silence() override;
    bool HasMouse() override { return mouseAvailable_; }

  private:
    enum class Kind { Key, Move, Click, Press, Release, Stop, Shrink, Enlarge };
    struct Event {
        Kind kind;
        bool timed;
        double time;
        std::string key;
        int row = 0, column = 0;
        MouseButton button = MouseButton::Left;
        int status = 0;
        bool atNextLook = false;  // delivered by the next wait, idle or not
    };
    void Push(Event e);
    void Deliver(const Event& e, InputSink& sink);
    // Delivers the timed events whose time has come; true when there were any.
    bool DeliverDue(InputSink& sink);

    std::deque<Event> idleEvents_;
    std::deque<Event> timedEvents_;  // kept in time order
    bool timedMode_ = false;
    double timedAt_ = 0;
    double now_ = 0;
    bool mouseAvailable_ = true;
    double tooSmallUntil_ = -1;
    bool shrunk_ = false;
    double timeLimit_ = kDefaultTimeLimit;
    double wakeLate_ = 0;
    std::vector<LoggedTone> tones_;
    int presents_ = 0;
    int silences_ = 0;
    Frame lastFrame_;
    VideoMemory lastVideo_;
};

// Screen text for tests and golden pictures: one row as its glyphs (UTF-8), code 0 as a blank.
std::string RowText(int row);
// The row's characters as CP437 codes, columns from..to.
std::string RowCodes(int row, int fromColumn, int toColumn);
