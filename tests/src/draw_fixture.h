// The fixture of the screen tests: a fresh PC, a fresh game record, and helpers that read
// cells as glyphs and colours.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "src/draw.h"
#include "src/morvanta.h"
#include "tests/support/pc_fixture.h"

inline constexpr int kMarkerCode = 'x';
inline const uint8_t kMarkerAttr = MakeAttribute(2, 0);

class DrawTest : public PcTest {
  protected:
    void SetUp() override {
        PcTest::SetUp();
        ResetRun();
    }

    // Fills every cell of a screen of `rows` rows with a green 'x', so that any cell a routine
    // writes stands out.
    static void FillWithMarker(int16_t rows) {
        SelectTextScreen();
        SetScreenSize(80, rows);
        SetColors(2, 0);
        for (int16_t row = 1; row <= rows; ++row) {
            MoveCursor(row, 1);
            WriteText(std::string(80, static_cast<char>(kMarkerCode)));
        }
    }

    // The glyphs of row `row`, columns from..to, as UTF-8.
    std::string Glyphs(int row, int fromColumn, int toColumn) {
        std::string glyphs;
        for (int column = fromColumn; column <= toColumn; ++column) {
            glyphs += Cp437Utf8(CellAt(row, column).code);
        }
        return glyphs;
    }

    bool IsMarker(int row, int column) {
        const Cell cell = CellAt(row, column);
        return cell.code == kMarkerCode && cell.attr == kMarkerAttr;
    }

    void ExpectColours(int row, int column, int foreground, int background) {
        const Cell cell = CellAt(row, column);
        EXPECT_EQ(cell.Foreground(), foreground) << "at " << row << "," << column;
        EXPECT_EQ(cell.Background(), background) << "at " << row << "," << column;
    }

    void DrawBoardScreen() {
        ASSERT_EQ(Run([] {
                      DrawBoard();
                      DrawSidePanel();
                  }),
                  End::Returned);
    }
};
