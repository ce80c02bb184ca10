// The mouse operations the game uses, each one call of the mouse driver.
#pragma once

#include <cstdint>

void MouseReset(int16_t& status);
void MouseShow();
void MouseHide();
void MouseSetPosition(int16_t x, int16_t y);
// Left button: presses since the last call, and the position of the latest press ((0, 0) none).
void MouseGetPress(int16_t& count, int16_t& x, int16_t& y);
void MouseSetLimits(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);

// The mouse question's pointer: reset, row 44 column 14, confined to row 44 columns 5..23.
void SetUpMouse();
