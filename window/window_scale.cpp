// The placement arithmetic of the window's picture.
#include "window_scale.h"

#include <algorithm>

#include "screen.h"
#include "window_render.h"

// Fits the picture into a window and maps window positions back to text cells. PictureShownHeight
// sets the shape, and both OpeningScale and PlacePicture take their height from it. CellAt
// reverses a Placement, so it needs the one made for the current window size.
int PictureShownHeight(bool squarePixels) {
    return squarePixels ? kPictureHeight : kPictureWidth * 3 / 4;
}

// The largest whole multiple that fits both ways: 3 by width and 2 by height gives 2. A desktop
// smaller than the picture still gets 1.
int OpeningScale(int desktopWidth, int desktopHeight, bool squarePixels) {
    int byWidth = desktopWidth / kPictureWidth;
    int byHeight = desktopHeight / PictureShownHeight(squarePixels);
    return std::max(1, std::min(byWidth, byHeight));
}

Placement PlacePicture(int windowWidth, int windowHeight, bool squarePixels) {
    const long aspectWidth = kPictureWidth, aspectHeight = PictureShownHeight(squarePixels);
    Placement p;
    if (windowWidth <= 0 || windowHeight <= 0) return p;
    // Compares the two aspect ratios by cross-multiplying, which avoids fractions. At 4:3, a 1000
    // x 1000 window gets a 1000 x 750 picture with y = 125.
    if (windowWidth * aspectHeight <= windowHeight * aspectWidth) {
        p.width = windowWidth;  // bars above and below
        p.height = static_cast<int>((windowWidth * aspectHeight + aspectWidth / 2) / aspectWidth);
    } else {
        p.height = windowHeight;  // bars left and right
        p.width = static_cast<int>((windowHeight * aspectWidth + aspectHeight / 2) / aspectHeight);
    }
    p.width = std::max(1, std::min(p.width, windowWidth));
    p.height = std::max(1, std::min(p.height, windowHeight));
    p.x = (windowWidth - p.width) / 2;
    p.y = (windowHeight - p.height) / 2;
    return p;
}

// Row and column count from 1; a point on the bars gives the nearest edge cell.
void CellAt(const Placement& placement, int rows, int x, int y, int& row, int& column) {
    if (placement.width <= 0 || placement.height <= 0) {
        row = column = 1;
        return;
    }
    // The picture pixel under (x, y), kept inside the picture.
    long px = (static_cast<long>(x - placement.x) * kPictureWidth) / placement.width;
    long py = (static_cast<long>(y - placement.y) * kPictureHeight) / placement.height;
    if (x < placement.x) px = 0;
    if (y < placement.y) py = 0;
    px = std::clamp(px, 0L, static_cast<long>(kPictureWidth - 1));
    py = std::clamp(py, 0L, static_cast<long>(kPictureHeight - 1));
    column = static_cast<int>(px / kCellWidth) + 1;
    row = static_cast<int>(py / CellHeight(rows)) + 1;
}
