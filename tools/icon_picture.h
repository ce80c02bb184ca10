// The game's icon as the game draws it: the computer picture of the title screen (rows 2..22,
// columns 16..67 of the 80 x 25 screen) with the black around it clear. The build writes it as
// the SVG of the icon theme and, scaled down, as the window's own icon in several sizes.
//
// Coordinates: pixels (x, y) from the top left of the cropped picture.
#pragma once

#include <cstdint>
#include <vector>

#include "vga/glyph_atlas.h"

// A pixel no colour of the picture covers: the background of the icon shows there.
inline constexpr uint32_t kIconClear = 0xFF000000;
// The monitor's pixels are 1.35 times as tall as wide (720 x 400 shown at 4:3).
inline constexpr double kIconPixelAspect = 1.35;
// The sizes of the window's icon (_NET_WM_ICON), in pixels a side.
inline constexpr int kWindowIconSizes[] = {32, 48, 64, 128, 256};

// The cropped picture: width x height pixels 0x00RRGGBB, or kIconClear outside the picture.
struct IconPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// The title's computer picture, drawn by the game on the headless device.
IconPicture TitleComputerPicture(const GlyphAtlas& atlas);

// The picture made square at the monitor's aspect (centred, as the SVG shows it) and scaled to
// size x size pixels 0xAARRGGBB (not premultiplied), each pixel the mean colour of the picture
// under it and as opaque as the share of it that is not clear (larger than the picture: the
// picture's pixel nearest to it).
std::vector<uint32_t> IconPixels(const IconPicture& picture, int size);
