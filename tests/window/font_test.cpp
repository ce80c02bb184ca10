// The window's glyph atlas loaded from fonts-pc: every glyph under its code, the missing fonts
// named with their package, and a font that does not come out as whole pixels refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/rom_glyphs.h"
#include "window/window_font.h"

namespace {

// The fonts: missing ones are named with the package; one that does not come out as whole
// 8-pixel-wide glyphs at its size is refused.
TEST(GlyphAtlasLoad, MissingFontNamesThePackage) {
    GlyphAtlas atlas;
    std::string error;
    EXPECT_FALSE(LoadGlyphAtlas("/nonexistent-font-folder", atlas, error));
    EXPECT_NE(error.find("Px_IBM_VGA8.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(GlyphAtlasLoad, FontOfTheWrongSizeIsRefused) {
    std::string tall = FindFontFile("", kTallFontFile);
    ASSERT_FALSE(tall.empty());
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("morvanta-fonts-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The 16-line VGA font standing in for the 8-line one: rasterised 8 high it is not whole.
    std::filesystem::copy_file(tall, folder / kTallFontFile);
    std::filesystem::copy_file(tall, folder / kShortFontFile);
    GlyphAtlas atlas;
    std::string error;
    EXPECT_FALSE(LoadGlyphAtlas(folder.string(), atlas, error));
    EXPECT_NE(error.find("8 x 8"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

// Every glyph is whole pixels and in the atlas under its code page 437 code: code 0 is blank,
// the full block full, and the upper half the top 7 rows, as on the VGA.
TEST(GlyphAtlasLoad, GlyphsSitUnderTheirCodes) {
    GlyphAtlas atlas;
    std::string error;
    ASSERT_TRUE(LoadGlyphAtlas("", atlas, error)) << error;
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(atlas.tall[0x00][line], 0x00);
        EXPECT_EQ(atlas.tall[0xDB][line], 0xFF);
        EXPECT_EQ(atlas.tall[0xDF][line], line < 7 ? 0xFF : 0x00) << line;
        EXPECT_EQ(atlas.tall['A'][line], kTallA[line]) << line;
    }
    for (int line = 0; line < 8; ++line) {
        EXPECT_EQ(atlas.short_[0xDC][line], line < 4 ? 0x00 : 0xFF) << line;
        EXPECT_EQ(atlas.short_['A'][line], kShortA[line]) << line;
    }
}

}  // namespace
