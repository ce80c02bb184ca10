// Data files: the item rules of the reader, the record format of the writer, and the console's
// open and close around them.
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/data_items.h"
#include "tests/support/pc_fixture.h"

using ConsoleDataFile = PcTest;

// Each letter of kinds is one read, n for a number and t for a text, with one entry in expected
// for it. A letter beyond the last item checks the read at the end of the file.
TEST_F(ConsoleDataFile, ItemRules) {
    struct Case {
        std::string bytes;
        std::string kinds;
        std::vector<Read> expected;
    };
    // An empty item is a text, not a failure: in "\"\",,9" both the quoted nothing and the nothing
    // between the commas read as "", then comes 9. Lines holding only blanks give no item at all.
    // Numbers must be whole and fit 16 bits, so 32768 and 1.5 fail, yet each is consumed and +2 is
    // read next. The last case passes its length, 5, because the zero byte inside would otherwise
    // cut the string short.
    const Case cases[] = {
        {"5,\"ANN\"\r\n", "ntt", {N(5), T("ANN"), kFail}},
        {"5,\"ANN\"\n", "nt", {N(5), T("ANN")}},
        {"  12 ,  \"A, B\"  ,-3\r\n", "ntn", {N(12), T("A, B"), N(-3)}},
        {"\"AB\"CD,7\r\n", "tn", {T("AB"), N(7)}},  // after the closing quote, up to the comma
        {"plain text  ,next\r\n", "tt", {T("plain text"), T("next")}},
        {"1\r\n2\r\n3", "nnnn", {N(1), N(2), N(3), kFail}},  // one item per line
        {"1\n2\n", "nnn", {N(1), N(2), kFail}},
        {"4 5,6", "nnn", {N(4), N(5), N(6)}},  // a blank ends a number
        {"x,7", "nn", {kFail, N(7)}},          // a non-number fails but is consumed
        {"32767,-32768,32768,1.5,+2", "nnnnn", {N(32767), N(-32768), kFail, kFail, N(2)}},
        {"\"\",,9", "ttn", {T(""), T(""), N(9)}},
        {"", "tn", {kFail, kFail}},
        {"\r\n  \r\n", "t", {kFail}},
        {std::string("\"\x01\xb2\0\"", 5), "t", {T(std::string("\x01\xb2\0", 3))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteFile("ITEMS.DAT", c.bytes);
        ASSERT_TRUE(OpenDataFile("ITEMS.DAT", FileMode::Read));
        EXPECT_EQ(ReadAs(c.kinds), c.expected);
        // Items that failed to read do not make the close fail.
        EXPECT_TRUE(CloseDataFile());
    }
}

TEST_F(ConsoleDataFile, MissingFileFailsToOpenAndReadsNothing) {
    EXPECT_FALSE(OpenDataFile("NONE.DAT", FileMode::Read));
    // With no file open, reads fail and so does the close.
    EXPECT_EQ(ReadAs("tn"), (std::vector<Read>{kFail, kFail}));
    EXPECT_FALSE(CloseDataFile());
    std::filesystem::create_directory("DIR.DAT");
    EXPECT_FALSE(OpenDataFile("DIR.DAT", FileMode::Read));
}

TEST_F(ConsoleDataFile, WriteRecordFormat) {
    ASSERT_TRUE(OpenDataFile("OUT.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(-1), DataItem::Number(3)});
    // Numbers are written bare and texts in quotes, so an empty text still leaves "" as its item.
    WriteRecord({DataItem::Text("ANN"), DataItem::Number(12), DataItem::Text("")});
    WriteRecord({DataItem::Text("SAY \"HI\"")});  // a quote would end the text early
    EXPECT_FALSE(FileExists("OUT.DAT")) << "the file is only replaced on close";
    ASSERT_TRUE(CloseDataFile());
    EXPECT_EQ(FileBytes("OUT.DAT"), "-1,3\r\n\"ANN\",12,\"\"\r\n\"SAY 'HI'\"\r\n");
}

TEST_F(ConsoleDataFile, WrittenRecordsReadBack) {
    // The comma would split an unquoted item; the quotes must carry it, the control byte and the
    // high byte through unchanged.
    const std::string name = "A, \xb2\x01 Z";
    ASSERT_TRUE(OpenDataFile("TOP.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(17), DataItem::Text(name), DataItem::Number(-32768)});
    ASSERT_TRUE(CloseDataFile());
    ASSERT_TRUE(OpenDataFile("TOP.DAT", FileMode::Read));
    EXPECT_EQ(ReadAs("ntnt"), (std::vector<Read>{N(17), T(name), N(-32768), kFail}));
    CloseDataFile();
}

// ONE.DAT is never closed by the test itself. Since a written file is only replaced on close,
// finding its record at the end proves that the second open closed it.
TEST_F(ConsoleDataFile, OpeningAnotherFileClosesTheFirst) {
    ASSERT_TRUE(OpenDataFile("ONE.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(1)});
    WriteFile("TWO.DAT", "2\r\n");
    ASSERT_TRUE(OpenDataFile("TWO.DAT", FileMode::Read));
    EXPECT_EQ(ReadAs("n"), std::vector<Read>{N(2)});
    CloseDataFile();
    EXPECT_EQ(FileBytes("ONE.DAT"), "1\r\n");
}

// A failed open for reading leaves DataFileError empty when the file simply does not exist, so the
// return value and the error text have to be looked at separately.
TEST_F(ConsoleDataFile, MissingFileIsNoFault) {
    EXPECT_FALSE(OpenDataFile("NONE.DAT", FileMode::Read));
    EXPECT_EQ(DataFileError(), "");
    // Writing needs no existing file: the same name that could not be read is now created.
    EXPECT_TRUE(OpenDataFile("NONE.DAT", FileMode::Write));
    WriteRecord({DataItem::Number(0)});
    EXPECT_TRUE(CloseDataFile());
    EXPECT_EQ(DataFileError(), "");
}
