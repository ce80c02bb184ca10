// The window's picture placement: aspect, opening size, centring between bars, and the way
// back from a window pixel to a cell.
#include "vga/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/test_names.h"
#include "vga/picture.h"

namespace {

// A window size with the rectangle the picture should take in it; whatever lies outside that
// rectangle is bars.
struct PlaceCase {
    std::string name;
    int windowWidth, windowHeight;
    bool squarePixels;
    PixelRect expected;
};

class PlacePictureTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacePictureTest, FitsTheAspectCentredBetweenBars) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlacePicture(c.windowWidth, c.windowHeight, c.squarePixels), c.expected);
}

// The picture is 4:3, or 720:400 with square pixels, and takes the largest fit. 1920 x 1080 with
// square pixels gives a height of 1920 * 400 / 720 = 1066.7, rounded to 1067, and the 13 lines
// left over put it at y = 6. One pixel by one must not round down to nothing, and an empty window
// gives an empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Windows, PlacePictureTest,
    ::testing::Values(
        PlaceCase{"opening size at 4 to 3", 720, 540, false, {0, 0, 720, 540}},
        PlaceCase{"opening size square", 720, 400, true, {0, 0, 720, 400}},
        PlaceCase{"wide window bars left and right", 1000, 540, false, {140, 0, 720, 540}},
        PlaceCase{"tall window bars above and below", 720, 800, false, {0, 130, 720, 540}},
        PlaceCase{"full hd at 4 to 3", 1920, 1080, false, {240, 0, 1440, 1080}},
        PlaceCase{"full hd square rounds the height", 1920, 1080, true, {0, 6, 1920, 1067}},
        PlaceCase{"square picture in a 4 to 3 window", 720, 540, true, {0, 70, 720, 400}},
        PlaceCase{"one pixel", 1, 1, false, {0, 0, 1, 1}},
        PlaceCase{"no window", 0, 0, false, {0, 0, 0, 0}}),
    CaseName());

// A desktop's usable size and the window that should open on it.
struct OpeningCase {
    std::string name;
    int desktopWidth, desktopHeight;
    bool squarePixels;
    WindowSize expected;
};

class OpeningSizeTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningSizeTest, IsTheLargestThatFitsWholeMultiplesFirst) {
    const OpeningCase& c = GetParam();
    // Whole multiples of 720 x 540 (720 x 400 with square pixels) are tried first; only when not
    // even one fits is the picture shrunk to the desktop.
    const WindowSize size = OpeningSize(c.desktopWidth, c.desktopHeight, c.squarePixels);
    EXPECT_EQ(size, c.expected);
    // Never larger than the desktop, however small, unless below the least window.
    EXPECT_TRUE(size.width <= std::max(c.desktopWidth, kLeastWindowSize.width));
    // The least window size wins over the desktop's, so on a very small desktop the window may be
    // larger than the desktop.
    EXPECT_TRUE(size.height <= std::max(c.desktopHeight, kLeastWindowSize.height));
}

// On 1920 x 1032 twice the size would need 1080 lines, so it opens at once the size. 3840 x 2112
// with square pixels takes five times, as six would be 4320 wide. At 720 x 539 not even one fits,
// and the width becomes 539 * 4 / 3, rounded to 719. The least size is returned as it is, without
// the 4:3 shape.
INSTANTIATE_TEST_SUITE_P(
    Desktops, OpeningSizeTest,
    ::testing::Values(OpeningCase{"full hd less a panel", 1920, 1032, false, {720, 540}},
                      OpeningCase{"full hd exactly twice", 1920, 1080, false, {1440, 1080}},
                      OpeningCase{"full hd square pixels", 1920, 1032, true, {1440, 800}},
                      OpeningCase{"1440p", 2560, 1392, false, {1440, 1080}},
                      OpeningCase{"4k", 3840, 2112, false, {2160, 1620}},
                      OpeningCase{
                          "4k limited by the width when square", 3840, 2112, true, {3600, 2000}},
                      OpeningCase{"exactly once", 720, 540, false, {720, 540}},
                      OpeningCase{"a pixel short of once", 720, 539, false, {719, 539}},
                      OpeningCase{"vga less a title bar", 640, 432, false, {576, 432}},
                      OpeningCase{"vga less a title bar square", 640, 432, true, {640, 356}},
                      OpeningCase{"vga whole", 640, 480, false, {640, 480}},
                      OpeningCase{"narrow and tall", 400, 900, false, {400, 300}},
                      OpeningCase{"svga square fits once", 800, 552, true, {720, 400}},
                      OpeningCase{"tiny keeps the least window", 100, 50, false, {180, 100}},
                      OpeningCase{"no desktop", 0, 0, false, {180, 100}}),
    CaseName());

// A window pixel, counted from 0, and the cell it belongs to, counted from 1.
struct PointCase {
    std::string name;
    PixelRect placement;
    int rows, x, y;
    int row, column;
};

class CellAtTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(CellAtTest, MapsThroughTheScalingAndClampsOutside) {
    const PointCase& c = GetParam();
    // 0 is no valid row or column, so a result that was never set fails the test.
    int row = 0, column = 0;
    CellAt(c.placement, c.rows, c.x, c.y, row, column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
}

constexpr PixelRect kBarred{140, 0, 720, 540};  // 4:3 in a 1000 x 540 window

// In kBarred a cell is 9 pixels wide and 540 / 25 = 21.6 high, so y = 21 is still row 1 and y = 22
// is row 2; with 50 rows the height is 10.8 and y = 22 falls in row 3. Points in the bars or
// outside the window go to the nearest edge cell, so a drag that leaves the picture still has a
// cell.
INSTANTIATE_TEST_SUITE_P(
    Points, CellAtTest,
    ::testing::Values(PointCase{"top left pixel", kBarred, 25, 140, 0, 1, 1},
                      PointCase{"bottom right pixel", kBarred, 25, 859, 539, 25, 80},
                      PointCase{"last pixel of the first cell", kBarred, 25, 148, 21, 1, 1},
                      PointCase{"first pixel of the next cells", kBarred, 25, 149, 22, 2, 2},
                      PointCase{"left bar clamps to column 1", kBarred, 25, 10, 300, 14, 1},
                      PointCase{"right bar clamps to column 80", kBarred, 25, 990, 300, 14, 80},
                      PointCase{"far above and left", kBarred, 25, -500, -500, 1, 1},
                      PointCase{"far below and right", kBarred, 25, 5000, 5000, 25, 80},
                      PointCase{"50 rows halve the cell height", kBarred, 50, 149, 22, 3, 2},
                      PointCase{"50 rows bottom right", kBarred, 50, 859, 539, 50, 80},
                      PointCase{"scaled three times", PixelRect{0, 0, 2160, 1620}, 25, 2159, 1619,
                                25, 80}),
    CaseName());

// ScalePicture: the whole picture and a part of it, copied into a window of sentinel pixels.
struct CopyCase {
    std::string name;
    PixelRect placement;
    int windowWidth, windowHeight;
};

class ScalePictureTest : public ::testing::TestWithParam<CopyCase> {
  protected:
    static constexpr uint32_t kBar = 0xFF000000;  // no picture pixel has it

    // Every picture pixel tells where it is: y * 720 + x.
    ScalePictureTest() : picture(kPictureWidth * kPictureHeight) {
        // The largest value is 720 * 400 - 1 = 287999, which leaves the top byte zero, so no
        // picture pixel can equal kBar.
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i);
    }

    // Copies one part of the picture into a window filled with kBar, so untouched pixels can be
    // told from written ones. The rectangle ScalePicture reports goes to shown.
    std::vector<uint32_t> Copy(PixelRect from, PixelRect& shown) const {
        const CopyCase& c = GetParam();
        std::vector<uint32_t> window(static_cast<size_t>(c.windowWidth) * c.windowHeight, kBar);
        // Only the width of the window is passed, as the length of a row, so a placement must lie
        // wholly inside its window.
        shown = ScalePicture(c.placement, picture.data(), from, window.data(), c.windowWidth);
        return window;
    }

    std::vector<uint32_t> picture;
};

// Each window pixel of the placement shows the picture pixel its centre falls on, and nothing
// outside the placement is written.
TEST_P(ScalePictureTest, WholePictureFillsThePlacementByNearestPixel) {
    const CopyCase& c = GetParam();
    const PixelRect& p = c.placement;
    PixelRect shown;
    std::vector<uint32_t> window = Copy({0, 0, kPictureWidth, kPictureHeight}, shown);
    EXPECT_EQ(shown, (PixelRect{p.x, p.y, p.width, p.height}));
    int wrong = 0;
    for (int y = 0; y < c.windowHeight; ++y) {
        for (int x = 0; x < c.windowWidth; ++x) {
            const uint32_t got = window[static_cast<size_t>(y) * c.windowWidth + x];
            const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
            if (!inside) {
                wrong += got != kBar;
                continue;
            }
            // Undoes y * 720 + x to find which picture pixel was copied here.
            const long px = got % kPictureWidth, py = got / kPictureWidth;
            // The centre (x + 0.5, y + 0.5) of the window pixel lies in picture pixel (px, py).
            const long cx2 = 2L * (x - p.x) + 1, cy2 = 2L * (y - p.y) + 1;
            // Tests px / 720 <= (x - p.x + 0.5) / p.width < (px + 1) / 720, and the same for rows,
            // multiplied out so that integers decide it without rounding. At width 1440, x = 2
            // gives 5 * 720 = 3600, which lies between 2880 and 5760, so px must be 1. A centre
            // exactly on an edge belongs to the pixel after it.
            wrong += !(2 * px * p.width <= cx2 * kPictureWidth &&
                       cx2 * kPictureWidth < 2 * (px + 1) * p.width &&
                       2 * py * p.height <= cy2 * kPictureHeight &&
                       cy2 * kPictureHeight < 2 * (py + 1) * p.height);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A part of the picture writes just the window pixels the whole picture shows of that part, and
// says which rectangle that is: a changed cell costs its own pixels only.
TEST_P(ScalePictureTest, PartWritesExactlyItsOwnPixels) {
    const CopyCase& c = GetParam();
    PixelRect all;
    const std::vector<uint32_t> whole = Copy({0, 0, kPictureWidth, kPictureHeight}, all);
    // The first cell of 25 rows, a cell in the middle of 50 rows, the last cell of 25 rows, and a
    // block 20 cells wide.
    for (PixelRect from : {PixelRect{0, 0, 9, 16}, PixelRect{9 * 39, 8 * 24, 9, 8},
                           PixelRect{9 * 79, 16 * 24, 9, 16}, PixelRect{18, 8, 9 * 20, 24}}) {
        PixelRect shown;
        const std::vector<uint32_t> part = Copy(from, shown);
        int wrong = 0, written = 0;
        // The box starts inside out, so the first pixel found sets all four edges; right and
        // bottom are one past the last pixel.
        int left = c.windowWidth, top = c.windowHeight, right = 0, bottom = 0;
        for (int y = 0; y < c.windowHeight; ++y) {
            for (int x = 0; x < c.windowWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * c.windowWidth + x;
                // The full copy is the reference: a window pixel belongs to the part if the
                // picture pixel it shows lies inside from. Rounding a part's edges differently
                // from the whole would leave seams or stale pixels around a repainted cell.
                const uint32_t source = whole[i];
                const bool ofPart =
                    source != kBar && static_cast<int>(source % kPictureWidth) >= from.x &&
                    static_cast<int>(source % kPictureWidth) < from.x + from.width &&
                    static_cast<int>(source / kPictureWidth) >= from.y &&
                    static_cast<int>(source / kPictureWidth) < from.y + from.height;
                // Pixels outside the part must still be kBar, even those inside the placement.
                wrong += part[i] != (ofPart ? source : kBar);
                if (!ofPart) continue;
                ++written;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
        EXPECT_EQ(wrong, 0) << from.x << "," << from.y;
        if (written > 0) {
            EXPECT_EQ(shown, (PixelRect{left, top, right - left, bottom - top}));
        } else {
            // When the picture is shrunk, a thin part can fall between pixel centres and write
            // nothing; then only the area has to be zero and the position is free.
            EXPECT_EQ(shown.width * shown.height, 0);
        }
    }
}

// At twice the width the height grows by 2.7, so rows repeat unevenly. The odd size makes both
// ratios uneven and starts off the window's corner, and the smallest one skips picture pixels,
// about four to one across.
INSTANTIATE_TEST_SUITE_P(
    Placements, ScalePictureTest,
    ::testing::Values(CopyCase{"as it stands", {0, 0, 720, 400}, 720, 400},
                      CopyCase{"twice at 4 to 3", {0, 0, 1440, 1080}, 1440, 1080},
                      CopyCase{"between bars at 4 to 3", {140, 0, 720, 540}, 1000, 540},
                      CopyCase{"odd size between bars", {3, 5, 1031, 773}, 1037, 783},
                      CopyCase{"smaller than the picture", {10, 0, 180, 135}, 200, 135}),
    CaseName());

}  // namespace
