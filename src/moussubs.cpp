// The mouse operations the game uses: each is one call of the mouse driver with fixed registers.
#include "src/moussubs.h"

#include "console/console.h"
#include "src/record.h"

namespace {

// Driver function numbers.
constexpr int16_t kReset = 0;
constexpr int16_t kShow = 1;
constexpr int16_t kHide = 2;
constexpr int16_t kSetPosition = 4;
constexpr int16_t kPressStatus = 5;
constexpr int16_t kHorizontalLimits = 7;
constexpr int16_t kVerticalLimits = 8;
constexpr int16_t kLeftButton = 0;

// Calls a driver function that takes and returns nothing of interest.
void CallSimple(int16_t function) {
    int16_t ax = function, bx = 0, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);
}

}  // namespace

// Resets the driver: -1 when one is installed, 0 when not; the pointer is hidden, presses
// forgotten.
void MouseReset(int16_t& status) {
    int16_t ax = kReset, bx = 0, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);
    status = ax;
}

// Shows the pointer.
void MouseShow() {
    CallSimple(kShow);
}

// Hides the pointer.
void MouseHide() {
    CallSimple(kHide);
}

// Puts the pointer at a position in text-mode units.
void MouseSetPosition(int16_t x, int16_t y) {
    int16_t ax = kSetPosition, bx = 0, cx = x, dx = y;
    CallMouseDriver(ax, bx, cx, dx);
}

// The left button's presses since the last call and the position of its latest press.
void MouseGetPress(int16_t& count, int16_t& x, int16_t& y) {
    int16_t ax = kPressStatus, bx = kLeftButton, cx = 0, dx = 0;
    CallMouseDriver(ax, bx, cx, dx);
    count = bx;
    x = cx;
    y = dx;
}

// Confines the pointer to a rectangle; equal minimum and maximum fix that coordinate.
void MouseSetLimits(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
    int16_t ax = kHorizontalLimits, bx = 0, cx = xMin, dx = xMax;
    CallMouseDriver(ax, bx, cx, dx);
    ax = kVerticalLimits;
    bx = 0;
    cx = yMin;
    dx = yMax;
    CallMouseDriver(ax, bx, cx, dx);
}

// The mouse question's pointer: row 44 column 14, moving only along row 44, columns 5..23.
void SetUpMouse() {
    MouseReset(Game().mousePresent);
    MouseSetPosition(104, 344);
    MouseSetLimits(32, 344, 176, 344);
    MouseShow();
}
