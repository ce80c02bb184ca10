// The mouse driver in text mode, and CallMouseDriver over it.
//
// Positions are in units of eight per cell and always on that grid, because callers compare
// them with exact multiples of 8. The pointer is an overlay: it is never written into video
// memory.
#include <algorithm>

#include "console/console.h"
#include "machine.h"

namespace {

constexpr int kMaxX = 8 * (kColumns - 1);

int OnGrid(int v) {
    return v >= 0 ? v - v % 8 : -((-v + 7) / 8 * 8);
}

}  // namespace

void MouseDriver::Reset(int rows) {
    hidden_ = -1;
    xMin_ = 0;
    xMax_ = kMaxX;
    yMin_ = 0;
    yMax_ = 8 * (rows - 1);
    x_ = OnGrid(kMaxX / 2 + 4);
    y_ = OnGrid(yMax_ / 2 + 4);
    buttons_ = {};
    ++placements_;
}

// Clamps to the limits, then onto the grid (still inside the limits where the grid allows).
void MouseDriver::MoveTo(int x, int y) {
    x_ = OnGrid(std::clamp(x, xMin_, xMax_));
    if (x_ < xMin_ && x_ + 8 <= xMax_) x_ += 8;
    y_ = OnGrid(std::clamp(y, yMin_, yMax_));
    if (y_ < yMin_ && y_ + 8 <= yMax_) y_ += 8;
}

// New limits: the pointer brought inside them, which counts as a placement when it moved.
void MouseDriver::Confine() {
    const int x = x_, y = y_;
    MoveTo(x_, y_);
    if (x != x_ || y != y_) ++placements_;
}

void MouseDriver::Moved(int row, int column) {
    MoveTo(8 * (column - 1), 8 * (row - 1));
}

void MouseDriver::ButtonChanged(MouseButton button, bool pressed, int row, int column) {
    // A release comes where the press was (motion in between is reported as motion): moving
    // the pointer there again would undo a pointer the game has put back since the press.
    if (pressed) Moved(row, column);
    Button& b = buttons_[static_cast<size_t>(button)];
    if (pressed && !b.down) {
        if (b.presses < 32767) ++b.presses;
        b.x = static_cast<int16_t>(x_);
        b.y = static_cast<int16_t>(y_);
    }
    b.down = pressed;
}

void MouseDriver::PressStatus(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    ax = 0;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].down) ax = static_cast<int16_t>(ax | (1 << i));
    }
    if (bx < 0 || bx > 2) {
        bx = cx = dx = 0;
        return;
    }
    Button& b = buttons_[static_cast<size_t>(bx)];
    bx = b.presses;
    cx = b.x;
    dx = b.y;
    b.presses = 0;
}

void MouseDriver::Call(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx, bool present, int rows) {
    if (!present) {
        // No driver: a reset answers 0, a press status "no press"; the rest does nothing.
        if (ax == 0) ax = bx = 0;
        if (ax == 5) bx = cx = dx = 0;
        return;
    }
    switch (ax) {
        case 0:
            Reset(rows);
            ax = -1;
            bx = 2;
            break;
        case 1:
            hidden_ = std::min(hidden_ + 1, 0);
            break;
        case 2:
            hidden_ = std::max(hidden_ - 1, -32768);
            break;
        case 4:
            MoveTo(cx, dx);
            ++placements_;
            break;
        case 5:
            PressStatus(ax, bx, cx, dx);
            break;
        case 7:
            xMin_ = std::clamp<int>(std::min(cx, dx), 0, kMaxX);
            xMax_ = std::clamp<int>(std::max(cx, dx), 0, kMaxX);
            Confine();
            break;
        case 8:
            yMin_ = std::clamp<int>(std::min(cx, dx), 0, 8 * (rows - 1));
            yMax_ = std::clamp<int>(std::max(cx, dx), 0, 8 * (rows - 1));
            Confine();
            break;
        default:
            break;
    }
}

// Mouse driver calls never count as activity between two key polls: a loop that polls the
// keyboard and then the mouse is still a polling loop.
void CallMouseDriver(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    Machine& pc = Pc();
    pc.mouse.Call(ax, bx, cx, dx, pc.MousePresent(), pc.video.rows);
}
