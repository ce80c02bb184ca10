// The screens: boxes, the side panel's clearings, the board screen and the mouse offer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/draw_fixture.h"
#include "tests/support/test_names.h"

namespace {

// ---- DrawBox ----------------------------------------------------------------------------

// A box drawn over the marker. The pictures start one row above and one column left of the
// box. Glyph picture: what each cell shows ('x' the marker). Colour picture: '.' marker
// untouched, 'F' frame colours, '0' frame colours holding code 0, 'S' shadow colours.
struct BoxCase {
    const char* name;
    // The pictures show a box covering width columns but only height - 1 rows: width 6 and height
    // 5 give a top line, two side rows and a bottom line. A height of 2 leaves just the bottom
    // line.
    int16_t top, left, width, height, lineStyle, shadowOn, shade;
    std::vector<std::string> glyphs;
    // One character per cell, unlike the UTF-8 glyph rows where a line character takes several
    // bytes. The test therefore measures the picture's size from this field.
    std::vector<std::string> colours;
};

// These two pairs and the marker's 2 on 0 are three different attributes, so the attribute alone
// tells frame, shadow and untouched cells apart.
constexpr int16_t kFrameFg = 4, kFrameBg = 7, kShadowFg = 8, kShadowBg = 0;

// The interior is '0' because the glyph picture shows a code 0 cell as a blank; only this picture
// can demand code 0 instead of a space.
const std::vector<std::string> kSmallBoxColours = {"......", ".FFF..", ".F0F..",
                                                   ".FFF..", "......", "......"};
const std::vector<std::string> kSmallSingleBox = {"xxxxxx", "x┌─┐xx", "x│ │xx",
                                                  "x└─┘xx", "xxxxxx", "xxxxxx"};

// The shadow is shifted one row down and ends one column right of the box. For a box at row 5,
// column 10, width 6, it covers column 16 on rows 6 and 7, and columns 12 to 16 on row 8.
const std::vector<std::string> kShadowColours = {".........", ".FFFFFF..", ".F0000FS.",
                                                 ".FFFFFFS.", "...SSSSS.", "........."};
// The parameter is a string because a shade glyph is several bytes in UTF-8. Passing "x" gives the
// same box with the marker showing through where the shadow would be.
std::vector<std::string> ShadowGlyphs(const std::string& s) {
    return {"xxxxxxxxx",
            "x┌────┐xx",
            "x│    │" + s + "x",
            "x└────┘" + s + "x",
            "xxx" + s + s + s + s + s + "x",
            "xxxxxxxxx"};
}

// The list copies the picture vectors above, so the first call must come after they are
// initialised; use further down this file keeps that order.
const std::vector<BoxCase>& BoxCases() {
    // Style 2 gives double lines, while 0, 1 and 3 give single ones. Shades 1 to 4 select ▓, ▒, ░
    // and █, and 9 draws no shadow although the shadow is on. The value 7 for shadowOn shows that
    // it need not be 1 to count as on.
    static const std::vector<BoxCase> cases = {
        {"ThreeByThreeStyle1", 8, 28, 3, 4, 1, 0, 0, kSmallSingleBox, kSmallBoxColours},
        {"Style0IsSingle", 8, 28, 3, 4, 0, 0, 0, kSmallSingleBox, kSmallBoxColours},
        {"Style3IsSingle", 8, 28, 3, 4, 3, 0, 0, kSmallSingleBox, kSmallBoxColours},
        {"Style2IsDouble",
         8,
         28,
         3,
         4,
         2,
         0,
         0,
         {"xxxxxx", "x╔═╗xx", "x║ ║xx", "x╚═╝xx", "xxxxxx", "xxxxxx"},
         kSmallBoxColours},
        {"TwoSideRowsDouble",
         2,
         3,
         6,
         5,
         2,
         0,
         0,
         {"xxxxxxxx", "x╔════╗x", "x║    ║x", "x║    ║x", "x╚════╝x", "xxxxxxxx"},
         {"........", ".FFFFFF.", ".F0000F.", ".F0000F.", ".FFFFFF.", "........"}},
        {"HeightThreeHasNoSideRow",
         2,
         3,
         5,
         3,
         2,
         0,
         0,
         {"xxxxxxx", "x╔═══╗x", "x╚═══╝x", "xxxxxxx"},
         {".......", ".FFFFF.", ".FFFFF.", "......."}},
        {"HeightTwoLeavesTheBottomLine",
         2,
         3,
         4,
         2,
         1,
         0,
         0,
         {"xxxxxx", "x└──┘x", "xxxxxx"},
         {"......", ".FFFF.", "......"}},
        {"ShadowMediumShade", 5, 10, 6, 4, 1, 1, 2, ShadowGlyphs("▒"), kShadowColours},
        {"ShadowDarkShade", 5, 10, 6, 4, 1, 1, 1, ShadowGlyphs("▓"), kShadowColours},
        {"ShadowLightShade", 5, 10, 6, 4, 1, 1, 3, ShadowGlyphs("░"), kShadowColours},
        {"ShadowFullBlock", 5, 10, 6, 4, 1, 7, 4, ShadowGlyphs("█"), kShadowColours},
        {"NoShadowWhateverTheShade",
         5,
         10,
         6,
         4,
         1,
         0,
         2,
         ShadowGlyphs("x"),
         {".........", ".FFFFFF..", ".F0000F..", ".FFFFFF..", ".........", "........."}},
        {"ShadowOfAnUnknownShadeDrawsNothing",
         5,
         10,
         6,
         4,
         1,
         1,
         9,
         ShadowGlyphs("x"),
         {".........", ".FFFFFF..", ".F0000F..", ".FFFFFF..", ".........", "........."}},
    };
    return cases;
}

class DrawBoxTest : public DrawTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(DrawBoxTest, DrawsTheFrameAndNothingElse) {
    const BoxCase& box = GetParam();
    ASSERT_EQ(Run([&] {
                  // The marker must be laid down before the box, or cells the routine leaves alone
                  // could not be told from cells it wrote.
                  FillWithMarker(25);
                  DrawBox(box.top, box.left, box.width, box.height, kFrameFg, kFrameBg, kShadowFg,
                          kShadowBg, box.lineStyle, box.shadowOn, box.shade);
              }),
              End::Returned);

    // A box at row 8, column 28 with a six by six picture is compared over rows 7 to 12 and
    // columns 27 to 32, so the margin around it is checked as well.
    const int firstRow = box.top - 1, firstColumn = box.left - 1;
    const int lastRow = firstRow + static_cast<int>(box.colours.size()) - 1;
    const int lastColumn = firstColumn + static_cast<int>(box.colours[0].size()) - 1;
    for (size_t i = 0; i < box.glyphs.size(); ++i) {
        const int row = firstRow + static_cast<int>(i);
        EXPECT_EQ(Glyphs(row, firstColumn, lastColumn), box.glyphs[i]) << "row " << row;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // The picture is indexed from 0 and the screen from 1, hence the subtraction of
            // firstColumn.
            const char kind = box.colours[i][static_cast<size_t>(column - firstColumn)];
            const Cell cell = CellAt(row, column);
            if (kind == '.') {
                EXPECT_TRUE(IsMarker(row, column)) << "at " << row << "," << column;
            } else if (kind == 'S') {
                EXPECT_EQ(cell.attr, MakeAttribute(kShadowFg, kShadowBg))
                    << "at " << row << "," << column;
            } else {
                EXPECT_EQ(cell.attr, MakeAttribute(kFrameFg, kFrameBg))
                    << "at " << row << "," << column;
                // 'F' and '0' share the frame attribute checked above; '0' additionally fixes the
                // character code.
                if (kind == '0') {
                    EXPECT_EQ(cell.code, 0) << "at " << row << "," << column;
                }
            }
        }
    }
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // The picture's own cells were compared above. The rest of the 80 by 25 screen must
            // still hold the marker, which catches stray writes far from the box.
            if (row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn)
                continue;
            EXPECT_TRUE(IsMarker(row, column)) << "outside the picture at " << row << "," << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, DrawBoxTest, ::testing::ValuesIn(BoxCases()), CaseName());

// ---- ClearSidePanel, ClearTurnLine ---------------------------------------------------------

struct ClearingCase {
    const char* name;
    void (*routine)();
    // Bounds are 1-based and inclusive on both ends.
    int top, bottom, left, right;
    // A whole cell, code and attribute. The two routines differ here: ClearSidePanel leaves code 0
    // and ClearTurnLine leaves spaces, which a comparison of glyphs alone could miss.
    Cell cleared;
};

class ClearingTest : public DrawTest, public ::testing::WithParamInterface<ClearingCase> {};

TEST_P(ClearingTest, ClearsItsAreaAndNothingElse) {
    const ClearingCase& clearing = GetParam();
    ASSERT_EQ(Run([&] {
                  // Fifty rows are needed because both areas lie below row 25.
                  FillWithMarker(50);
                  clearing.routine();
              }),
              End::Returned);
    for (int row = 1; row <= 50; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const bool inside = row >= clearing.top && row <= clearing.bottom &&
                                column >= clearing.left && column <= clearing.right;
            if (inside) {
                EXPECT_EQ(CellAt(row, column), clearing.cleared) << "at " << row << "," << column;
            } else {
                EXPECT_TRUE(IsMarker(row, column)) << "at " << row << "," << column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SidePanel, ClearingTest,
                         ::testing::Values(ClearingCase{"MessageArea", ClearSidePanel, 33, 45, 3,
                                                        25, Cell{0, MakeAttribute(0, 7)}},
                                           ClearingCase{"TurnLine", ClearTurnLine, 36, 36, 6, 22,
                                                        Cell{' ', MakeAttribute(0, 4)}}),
                         CaseName());

// ---- Board screen ---------------------------------------------------------------------------

TEST_F(DrawTest, BoardScreenMatchesGolden) {
    DrawBoardScreen();
    EXPECT_EQ(Video().rows, 50);
    ExpectScreenMatchesGolden("board_screen");
}

TEST_F(DrawTest, BoardGridPiecesStandWhereTheMovesExpectThem) {
    DrawBoardScreen();
    struct Piece {
        int row, column, code, foreground, background;
    };
    // The grid lines run from row 9 to 45 and from column 32 to 76 in steps of 4, giving 9 rows
    // and 11 columns of holes. The samples take the two opposite corner holes, one cell of the
    // board's face, the four corners, a junction on each side and an inner crossing.
    const Piece pieces[] = {
        {43, 34, 219, 0, 0}, {11, 74, 219, 0, 0}, {42, 33, 176, 8, 6}, {41, 32, 204, 7, 4},
        {41, 36, 206, 7, 4}, {45, 36, 202, 7, 4}, {9, 76, 187, 7, 4},  {45, 76, 188, 7, 4},
        {9, 32, 201, 7, 4},  {45, 32, 200, 7, 4}, {41, 76, 185, 7, 4}, {9, 36, 203, 7, 4},
    };
    for (const Piece& p : pieces) {
        EXPECT_EQ(CellAt(p.row, p.column).code, p.code) << "at " << p.row << "," << p.column;
        ExpectColours(p.row, p.column, p.foreground, p.background);
    }
}

TEST_F(DrawTest, EveryCellIsAnEmptyHoleUnderItsColumnLetterWhateverTheGameHolds) {
    // A record full of pieces and a last move must leave no trace on the screen, because drawing
    // the board always shows it empty.
    Game().cells.fill(1);
    Game().lastCell = "K9";
    DrawBoardScreen();
    for (int c = 0; c < kBoardColumns; ++c) {
        // Columns are four cells apart: A is at 34 and K, with c = 10, at 74.
        const int column = 34 + 4 * c;
        EXPECT_EQ(CellAt(7, column).code, 'A' + c);
        ExpectColours(7, column, 7, 0);
        for (int r = 1; r <= kBoardRows; ++r) {
            // Board rows count upwards while screen rows count downwards: r = 1 is screen row 43
            // and r = 9 is row 11.
            EXPECT_EQ(CellAt(47 - 4 * r, column).code, 219) << "column " << c << " row " << r;
            ExpectColours(47 - 4 * r, column, 0, 0);
        }
    }
}

TEST_F(DrawTest, SidePanelBannerAndMessageBoxFillExactlyTheInterior) {
    DrawBoardScreen();
    EXPECT_EQ(Codes(9, 3, 25), "    M O R V A N T A    ");
    for (int column = 3; column <= 25; ++column) ExpectColours(9, column, 15, 4);
    // Columns 2 and 26 flank the 23-column interior, so a banner background of 4 there would mean
    // it had spilled over the frame.
    EXPECT_NE(CellAt(9, 2).Background(), 4);
    EXPECT_NE(CellAt(9, 26).Background(), 4);
    for (int row = 33; row <= 45; ++row) {
        for (int column = 3; column <= 25; ++column) {
            const Cell cell = CellAt(row, column);
            // Code 0 and a space look alike, and either is accepted here; the colours are what is
            // fixed.
            EXPECT_TRUE(cell.code == 0 || cell.code == ' ') << "at " << row << "," << column;
            ExpectColours(row, column, 0, 7);
        }
    }
}

// ---- Mouse offer ------------------------------------------------------------------------------

class OfferMouseTest : public DrawTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(OfferMouseTest, AsksInTheMessageBoxAndTonesOnlyWithSoundOn) {
    Game().soundOff = GetParam();
    DrawBoardScreen();
    // Drops whatever was recorded while the board was drawn, so the count below belongs to
    // OfferMouse alone.
    device.ClearTones();
    // It returns with no input queued, so it only puts the question on the screen; reading the
    // answer is left to the caller.
    ASSERT_EQ(Run(OfferMouse), End::Returned);

    // Each row: its text, then per column 3..25 'b' blinking black, 'r' red, 'k' black.
    struct OfferRow {
        int row;
        std::string text, colours;
    };
    // In the last row the red cells are the two equals signs, at offsets 4 and 17 (columns 7 and
    // 20), not the letters Y and N.
    const OfferRow rows[] = {
        {34, "  *  FOUND A MOUSE  *  ", "bbbbbrrrrrrrrrrrrrbbbbb"},
        {37, "   WOULD YOU LIKE TO   ", "kkkkkkkkkkkkkkkkkkkkkkk"},
        {39, "  USE THE MOUSE WHILE  ", "kkkkkkkkkkkkkkkkkkkkkkk"},
        {41, "   PLAYING MORVANTA?   ", "kkkkkkkkkkkkkkkkkkkkkkk"},
        {44, "  Y = YES      N = NO  ", "kkkkrkkkkkkkkkkkkrkkkkk"},
    };
    for (const OfferRow& r : rows) {
        EXPECT_EQ(Codes(r.row, 3, 25), r.text);
        for (int column = 3; column <= 25; ++column) {
            const char kind = r.colours[static_cast<size_t>(column - 3)];
            const Cell cell = CellAt(r.row, column);
            // 'b' and 'k' both mean foreground 0; the blink check below is what separates them.
            EXPECT_EQ(cell.Foreground(), kind == 'r' ? 4 : 0) << "at " << r.row << "," << column;
            EXPECT_EQ(cell.Background(), 7) << "at " << r.row << "," << column;
            EXPECT_EQ(cell.Blinks(), kind == 'b') << "at " << r.row << "," << column;
        }
    }

    const auto& tones = device.Tones();
    if (GetParam() == 0) {
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_DOUBLE_EQ(tones[0].frequency, 850);
        EXPECT_NEAR(tones[0].Ticks(), 1, 1e-9);
    } else {
        EXPECT_TRUE(tones.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(SoundOnAndOff, OfferMouseTest, ::testing::Values(0, -1),
                         [](const auto& testCase) {
                             // Test names may not contain a minus sign, so the value -1 is turned
                             // into a word.
                             return std::string(testCase.param == 0 ? "SoundOn" : "SoundOff");
                         });

}  // namespace
