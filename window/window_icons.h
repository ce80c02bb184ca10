// The program's own icon for its window: the title's computer picture in the sizes of the
// window's icon, drawn at build time by tools/pictures into a source of the build's that only
// the program links (the window library carries no picture of its own).
#pragma once

#include <vector>

#include "window/window.h"

std::vector<WindowIconImage> GameWindowIcons();
