// Outside text as the messages quote it: no byte a terminal would act on gets through.
#include "console/printable.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/test_names.h"

namespace {

// Runs a table of texts through PrintableFor, with and without UTF-8, comparing the result with
// the expected text and scanning it for control bytes, then checks the length limit separately.
struct PrintableCase {
    std::string name;
    std::string text;
    bool utf8;
    std::string shown;
};

class PrintableText : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, ShowsEveryControlAsAQuestionMark) {
    const PrintableCase& c = GetParam();
    const std::string shown = PrintableFor(c.text, c.utf8);
    EXPECT_EQ(shown, c.shown);
    // The unsigned type matters: as signed char, the bytes of an accent would be negative and
    // count as below 0x20.
    for (unsigned char byte : shown) EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << int{byte};
}

// A valid two-byte control becomes one question mark, but malformed input gives one for each byte:
// \xc0\x9b would decode to escape, 0x1B, and shows as two. Literals are split after \x9b because a
// hex escape would swallow the following 2.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintableText,
    ::testing::Values(PrintableCase{"plain path", "/home/ann/.local", true, "/home/ann/.local"},
                      PrintableCase{"title and clear", "/x/\x1b]0;T\a\x1b[2J", true,
                                    "/x/?]0;T??[2J"},
                      PrintableCase{"tab, line end and delete", "a\tb\nc\x7f", true, "a?b?c?"},
                      PrintableCase{"accents kept in UTF-8", "caf\xc3\xa9 \xe2\x96\x88", true,
                                    "caf\xc3\xa9 \xe2\x96\x88"},
                      PrintableCase{"accents hidden elsewhere", "caf\xc3\xa9", false, "caf??"},
                      PrintableCase{"C1 control in UTF-8",
                                    "a\xc2\x9b"
                                    "2J",
                                    true, "a?2J"},
                      PrintableCase{"C1 control as one byte",
                                    "a\x9b"
                                    "2J",
                                    true, "a?2J"},
                      PrintableCase{"overlong escape", "\xc0\x9b", true, "??"},
                      PrintableCase{"surrogate", "\xed\xa0\x80", true, "???"},
                      PrintableCase{"cut character", "ab\xe2\x96", true, "ab??"},
                      PrintableCase{"empty", "", true, ""}),
    CaseName());

TEST(PrintableText, KeepsAtMostTheLongestCharacters) {
    // The limit counts characters, not bytes, and the dots come on top of it: two accents are four
    // bytes and both stay whole. Text of exactly the limit gets no dots.
    EXPECT_EQ(PrintableFor("abcdef", true, 4), "abcd...");
    EXPECT_EQ(PrintableFor("\xc3\xa9\xc3\xa9\xc3\xa9", true, 2), "\xc3\xa9\xc3\xa9...");
    EXPECT_EQ(PrintableFor("abcd", true, 4), "abcd");
}

}  // namespace
