// The VGA picture read back from SDL's offscreen renderer, cell by cell, against the PC fonts'
// own bitmaps and the VGA palette; the cursor's scan lines and its blink.
#include "vga/picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/rom_glyphs.h"
#include "tests/support/test_names.h"
#include "tests/support/window_fixture.h"
#include "window/window_font.h"

namespace {

// One cell, the state of the frame around it and the pixels it must give. The colours are 0xRRGGBB
// as they should appear, after the pointer has inverted them where it is on the cell.
struct CellCase {
    std::string name;
    int rows, row, column;
    uint8_t code, attr;
    bool blinkOn = true, pointer = false, cursor = false;
    std::vector<uint8_t> glyph;  // the rows expected (blank for a hidden blink phase)
    uint32_t foreground, background;
    // Cells are 9 pixels wide but a glyph row has 8 bits. For the line-drawing codes here, such as
    // 0xC4 and 0xCD, the ninth pixel copies the eighth so that lines join; for the others, the
    // shade 0xB1 among them, it is background.
    bool ninthRepeatsEighth;
};

// WindowTest already brings in gtest's Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PictureCellTest : public WindowTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(PictureCellTest, ShowsTheRomGlyphInVgaColours) {
    const CellCase& c = GetParam();
    WindowOptions options;
    // Square pixels at scale 1 make the window exactly 720 x 400, so window pixels and picture
    // pixels are the same and can be indexed directly.
    options.squarePixels = true;
    options.scale = 1;
    Open(options);
    VideoMemory video;
    video.rows = c.rows;
    // Solid white neighbours reveal a glyph drawn a pixel off or a cell not filled to its edge,
    // wherever the cell's own colours are not white.
    for (Cell& cell : video.cells) cell = Cell{0xDB, 0x0F};  // white around it
    video.At(c.row, c.column) = Cell{c.code, c.attr};
    Frame frame;
    frame.video = &video;
    frame.blinkOn = c.blinkOn;
    frame.pointerVisible = c.pointer;
    frame.pointerRow = c.row;
    frame.pointerColumn = c.column;
    frame.cursorVisible = c.cursor;
    frame.cursorRow = c.row;
    frame.cursorColumn = c.column;
    ASSERT_TRUE(device->Present(frame));
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadWindow(width, height);
    ASSERT_EQ(width, 720);
    ASSERT_EQ(height, 400);

    const int cellHeight = 400 / c.rows;
    // Stops here on a glyph of the wrong height, because the loop below reads c.glyph once for
    // each scan line.
    ASSERT_EQ(c.glyph.size(), static_cast<size_t>(cellHeight));
    // The blink runs with time, so the device is asked for its phase; in the dark phase the plain
    // glyph is expected.
    const bool cursorLit = c.cursor && device->CursorPhase();
    const int cursorFirst = cellHeight == 16 ? 13 : 6;
    int wrong = 0;
    std::string picture;
    for (int line = 0; line < cellHeight; ++line) {
        for (int x = 0; x < 9; ++x) {
            // The top bit is the leftmost pixel. At x = 8 no bit is left, so the ninth pixel comes
            // from bit 0 or stays background.
            bool lit = x < 8 ? (c.glyph[line] & (0x80 >> x)) != 0
                             : c.ninthRepeatsEighth && (c.glyph[line] & 1) != 0;
            if (cursorLit && (line == cursorFirst || line == cursorFirst + 1)) lit = true;
            uint32_t expected = lit ? c.foreground : c.background;
            // Row 3, column 5 on 25 rows starts at (2 * 16) * 720 + 4 * 9 = 23076.
            uint32_t got = pixels[((c.row - 1) * cellHeight + line) * 720 + (c.column - 1) * 9 + x];
            wrong += got != expected;
            // Draws the cell as text for the failure message; '?' marks a pixel in neither of its
            // colours.
            picture += got == c.foreground ? '#' : got == c.background ? '.' : '?';
        }
        picture += '\n';
    }
    EXPECT_EQ(wrong, 0) << picture;
}

// In 0xAC the top bit is blinking, so the background is 2, green, and not a bright one. The
// pointer complements the colour bits: 0x4F has background 4 and foreground 15, which become 3 and
// 0, black on cyan.
INSTANTIATE_TEST_SUITE_P(
    Cells, PictureCellTest,
    ::testing::Values(CellCase{"letter on 25 rows", 25, 3, 5, 'A', 0x1E, true, false, false, kTallA,
                               0xFFFF55, 0x0000AA, false},
                      CellCase{"letter on 50 rows, last cell", 50, 50, 80, 'A', 0x1E, true, false,
                               false, kShortA, 0xFFFF55, 0x0000AA, false},
                      CellCase{"double line repeats its 8th column", 25, 1, 1, 0xCD, 0x07, true,
                               false, false, kTallDoubleHorizontal, 0xAAAAAA, 0x000000, true},
                      CellCase{"single line on 50 rows repeats its 8th column", 50, 20, 40, 0xC4,
                               0x4F, true, false, false, kShortSingleHorizontal, 0xFFFFFF, 0xAA0000,
                               true},
                      CellCase{"corner repeats its 8th column", 50, 2, 2, 0xC9, 0x1F, true, false,
                               false, kShortDoubleTopLeft, 0xFFFFFF, 0x0000AA, true},
                      CellCase{"shade keeps the 9th column background, brown", 25, 10, 10, 0xB1,
                               0x06, true, false, false, kTallMediumShade, 0xAA5500, 0x000000,
                               false},
                      CellCase{"code 0 is an empty cell", 25, 25, 80, 0x00, 0x70, true, false,
                               false, kTallBlank, 0x000000, 0xAAAAAA, false},
                      CellCase{"blinking cell in its lit phase", 25, 12, 40, 0x02, 0xAC, true,
                               false, false, kTallFace, 0xFF5555, 0x00AA00, false},
                      CellCase{"blinking cell in its dark phase", 25, 12, 40, 0x02, 0xAC, false,
                               false, false, kTallBlank, 0xFF5555, 0x00AA00, false},
                      CellCase{"pointer inverts the colours", 25, 7, 7, 'A', 0x1E, true, true,
                               false, kTallA, 0x0000AA, 0xAA5500, false},
                      CellCase{"pointer on 50 rows", 50, 30, 1, 0xC4, 0x4F, true, true, false,
                               kShortSingleHorizontal, 0x000000, 0x00AAAA, true},
                      CellCase{"cursor on 25 rows", 25, 5, 20, 'A', 0x1E, true, false, true, kTallA,
                               0xFFFF55, 0x0000AA, false},
                      CellCase{"cursor on 50 rows", 50, 49, 3, 0x00, 0x4E, true, false, true,
                               kShortBlank, 0xFFFF55, 0xAA0000, false}),
    CaseName());

// The cursor's two phases, drawn as the VGA does: scan lines 13 and 14 (6 and 7) across the
// whole 9-pixel cell, in the cell's foreground; nothing of it in the dark phase.
TEST(PictureCursor, LitPhaseFillsItsScanLinesAndDarkPhaseShowsTheCell) {
    UseOffscreenSdl();
    GlyphAtlas atlas;
    std::string error;
    ASSERT_TRUE(LoadGlyphAtlas("", atlas, error)) << error;
    for (int rows : {25, 50}) {
        VideoMemory video;
        video.rows = rows;
        // Code 0 is blank, so any pixel in the foreground colour must come from the cursor.
        video.At(2, 2) = Cell{0x00, 0x1C};
        Frame frame;
        frame.video = &video;
        frame.cursorVisible = true;
        frame.cursorRow = frame.cursorColumn = 2;
        // One buffer size serves both modes, as 25 rows of 16 lines and 50 rows of 8 both make
        // 400.
        std::vector<uint32_t> lit(720 * 400), dark(720 * 400);
        // The phase is passed in, so both can be drawn without waiting for the clock.
        RenderFrame(frame, atlas, true, lit.data());
        RenderFrame(frame, atlas, false, dark.data());
        const int h = CellHeight(rows);
        for (int line = 0; line < h; ++line) {
            bool cursorLine = h == 16 ? (line == 13 || line == 14) : (line == 6 || line == 7);
            for (int x = 0; x < 9; ++x) {
                // Cell (2, 2) starts one cell height down and 9 pixels in: with 16 lines, at 16 *
                // 720 + 9 = 11529.
                size_t at = static_cast<size_t>(h + line) * 720 + 9 + x;
                EXPECT_EQ(lit[at], cursorLine ? 0xFF5555u : 0x0000AAu) << rows << " " << line;
                EXPECT_EQ(dark[at], 0x0000AAu) << rows << " " << line;
            }
        }
    }
}

// The cursor blinks twice as fast as text, and its edges fall on the text's edges.
TEST(PictureCursor, BlinksAtTwiceTheTextRate) {
    // A phase lasts 0.115 seconds: 0.12 is in the second one, dark, and 0.24 in the third, lit
    // again.
    EXPECT_TRUE(CursorPhaseOn(0.0));
    EXPECT_FALSE(CursorPhaseOn(0.12));
    EXPECT_TRUE(CursorPhaseOn(0.24));
    EXPECT_DOUBLE_EQ(NextCursorToggle(0.0), 0.115);
    // 7.13 is 62 * 0.115, an edge itself, so the answer is the 63rd. Returning the same moment
    // would leave a caller that waits for the next toggle no time to wait.
    EXPECT_NEAR(NextCursorToggle(7.13), 7.245, 1e-9);  // not at 7.13 itself
    EXPECT_GT(NextCursorToggle(0.23), 0.23);
}

}  // namespace
