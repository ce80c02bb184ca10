// Where the 720 x 400 picture sits in the window: stretched to a 4:3 monitor's aspect (or, with
// square pixels, 720 x 400 as it stands), as large as fits, centred between black bars; and the
// way back from a window pixel to a cell of the emulated screen. The window opens at the largest
// whole multiple of the picture that fits the desktop, else at the largest size that fits; the
// picture is scaled into its place with nearest pixels (ScalePicture).
//
// Coordinates: window pixels (x, y) from (0, 0) at the top left; cells (row, column) from 1.
#pragma once

#include <cstdint>

#include "vga/picture.h"

// The picture's size at scale 1: 720 x 540 at 4:3, 720 x 400 with square pixels.
int PictureShownHeight(bool squarePixels);

// A window's size.
struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The window's opening size in a desktop area this large: the largest whole multiple of the
// picture that fits; where even one does not, the largest size of the picture's aspect that
// does (nearest rows and columns left out), never below the window's least size.
WindowSize OpeningSize(int desktopWidth, int desktopHeight, bool squarePixels);
// The least size the window may be made.
inline constexpr WindowSize kLeastWindowSize{180, 100};

// The picture's place in a window of this size: the largest rectangle of its aspect that fits,
// centred.
PixelRect PlacePicture(int windowWidth, int windowHeight, bool squarePixels);

// The cell under window pixel (x, y) on a screen of `rows` rows; outside the picture, the
// nearest cell on its edge.
void CellAt(const PixelRect& placement, int rows, int x, int y, int& row, int& column);

// Copies rectangle `from` of the 720 x 400 picture onto the window's pixels (`pitch` pixels a
// row), scaled into the placement with nearest pixels: window pixel (x, y) of the placement
// shows the picture pixel under its centre. Returns the window rectangle written (empty when
// `from` is).
PixelRect ScalePicture(const PixelRect& placement, const uint32_t* picture, PixelRect from,
                       uint32_t* window, int pitch);
