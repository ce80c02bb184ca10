// The text screen: writing, wrapping without scrolling, screen sizes, numbers.
#include <string>

#include "console/console.h"
#include "tests/support/pc_fixture.h"

using ConsoleScreen = PcTest;

TEST_F(ConsoleScreen, WriteTextUsesCurrentColoursAndLeavesCursorAfterIt) {
    MoveCursor(3, 5);
    SetColors(14, 1);
    WriteText("AB");
    // A foreground of 16 or more asks for blinking: 20 is 16 + 4, so the cell reads back as
    // foreground 4 with blink set.
    SetColors(20, 7);
    WriteText("C");
    EXPECT_EQ(Codes(3, 5, 7), "ABC");
    // The background sits in the high four bits and the foreground in the low: 1 * 16 + 14 = 0x1E.
    EXPECT_EQ(CellAt(3, 5).attr, 0x1E);
    EXPECT_EQ(CellAt(3, 7).Foreground(), 4);
    EXPECT_EQ(CellAt(3, 7).Background(), 7);
    EXPECT_TRUE(CellAt(3, 7).Blinks());
    EXPECT_FALSE(CellAt(3, 5).Blinks());
}

TEST_F(ConsoleScreen, CodeZeroIsAGlyphNotAnEndOfText) {
    MoveCursor(1, 1);
    // The length 3 is needed: built from the literal alone, the string would end at the zero and
    // hold just "A".
    WriteText(std::string("A\0B", 3));
    EXPECT_EQ(Codes(1, 1, 3), std::string("A\0B", 3));
    EXPECT_EQ(Text(1).substr(0, 3), "A B");
}

TEST_F(ConsoleScreen, WriteTextWrapsAndNeverScrolls) {
    struct Case {
        int rows;
        int row, column;
        std::string text;
        int expectRow, expectColumn;  // where the last character landed
    };
    const Case cases[] = {
        {25, 1, 79, "XYZ", 2, 1},  // past column 80 on to the next row
        {25, 25, 1, std::string(80, 'X'), 25, 80},
        {50, 50, 1, std::string(80, 'X'), 50, 80},
        {25, 25, 78, "XYZ", 25, 80},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure trace: 25 rows, row 1, column 79 gives
        // 25179.
        SCOPED_TRACE(c.rows * 1000 + c.row * 100 + c.column);
        SetScreenSize(80, static_cast<int16_t>(c.rows));
        // Setting the size already in force leaves the screen as it is, so the second 25-row case
        // needs this to lose the first one's text.
        ClearScreen();
        MoveCursor(1, 1);
        WriteText("TOP");
        MoveCursor(static_cast<int16_t>(c.row), static_cast<int16_t>(c.column));
        WriteText(c.text);
        // The last character is 'Z' for "XYZ" and otherwise 'X', which is 'Z' - 2.
        EXPECT_EQ(CellAt(c.expectRow, c.expectColumn).code, 'Z' - (c.text == "XYZ" ? 0 : 2));
        EXPECT_EQ(Codes(1, 1, 3), "TOP") << "the screen scrolled";
    }
}

TEST_F(ConsoleScreen, TextPastTheBottomRightCellIsDropped) {
    MoveCursor(25, 79);
    WriteText("ABCD");
    // The cursor stays past the last cell between calls. Were it put back on column 80, 'E' would
    // replace 'B'.
    WriteText("EF");
    EXPECT_EQ(Codes(25, 79, 80), "AB");
    // Fresh cells hold code 0, so this shows that the dropped text did not wrap round to the top
    // row.
    EXPECT_EQ(Codes(1, 1, 2), std::string(2, '\0'));
}

TEST_F(ConsoleScreen, WriteLineGoesToColumnOneOfTheNextRow) {
    MoveCursor(4, 10);
    WriteLine("A");
    WriteText("B");
    EXPECT_EQ(CellAt(5, 1).code, 'B');

    MoveCursor(7, 1);  // a line that fills its row ends on the next one, not one further
    WriteLine(std::string(80, '-'));
    WriteText("C");
    EXPECT_EQ(CellAt(8, 1).code, 'C');
}

TEST_F(ConsoleScreen, WriteLineOnTheBottomRowStaysThere) {
    MoveCursor(1, 1);
    WriteText("TOP");
    MoveCursor(25, 5);
    WriteLine("A");
    WriteText("B");
    EXPECT_EQ(CellAt(25, 1).code, 'B');
    MoveCursor(25, 1);
    // The full row and the line end together leave the cursor at column 1 of row 25, where 'C'
    // replaces the first '='.
    WriteLine(std::string(80, '='));
    WriteText("C");
    EXPECT_EQ(CellAt(25, 1).code, 'C');
    EXPECT_EQ(Codes(1, 1, 3), "TOP");
}

TEST_F(ConsoleScreen, SizeInForceChangesNothingAndAChangeBlanksTheScreen) {
    SetScreenSize(80, 50);
    SetColors(15, 4);
    MoveCursor(40, 2);
    WriteText("KEEP");
    SetScreenSize(80, 50);
    // The cursor is kept too: "KEEP" fills columns 2 to 5 and this lands in column 6.
    WriteText("!");
    EXPECT_EQ(Codes(40, 2, 6), "KEEP!");
    EXPECT_EQ(Video().rows, 50);

    SetScreenSize(80, 25);
    EXPECT_EQ(Video().rows, 25);
    for (int row = 1; row <= 25; ++row) {
        // A size change leaves default cells, not spaces in the current colours as ClearScreen
        // does, although 15 on 4 is in force here.
        for (int column = 1; column <= 80; ++column) ASSERT_EQ(CellAt(row, column), Cell{});
    }
    WriteText("H");  // the cursor is home, the colours are kept
    EXPECT_EQ(CellAt(1, 1), (Cell{'H', 0x4F}));
}

TEST_F(ConsoleScreen, ClearScreenBlanksInTheCurrentBackground) {
    MoveCursor(10, 10);
    WriteText("X");
    SetColors(0, 1);
    ClearScreen();
    EXPECT_EQ(CellAt(10, 10), (Cell{' ', 0x10}));
    EXPECT_EQ(CellAt(25, 80), (Cell{' ', 0x10}));
    WriteText("H");
    EXPECT_EQ(CellAt(1, 1).code, 'H');
}

TEST_F(ConsoleScreen, MoveCursorClampsToTheScreen) {
    MoveCursor(99, 99);
    WriteText("A");
    // Row and column are clamped separately, and 0 and -3 both become 1.
    MoveCursor(0, -3);
    WriteText("B");
    EXPECT_EQ(CellAt(25, 80).code, 'A');
    EXPECT_EQ(CellAt(1, 1).code, 'B');
}

TEST_F(ConsoleScreen, WriteNumberFormats) {
    struct Case {
        int number;
        // Field 0 gives a sign column (a space or '-') and a trailing space. Field 2 right-aligns
        // with no trailing space, and a number too wide for it, such as 123, is written whole.
        int16_t field;
        std::string expected;
    };
    const Case cases[] = {
        {5, 0, " 5 "}, {-5, 0, "-5 "}, {0, 0, " 0 "}, {123, 0, " 123 "}, {-32768, 0, "-32768 "},
        {5, 2, " 5"},  {10, 2, "10"},  {0, 2, " 0"},  {123, 2, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ClearScreen();
        MoveCursor(2, 3);
        WriteNumber(c.number, c.field, false);
        WriteText("|");
        // The range takes in one cell more than the text, for the bar that marks where the cursor
        // was left: " 5 " is checked over columns 3 to 6.
        EXPECT_EQ(Codes(2, 3, 3 + static_cast<int>(c.expected.size())), c.expected + "|");
    }
}

TEST_F(ConsoleScreen, WriteNumberWithLineEndGoesToTheNextRow) {
    MoveCursor(2, 3);
    WriteNumber(7, 2, true);
    WriteText("X");
    EXPECT_EQ(Codes(2, 3, 4), " 7");
    EXPECT_EQ(CellAt(3, 1).code, 'X');
}
