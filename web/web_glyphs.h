// The PC's character ROMs as the browser build carries them: the same glyphs the window reads
// from fonts-pc at run time, rasterised at build time by tools/bake_glyphs into a generated
// source file (nothing of the font is kept in the repository).
#pragma once

#include "vga/glyph_atlas.h"

const GlyphAtlas& BakedGlyphs();
