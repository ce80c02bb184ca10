// Placeholder until the mouse operations are built.
#include "moussubs.h"

void MouseReset(int16_t& status) {
    status = 0;
}
void MouseShow() {}
void MouseHide() {}
void MouseSetPosition(int16_t, int16_t) {}
void MouseGetPress(int16_t& count, int16_t& x, int16_t& y) {
    count = x = y = 0;
}
void MouseSetLimits(int16_t, int16_t, int16_t, int16_t) {}
void SetUpMouse() {}
