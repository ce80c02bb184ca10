// Placeholder until the screens are built.
#include "draw.h"

#include "console.h"

void DrawBox(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t,
             int16_t, int16_t) {}
void ClearSidePanel() {}
void ClearTurnLine() {}
void DrawBoard() {}
void DrawSidePanel() {}
void OfferMouse() {}
void QuitProgram() {
    EndProgram(0);
}
void DrawComputerPicture(const std::array<std::string, 5>&) {}
void SpaceBarPrompt(int16_t, bool) {}
bool SaveSoundSetting(int16_t, int16_t) {
    return true;
}
