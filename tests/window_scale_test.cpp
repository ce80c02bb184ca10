// The window's picture placement: aspect, opening size, centring between bars, and the way
// back from a window pixel to a cell.
#include "window_scale.h"

#include <gtest/gtest.h>

#include "support/test_names.h"

namespace {

// One window size and the placement expected in it, given as left, top, width and height in window
// pixels. With squarePixels the picture keeps 720:400, otherwise 4:3.
struct PlaceCase {
    std::string name;
    int windowWidth, windowHeight;
    bool squarePixels;
    Placement expected;
};

class PlacePictureTest : public ::testing::TestWithParam<PlaceCase> {};

// EXPECT_EQ compares whole Placements, so an offset wrong by one pixel fails as surely as a wrong
// size.
TEST_P(PlacePictureTest, FitsTheAspectCentredBetweenBars) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlacePicture(c.windowWidth, c.windowHeight, c.squarePixels), c.expected);
}

// The tighter side sets the size and the rest is split into bars: 1000 x 540 at 4:3 gives a width
// of 720, leaving 280, so 140 on the left. At 1920 x 1080 square, 1920 * 400 / 720 = 1066.7 rounds
// to 1067, and half of the 13 rows left rounds down to 6. A 0 x 0 window must give an empty
// placement.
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

struct ScaleCase {
    std::string name;
    int desktopWidth, desktopHeight;
    bool squarePixels;
    int expected;
};

class OpeningScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(OpeningScaleTest, IsTheLargestWholeMultipleThatFits) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(OpeningScale(c.desktopWidth, c.desktopHeight, c.squarePixels), c.expected);
}

// The smaller of the two whole quotients wins: 1032 / 540 allows only 1 although 1920 / 720 allows
// 2, while square pixels need 400 rows a step and reach 2. A desktop too small for one picture
// still gets 1, not 0.
INSTANTIATE_TEST_SUITE_P(
    Desktops, OpeningScaleTest,
    ::testing::Values(ScaleCase{"full hd less a panel", 1920, 1032, false, 1},
                      ScaleCase{"full hd exactly twice", 1920, 1080, false, 2},
                      ScaleCase{"full hd square pixels", 1920, 1032, true, 2},
                      ScaleCase{"1440p", 2560, 1392, false, 2},
                      ScaleCase{"4k", 3840, 2112, false, 3},
                      ScaleCase{"4k limited by the width when square", 3840, 2112, true, 5},
                      ScaleCase{"smaller than the picture", 640, 480, false, 1}),
    CaseName());

// A window pixel x, y and the cell expected under it; row and column count from 1.
struct PointCase {
    std::string name;
    Placement placement;
    int rows, x, y;
    int row, column;
};

class CellAtTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(CellAtTest, MapsThroughTheScalingAndClampsOutside) {
    const PointCase& c = GetParam();
    // No case expects 0, so an output that CellAt leaves unwritten fails the test.
    int row = 0, column = 0;
    CellAt(c.placement, c.rows, c.x, c.y, row, column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
}

// The points below are worked out from these numbers: a cell is 720 / 80 = 9 pixels wide and 540 /
// 25 = 21.6 tall, or 10.8 with 50 rows.
constexpr Placement kBarred{140, 0, 720, 540};  // 4:3 in a 1000 x 540 window

// Pixel 148 is 8 into the picture, still column 1; 149 is 9 in, column 2. Down, 21 / 21.6 stays in
// row 1 and 22 / 21.6 reaches row 2, but with 50 rows 22 / 10.8 is already row 3.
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
                      PointCase{"scaled three times", Placement{0, 0, 2160, 1620}, 25, 2159, 1619,
                                25, 80}),
    CaseName());

}  // namespace
