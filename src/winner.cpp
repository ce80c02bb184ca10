// Placeholder until the four-in-a-row check is built.
#include "winner.h"

const std::vector<Line>& LinesThrough(int) {
    static const std::vector<Line> none;
    return none;
}
void CheckForWin() {}
