// The headless device: scripted input, a virtual clock, logged tones and the frames presented.
#include "headless/headless.h"

#include <algorithm>

#include "console/console.h"
#include "console/cp437.h"
#include "console/pc.h"

// Plays a script of input against a clock that moves only when the program waits. The script calls
// queue events, either at a set time or for the next idle wait; Wait takes them out, hands them to
// the sink, and otherwise jumps the clock to the next moment that matters. Present and Tone record
// what the program showed and sounded, for reading afterwards. ScriptEnded is thrown out of Wait
// once the time limit is reached or nothing more can happen, so a caller must expect the program
// to end that way.
double LoggedTone::Ticks() const {
    return seconds / kSecondsPerTick;
}

HeadlessDevice::HeadlessDevice() {
    // The kept frame points at the device's own cells from the start, so it has a valid screen
    // even before the first Present.
    lastFrame_.video = &lastVideo_;
}

// ---- Script -----------------------------------------------------------------------------------

HeadlessDevice& HeadlessDevice::At(double seconds) {
    // The mode stays for every event queued after this, until WhenIdle or another At.
    timedMode_ = true;
    timedAt_ = seconds;
    return *this;
}

HeadlessDevice& HeadlessDevice::WhenIdle() {
    timedMode_ = false;
    return *this;
}

HeadlessDevice& HeadlessDevice::Type(const std::string& keys) {
    // One event a char: in idle mode "abc" needs three idle waits, while in timed mode all three
    // fall due together. A key whose code is longer than one char has to go through Key.
    for (char ch : keys) Key(std::string(1, ch));
    return *this;
}

HeadlessDevice& HeadlessDevice::Key(const std::string& pcKey) {
    Push(Event{Kind::Key, false, 0, pcKey});
    return *this;
}

HeadlessDevice& HeadlessDevice::MoveMouse(int row, int column) {
    Event e{Kind::Move, false, 0, {}};
    e.row = row;
    e.column = column;
    Push(e);
    return *this;
}

HeadlessDevice& HeadlessDevice::Click(int row, int column, MouseButton button) {
    Event e{Kind::Click, false, 0, {}};
    e.row = row;
    e.column = column;
    e.button = button;
    Push(e);
    return *this;
}

HeadlessDevice& HeadlessDevice::Press(int row, int column, MouseButton button) {
    Event e{Kind::Press, false, 0, {}};
    e.row = row;
    e.column = column;
    e.button = button;
    Push(e);
    return *this;
}

HeadlessDevice& HeadlessDevice::Release(int row, int column, MouseButton button) {
    Event e{Kind::Release, false, 0, {}};
    e.row = row;
    e.column = column;
    e.button = button;
    Push(e);
    return *this;
}

HeadlessDevice& HeadlessDevice::SplitClick(int row, int column, MouseButton button) {
    const bool timed = timedMode_;
    // Wait looks for atNextLook only at the front of the idle queue, so both events go there
    // whatever the mode, which is put back below. The move waits for an idle wait; the click then
    // comes at the very next Wait, idle or not.
    timedMode_ = false;
    MoveMouse(row, column);
    Event e{Kind::Click, false, 0, {}};
    e.row = row;
    e.column = column;
    e.button = button;
    e.atNextLook = true;
    Push(e);
    timedMode_ = timed;
    return *this;
}

HeadlessDevice& HeadlessDevice::ShrinkDisplay() {
    Push(Event{Kind::Shrink, false, 0, {}});
    return *this;
}

HeadlessDevice& HeadlessDevice::EnlargeDisplay() {
    Push(Event{Kind::Enlarge, false, 0, {}});
    return *this;
}

HeadlessDevice& HeadlessDevice::StopWith(int status) {
    Event e{Kind::Stop, false, 0, {}};
    e.status = status;
    Push(e);
    return *this;
}

bool HeadlessDevice::ScriptDone() const {
    // Events leave their queue before delivery, so this is already true while the last one is
    // being handled.
    return idleEvents_.empty() && timedEvents_.empty();
}

void HeadlessDevice::Push(Event e) {
    if (!timedMode_) {
        idleEvents_.push_back(std::move(e));
        return;
    }
    e.timed = true;
    e.time = timedAt_;
    // After every event of the same time or earlier, so events keep the order they were given.
    auto at = std::upper_bound(timedEvents_.begin(), timedEvents_.end(), e.time,
                               [](double t, const Event& other) { return t < other.time; });
    timedEvents_.insert(at, std::move(e));
}

void HeadlessDevice::Deliver(const Event& e, InputSink& sink) {
    switch (e.kind) {
        case Kind::Key:
            sink.Key(e.key);
            break;
        case Kind::Move:
            sink.MouseMoved(e.row, e.column);
            break;
        case Kind::Click:
            // Press and release reach the sink in one delivery, with no Wait between them.
            sink.MouseButtonChanged(e.button, true, e.row, e.column);
            sink.MouseButtonChanged(e.button, false, e.row, e.column);
            break;
        case Kind::Press:
            sink.MouseButtonChanged(e.button, true, e.row, e.column);
            break;
        case Kind::Release:
            sink.MouseButtonChanged(e.button, false, e.row, e.column);
            break;
        case Kind::Stop:
            sink.Stop(e.status);
            break;
        case Kind::Shrink:
        case Kind::Enlarge:
            // Set before the sink is told, so a Present made in response already meets the new
            // size.
            shrunk_ = e.kind == Kind::Shrink;
            sink.DisplayChanged();
            break;
    }
}

// ---- Device -----------------------------------------------------------------------------------

bool HeadlessDevice::Present(const Frame& frame) {
    // A refused frame leaves the last one and the count untouched.
    if (shrunk_ || now_ < tooSmallUntil_) return false;
    lastVideo_ = *frame.video;
    lastFrame_ = frame;
    // The assignment above copied the caller's pointer; it must lead back to the copied cells,
    // which outlive the caller's.
    lastFrame_.video = &lastVideo_;
    ++presents_;
    return true;
}

bool HeadlessDevice::DeliverDue(InputSink& sink) {
    bool delivered = false;
    // The front is tested again after each delivery, so everything due by now goes out in one
    // call, in time order.
    while (!timedEvents_.empty() && timedEvents_.front().time <= now_) {
        Event e = std::move(timedEvents_.front());
        timedEvents_.pop_front();
        Deliver(e, sink);
        delivered = true;
    }
    return delivered;
}

void HeadlessDevice::Wait(double deadline, bool idle, InputSink& sink) {
    if (now_ >= timeLimit_) throw ScriptEnded{};
    // Comes before timed events and the deadline test, so even a mere poll receives it.
    if (!idleEvents_.empty() && idleEvents_.front().atNextLook) {
        Event e = std::move(idleEvents_.front());
        idleEvents_.pop_front();
        Deliver(e, sink);
        return;
    }
    if (DeliverDue(sink)) return;
    // A poll neither moves the clock nor uses up an idle event.
    if (deadline <= now_) return;
    if (idle && !idleEvents_.empty()) {
        Event e = std::move(idleEvents_.front());
        idleEvents_.pop_front();
        Deliver(e, sink);
        return;
    }
    // The game waits for a player the script no longer has: end here, even when a blinking
    // cell would wake it again and again.
    if (idle && timedEvents_.empty() && tooSmallUntil_ <= now_) throw ScriptEnded{};
    // Nothing to deliver now: the clock jumps to the next thing that can happen, the display
    // becoming large enough counting as one (as a resize would on a terminal).
    double next = deadline;
    // With a deadline of 10, an event at 4 and a display too small until 6, the clock goes to 4.
    if (!timedEvents_.empty()) next = std::min(next, timedEvents_.front().time);
    if (tooSmallUntil_ > now_) next = std::min(next, tooSmallUntil_);
    if (next == kNever) throw ScriptEnded{};
    // A wait that is not idle wakes late by wakeLate_. The clock stops at the limit, so the next
    // Wait throws.
    now_ = std::min(next + (idle ? 0 : wakeLate_), timeLimit_);
    // Delivers what the jump made due, including events that fell within the late wake.
    DeliverDue(sink);
}

void HeadlessDevice::Tone(double start, double frequency, double seconds) {
    // Keeps the clock at the call beside the requested start, as the two can differ.
    tones_.push_back(LoggedTone{start, frequency, seconds, now_});
}

void HeadlessDevice::Silence() {
    ++silences_;
}

// ---- Screen text ------------------------------------------------------------------------------

std::string RowText(int row) {
    const VideoMemory& video = Video();
    std::string text;
    // Rows count from 1; one off the screen gives empty text.
    if (row < 1 || row > video.rows) return text;
    for (int column = 1; column <= kColumns; ++column)
        text += Cp437Utf8(video.At(row, column).code);
    return text;
}

std::string RowCodes(int row, int fromColumn, int toColumn) {
    const VideoMemory& video = Video();
    std::string codes;
    if (row < 1 || row > video.rows) return codes;
    // Columns are cut to the screen, so 0 to 3 reads 1 to 3 and a reversed range gives nothing.
    // Each cell is one byte here, unlike in RowText, where a character may take several.
    for (int column = std::max(fromColumn, 1); column <= std::min(toColumn, kColumns); ++column)
        codes += static_cast<char>(video.At(row, column).code);
    return codes;
}
