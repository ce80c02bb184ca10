// The emulated PC: its power-on state, the one place where it waits, and the end of the program.
//
// Every wait goes through here (an idle key poll, ReadLine, a tone waiting for the one before
// it, WaitMilliseconds). Each presents the screen first, and only when something visible
// changed, so a polling loop costs nothing while nobody types and a device never redraws an
// unchanged screen. When the display changes size the screen is presented again before any
// input counts: while the device cannot show it (too small), no key or click reaches the game.
#include "console/pc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/console.h"
#include "console/datafile.h"
#include "machine.h"

bool BlinkPhaseOn(double now, double halfPeriod) {
    return std::fmod(std::floor(now / halfPeriod), 2.0) == 0.0;
}

double NextBlinkEdge(double now, double halfPeriod) {
    const double next = (std::floor(now / halfPeriod) + 1.0) * halfPeriod;
    // Rounding can land on `now` itself (7.13 / 0.23 gives just under 31): the edge must lie
    // ahead, or a wait that stops at it would never move the clock on.
    return next > now ? next : next + halfPeriod;
}

Machine& Pc() {
    static Machine machine;
    return machine;
}

// ---- Input from the device ------------------------------------------------------------------

void Machine::Key(const std::string& pcKey) {
    if (!dropInput_ && !displayChanged_) keyboard.Push(pcKey);
}

void Machine::MouseMoved(int row, int column) {
    if (dropInput_ || displayChanged_ || !MousePresent()) return;
    mouse.Moved(row, column);
    ++mouseEvents;
}

void Machine::MouseButtonChanged(MouseButton button, bool pressed, int row, int column) {
    if (dropInput_ || displayChanged_ || !MousePresent()) return;
    mouse.ButtonChanged(button, pressed, row, column);
    ++mouseEvents;
}

void Machine::Stop(int status) {
    if (!stopStatus_) stopStatus_ = status;
}

void Machine::DisplayChanged() {
    displayChanged_ = true;
}

bool Machine::MousePresent() const {
    return device != nullptr && !mouseDisabled && device->HasMouse();
}

double Machine::Now() const {
    return device ? device->Now() : 0.0;
}

// ---- Waiting ----------------------------------------------------------------------------------

void Machine::ThrowIfStopped() {
    if (!stopStatus_) return;
    int status = *stopStatus_;
    stopStatus_.reset();
    if (device) device->Silence();
    throw ProgramEnd{status};
}

void Machine::Pump() {
    if (!device) return;
    if (displayChanged_) Present();
    device->Wait(device->Now(), false, *this);
    ThrowIfStopped();
}

void Machine::WaitIdle() {
    if (!device) return;
    wokeLate = 0;
    Present();
    double deadline = video.HasBlinkingCell() ? NextBlinkEdge(device->Now()) : kNever;
    device->Wait(deadline, true, *this);
    ThrowIfStopped();
}

void Machine::WaitUntil(double deadline) {
    if (!device) return;
    bool waited = false;
    while (device->Now() < deadline) {
        waited = true;
        Present();
        double until = deadline;
        if (video.HasBlinkingCell()) until = std::min(until, NextBlinkEdge(device->Now()));
        device->Wait(until, false, *this);
        ThrowIfStopped();
    }
    if (waited) wokeLate = device->Now() - deadline;
}

bool Machine::Changed(const Frame& frame) const {
    if (!presented_ || displayChanged_) return true;
    if (video.rows != shownVideo_.rows) return true;
    if (std::memcmp(video.cells.data(), shownVideo_.cells.data(),
                    sizeof(Cell) * static_cast<size_t>(video.rows * kColumns)) != 0) {
        return true;
    }
    if (frame.cursorVisible != shownFrame_.cursorVisible) return true;
    if (frame.cursorVisible && (frame.cursorRow != shownFrame_.cursorRow ||
                                frame.cursorColumn != shownFrame_.cursorColumn)) {
        return true;
    }
    if (frame.pointerVisible != shownFrame_.pointerVisible) return true;
    if (frame.pointerVisible && (frame.pointerRow != shownFrame_.pointerRow ||
                                 frame.pointerColumn != shownFrame_.pointerColumn ||
                                 frame.pointerPlacements != shownFrame_.pointerPlacements)) {
        return true;
    }
    return frame.blinkOn != shownFrame_.blinkOn && video.HasBlinkingCell();
}

void Machine::Present() {
    if (!device) return;
    Frame frame = CurrentFrame();
    if (!Changed(frame)) return;
    // A display too small for the screen: the player cannot see it, so input is dropped until
    // the display can show it again; a stop still ends the program. That holds whenever the
    // display shrinks: a change of its size presents again before any input counts.
    displayChanged_ = false;
    while (!device->Present(frame)) {
        dropInput_ = true;
        device->Wait(kNever, true, *this);
        dropInput_ = false;
        displayChanged_ = false;
        ThrowIfStopped();
        frame = CurrentFrame();
    }
    presented_ = true;
    shownVideo_ = video;
    shownFrame_ = frame;
    shownFrame_.video = &shownVideo_;
}

void Machine::PowerOn() {
    video = VideoMemory{};
    cursorRow = cursorColumn = 1;
    cursorVisible = false;
    attr = MakeAttribute(7, 0);
    keyboard.Reset();
    speaker.Reset();
    mouse.Reset(video.rows);
    lastCallWasEmptyPoll = false;
    exitNotes.clear();
    stopStatus_.reset();
    dropInput_ = false;
    displayChanged_ = false;
    presented_ = false;
    mouseEvents = 0;
    wokeLate = 0;
    ResetDataFiles();
}

// ---- pc.h -------------------------------------------------------------------------------------

void AttachDevice(Device* device) {
    Machine& pc = Pc();
    if (device) pc.PowerOn();
    pc.device = device;
}

void SetMouseDisabled(bool disabled) {
    Pc().mouseDisabled = disabled;
}

const VideoMemory& Video() {
    return Pc().video;
}

Frame CurrentFrame() {
    const Machine& pc = Pc();
    Frame frame;
    frame.video = &pc.video;
    frame.blinkOn = BlinkPhaseOn(pc.Now());
    frame.cursorVisible = pc.cursorVisible;
    frame.cursorRow = std::min(pc.cursorRow, pc.video.rows);
    frame.cursorColumn = pc.cursorRow > pc.video.rows ? kColumns : pc.cursorColumn;
    frame.pointerVisible = pc.MousePresent() && pc.mouse.PointerShown();
    frame.pointerRow = std::clamp(pc.mouse.PointerRow(), 1, pc.video.rows);
    frame.pointerColumn = std::clamp(pc.mouse.PointerColumn(), 1, kColumns);
    frame.pointerPlacements = pc.mouse.Placements();
    return frame;
}

void PresentNow() {
    Pc().Present();
}

const std::vector<std::string>& ExitNotes() {
    return Pc().exitNotes;
}

// ---- console.h: waiting and ending ---------------------------------------------------------

void WaitMilliseconds(int milliseconds) {
    Machine& pc = Pc();
    pc.Touch();
    pc.WaitUntil(pc.Now() + milliseconds / 1000.0);
}

void EndProgram(int status) {
    Machine& pc = Pc();
    if (pc.device) pc.device->Silence();
    throw ProgramEnd{status};
}

void NoteForExit(const std::string& line) {
    Pc().exitNotes.push_back(line);
}
