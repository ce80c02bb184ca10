// Framed boxes and the two clearings of the board screen's side panel.
//
// Coordinates: (row, column), both from 1.
#include "src/draw.h"

#include "console/console.h"
#include "src/screen_text.h"

namespace {

// The six line characters of a frame.
struct LineSet {
    int topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr LineSet kSingleLines{218, 191, 192, 217, 196, 179};
constexpr LineSet kDoubleLines{201, 187, 200, 188, 205, 186};

// The shadow character for `shade` 1..4; "" draws no shadow character.
std::string ShadowCharacter(int16_t shade) {
    switch (shade) {
        case 1:
            return Repeat(178, 1);
        case 2:
            return Repeat(177, 1);
        case 3:
            return Repeat(176, 1);
        case 4:
            return Repeat(219, 1);
        default:
            return "";
    }
}

// The line of `count` copies of the shadow character (nothing when there is none).
std::string ShadowRun(const std::string& shadow, int count) {
    std::string run;
    for (int i = 0; i < count; ++i) run += shadow;
    return run;
}

}  // namespace

// Draws a frame with an interior of code 0 and, when asked, a shadow to the right and below.
void DrawBox(int16_t top, int16_t left, int16_t width, int16_t height, int16_t frameFg,
             int16_t frameBg, int16_t shadowFg, int16_t shadowBg, int16_t lineStyle,
             int16_t shadowOn, int16_t shade) {
    const LineSet& lines = lineStyle == 2 ? kDoubleLines : kSingleLines;
    const std::string shadow = ShadowCharacter(shade);

    SetColors(frameFg, frameBg);
    MoveCursor(top, left);
    WriteLine(Repeat(lines.topLeft, 1) + Repeat(lines.horizontal, width - 2) +
              Repeat(lines.topRight, 1));
    for (int k = 1; k <= height - 2; ++k) {
        MoveCursor(static_cast<int16_t>(top + k), left);
        WriteText(Repeat(lines.vertical, 1) + Repeat(0, width - 2) + Repeat(lines.vertical, 1));
    }
    // With a height of 2 or 3 this lands on the top line or just below it, as callers expect.
    MoveCursor(static_cast<int16_t>(top + height - 2), left);
    WriteText(Repeat(lines.bottomLeft, 1) + Repeat(lines.horizontal, width - 2) +
              Repeat(lines.bottomRight, 1));

    if (shadowOn == 0) return;
    SetColors(shadowFg, shadowBg);
    if (shadow.empty()) return;
    for (int row = top + 1; row <= top + height - 1; ++row) {
        MoveCursor(static_cast<int16_t>(row), static_cast<int16_t>(left + width));
        WriteText(shadow);
    }
    MoveCursor(static_cast<int16_t>(top + height - 1), static_cast<int16_t>(left + 2));
    WriteText(ShadowRun(shadow, width - 1));
}

// Empties the message area of the side panel (rows 33..45, columns 3..25), light grey.
void ClearSidePanel() {
    for (int16_t row = 33; row <= 45; ++row) WriteScreenText({row, 3, 0, 7, Repeat(0, 23)});
}

// Empties the name field of the turn box (row 36, columns 6..22) with red blanks.
void ClearTurnLine() {
    WriteScreenText({36, 6, 0, 4, std::string(17, ' ')});
}
