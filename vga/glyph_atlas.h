// The PC's character ROMs as a glyph atlas: the 8 x 16 VGA font (25 rows) and the 8 x 8 font
// the VGA uses for 50 rows, rasterised once from the TrueType copies in Debian's fonts-pc (the
// window at run time: window_font.h; the browser build at build time: tools/bake_glyphs).
//
// Coordinates: a glyph row `line` counts from 0 at the top of the cell; bit 7 of a row byte is
// the leftmost of the glyph's 8 pixel columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct GlyphAtlas {
    std::array<std::array<uint8_t, 16>, 256> tall{};   // 8 x 16, indexed by CP437 code
    std::array<std::array<uint8_t, 8>, 256> short_{};  // 8 x 8
    std::string tallFile, shortFile;                   // the font files they came from

    // Row `line` of a code's glyph in cells `cellHeight` (16 or 8) pixels high.
    uint8_t Row(int cellHeight, uint8_t code, int line) const {
        return cellHeight == 16 ? tall[code][line] : short_[code][line];
    }
};

inline constexpr char kTallFontFile[] = "Px_IBM_VGA8.ttf";
inline constexpr char kShortFontFile[] = "Px_IBM_CGA.ttf";
inline constexpr char kFontPackage[] = "fonts-pc";
