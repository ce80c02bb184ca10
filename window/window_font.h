// The glyph atlas (glyph_atlas.h) loaded from fonts-pc at run time: the font files found
// through fontconfig (Px_IBM_VGA8.ttf, 8 x 16, and Px_IBM_CGA.ttf, 8 x 8) and rasterised by
// SDL2_ttf (window_font.cpp). The window loads it when it starts; the tools, the benchmarks
// and the tests that render the picture load it the same way.
#pragma once

#include <string>

#include "vga/glyph_atlas.h"

// Where a font file is: in `fontDir` when one is given, else where fontconfig knows it, else
// in the package's own folder. "" when it is nowhere.
std::string FindFontFile(const std::string& fontDir, const std::string& fileName);

// Rasterises both fonts into `atlas` (code 0 is blank, every other code the glyph of its CP437
// character). False, with one line saying why, when a font is missing or does not come out as
// whole pixels 8 wide and 16 (8) high.
bool LoadGlyphAtlas(const std::string& fontDir, GlyphAtlas& atlas, std::string& error);
