// The terminal's bytes decoded into PC keys and mouse events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_input.h"
#include "tests/support/test_names.h"

namespace {

// Builds the two-character key a PC gives for a key without a character: a zero, then the scan
// code. Scan(72) is "\0H". The brace list keeps the zero, where a plain "\0H" literal would
// convert to an empty string. The cast lets codes above 127, such as 133 for F11, fit a char.
std::string Scan(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

// The keys the decoder makes of `bytes`, fed at once or one byte at a time, then flushed as
// after the Esc delay.
std::vector<std::string> Keys(const std::string& bytes, bool byteByByte = false) {
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    if (byteByByte) {
        // The view covers the loop's own copy of the character, which is replaced on the next
        // turn, so a sequence can only come together from what the decoder keeps itself.
        for (char c : bytes) decoder.Feed(std::string_view(&c, 1), events);
    } else {
        decoder.Feed(bytes, events);
    }
    // Without the flush a lone Esc or an unfinished "\x1b[" would stay pending and its cases would
    // see no keys.
    decoder.Flush(events);
    std::vector<std::string> keys;
    for (const InputEvent& e : events) {
        // An event of another kind leaves a placeholder instead of being skipped, so a stray mouse
        // report or interrupt makes the comparison fail.
        keys.push_back(e.kind == InputEvent::Kind::Key ? e.key : "<event>");
    }
    return keys;
}

// An empty `keys` means that the bytes must produce nothing. `bytes` is a std::string so that a
// case can hold a zero byte, which needs the count constructor: a literal would end at it.
struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
};

// Some literals are cut in two because a hex escape takes in all the hex digits that follow:
// "\xc3a" would be one oversized escape, not the byte C3 and an "a". "\x1bx" needs no cut, as x is
// no hex digit.
const std::vector<KeyCase> kKeyCases = {
    {"letters digits punctuation", "aZ7;~ ", {"a", "Z", "7", ";", "~", " "}},
    {"enter", "\r", {"\r"}},
    {"line feed is enter", "\n", {"\r"}},
    {"backspace as ^H", "\b", {"\b"}},
    {"backspace as DEL", "\x7f", {"\b"}},
    {"tab", "\t", {"\t"}},
    {"lone esc", "\x1b", {"\x1b"}},
    {"esc then a letter", "\x1bx", {"\x1b", "x"}},
    {"control letter", "\x01", {"\x01"}},
    {"ctrl-space has no character", std::string(1, '\0'), {}},
    {"up down right left", "\x1b[A\x1b[B\x1b[C\x1b[D", {Scan(72), Scan(80), Scan(77), Scan(75)}},
    {"application cursor keys", "\x1bOA\x1bOD", {Scan(72), Scan(75)}},
    {"cursor keys with modifiers", "\x1b[1;5A", {Scan(72)}},
    {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {Scan(71), Scan(79), Scan(71), Scan(79)}},
    {"home end as tilde keys",
     "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {Scan(71), Scan(79), Scan(71), Scan(79)}},
    {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Scan(82), Scan(83), Scan(73), Scan(81)}},
    {"f1 to f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Scan(59), Scan(60), Scan(61), Scan(62)}},
    {"f1 to f5 as tilde keys", "\x1b[11~\x1b[15~", {Scan(59), Scan(63)}},
    {"f6 to f10",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {Scan(64), Scan(65), Scan(66), Scan(67), Scan(68)}},
    {"f11 f12", "\x1b[23~\x1b[24~", {Scan(133), Scan(134)}},
    {"linux console f1 f5", "\x1b[[A\x1b[[E", {Scan(59), Scan(63)}},
    {"keypad enter", "\x1bOM", {"\r"}},
    {"shift tab", "\x1b[Z", {Scan(15)}},
    {"focus reports dropped", "\x1b[I\x1b[O", {}},
    {"terminal answers dropped", "\x1b[?1;2c\x1b[>0;95;0c", {}},
    {"bracketed paste marks dropped", "\x1b[200~ab\x1b[201~", {"a", "b"}},
    {"utf8 with a cp437 code", "\xc3\xa9\xc3\xbc", {"\x82", "\x81"}},
    {"utf8 line drawing", "\xe2\x95\x94", {"\xc9"}},
    {"utf8 without a cp437 code dropped",
     "\xe2\x82\xac"
     "a",
     {"a"}},
    {"broken utf8 dropped",
     "\xc3"
     "a\xff",
     {"a"}},
    {"unfinished sequence at flush", "\x1b[", {"\x1b", "["}},
};

class DecodesKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(DecodesKeys, AsPcKeysWholeOrByteByByte) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(Keys(c.bytes), c.keys);
    // If only this comparison fails, the decoder loses something between calls to Feed; if both
    // fail, the decoding itself differs from the table.
    EXPECT_EQ(Keys(c.bytes, true), c.keys);
}

INSTANTIATE_TEST_SUITE_P(TerminalInput, DecodesKeys, testing::ValuesIn(kKeyCases), CaseName());

// An Esc byte may be the key or the start of a sequence, and only what follows, or Flush, decides.
// `events` is never cleared, so the expected sizes are running totals: one after the cursor key,
// two after the flushed Esc.
TEST(TerminalInput, LoneEscWaitsForTheDelayThenIsAKey) {
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    decoder.Feed("\x1b", events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("[A", events);  // the rest of a sequence arrives in time
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, Scan(72));
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed("\x1b", events);
    decoder.Flush(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].key, "\x1b");
}

// Byte 3 has an event kind of its own, unlike other control letters: byte 1 in the key table stays
// a key.
TEST(TerminalInput, CtrlCIsAnInterrupt) {
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    decoder.Feed("\x03", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::Interrupt);
}

TEST(TerminalInput, BytesAboveAsciiWithoutUtf8AreLocaleCharacters) {
    // In the C locale a byte above 127 is no character: it is dropped, never a stray key.
    InputDecoder decoder(false);
    std::vector<InputEvent> events;
    // The q shows that only the byte E9 is dropped and decoding goes on right after it.
    decoder.Feed("\xe9q", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, "q");
}

// Row comes before column here, the reverse of the order in the report. For moves, `button` and
// `pressed` are only fillers and are not compared.
struct MouseCase {
    std::string bytes;
    InputEvent::Kind kind;
    MouseButton button;
    bool pressed;
    int row, column;
};

TEST(TerminalInput, SgrMouseReportsBecomeMovesPressesAndReleases) {
    using K = InputEvent::Kind;
    // A report is button;column;row, ended by M for a press or m for a release, so "0;34;7M" is
    // Left pressed at row 7, column 34. In the button number 32 marks motion and 16 Ctrl: 35 is 32
    // + 3, a move with no button held, and 16 is still Left.
    const std::vector<MouseCase> cases = {
        {"\x1b[<0;34;7M", K::MouseButton, MouseButton::Left, true, 7, 34},
        {"\x1b[<0;34;7m", K::MouseButton, MouseButton::Left, false, 7, 34},
        {"\x1b[<2;80;50M", K::MouseButton, MouseButton::Right, true, 50, 80},
        {"\x1b[<1;1;1M", K::MouseButton, MouseButton::Middle, true, 1, 1},
        {"\x1b[<35;12;3M", K::MouseMoved, MouseButton::Left, false, 3, 12},
        {"\x1b[<32;12;4M", K::MouseMoved, MouseButton::Left, false, 4, 12},  // a drag
        {"\x1b[<16;5;6M", K::MouseButton, MouseButton::Left, true, 6, 5},    // with Ctrl
        {"\x1b[<0;300;200M", K::MouseButton, MouseButton::Left, true, 200, 300},
    };
    for (const MouseCase& c : cases) {
        // The Esc is left off so that the trace prints as plain text.
        SCOPED_TRACE(c.bytes.substr(1));
        InputDecoder decoder(true);
        std::vector<InputEvent> events;
        decoder.Feed(c.bytes, events);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, c.kind);
        EXPECT_EQ(events[0].row, c.row);
        EXPECT_EQ(events[0].column, c.column);
        if (c.kind == K::MouseButton) {
            EXPECT_EQ(events[0].button, c.button);
            EXPECT_EQ(events[0].pressed, c.pressed);
        }
    }
}

// The low two bits of 64 and 128 are 0, the number of the left button, so a decoder that looked at
// those alone would report false left clicks.
TEST(TerminalInput, WheelAndExtraButtonsAreNotPresses) {
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    decoder.Feed("\x1b[<64;10;10M\x1b[<65;10;10M\x1b[<128;10;10M\x1b[<64;10;10m", events);
    EXPECT_TRUE(events.empty());
}

TEST(TerminalInput, ReportsArrivingTogetherAreAllDelivered) {
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    // One read holds a move, a press, a release, the key x and the start of a fourth report. The x
    // directly after the final m must come out as a key, and the unfinished report must wait
    // without holding back the four events before it.
    decoder.Feed("\x1b[<35;2;2M\x1b[<0;3;2M\x1b[<0;3;2mx\x1b[<0;9;", events);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].key, "x");
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("9M", events);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[4].column, 9);
}

// In this older form three single bytes follow "\x1b[M": button, column and row, each with 32
// added. Column 34 is sent as 66, the letter B, and row 7 as 39, an apostrophe, so these bytes
// must be taken as numbers and not as keys.
TEST(TerminalInput, X10ReportsAreUnderstoodToo) {
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    decoder.Feed(std::string("\x1b[M") + char(32 + 0) + char(32 + 34) + char(32 + 7), events);
    decoder.Feed(std::string("\x1b[M") + char(32 + 3) + char(32 + 34) + char(32 + 7), events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].pressed);
    EXPECT_EQ(events[0].column, 34);
    EXPECT_EQ(events[0].row, 7);
    // Button code 3 means a release without saying of which button; the event names Left, the
    // button pressed just before.
    EXPECT_EQ(events[1].button, MouseButton::Left);
    EXPECT_FALSE(events[1].pressed);
}

// ---- Whatever the reads: the same keys and reports ----------------------------------------

// Every event written out in full, so that two runs compare as text.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::Key:
                out += "key";
                // Read as unsigned, a byte above 127 prints as 128 to 255 instead of a negative
                // number where char is signed.
                for (unsigned char c : e.key) out += " " + std::to_string(c);
                break;
            case InputEvent::Kind::MouseMoved:
                out += "move";
                break;
            case InputEvent::Kind::MouseButton:
                out += std::string(e.pressed ? "press " : "release ") +
                       std::to_string(static_cast<int>(e.button));
                break;
            case InputEvent::Kind::Interrupt:
                out += "interrupt";
                break;
        }
        if (e.kind == InputEvent::Kind::MouseMoved || e.kind == InputEvent::Kind::MouseButton) {
            out += " at " + std::to_string(e.row) + "," + std::to_string(e.column);
        }
        // The line end keeps events apart: keys "2" and ";" give "key 50\nkey 59\n", while one key
        // of both bytes would give "key 50 59\n".
        out += "\n";
    }
    return out;
}

// The events of `bytes` read in pieces that end at the given offsets, then flushed.
std::string Decoded(const std::string& bytes, const std::vector<size_t>& splits, bool utf8) {
    InputDecoder decoder(utf8);
    std::vector<InputEvent> events;
    size_t from = 0;
    for (size_t to : splits) {
        decoder.Feed(std::string_view(bytes).substr(from, to - from), events);
        from = to;
    }
    decoder.Feed(std::string_view(bytes).substr(from), events);
    decoder.Flush(events);
    return Describe(events);
}

// Leading zeros lengthen the report without changing its column, 34. The length is `digits` + 10,
// so LongReport(34) has 44 bytes.
std::string LongReport(size_t digits) {
    return "\x1b[<0;" + std::string(digits, '0') + "34;7M";
}

struct SplitCase {
    const char* name;
    std::string bytes;
};

// The limit is 40 bytes, Esc and final byte included: 2 + 37 + 1 just reaches it, and 38 digits
// make 41. Keys placed after the over-long sequences show whether dropping stops at the same byte
// however the input is cut.
const std::vector<SplitCase> kSplitCases = {
    {"keys and cursor keys", "ab\x1b[A\x1bOP\x1b[15~\r"},
    {"sgr mouse press and release", "\x1b[<35;3;4M\x1b[<0;3;4M\x1b[<0;3;4m"},
    {"x10 mouse", std::string("\x1b[M") + char(32) + char(40) + char(40) + "z"},
    {"utf8 text and broken utf8", "\xc3\xa9\xe2\x95\x94\xc3x\xe2\x95y\xff"},
    {"linux console f keys", "\x1b[[A\x1b[[E"},
    {"malformed sequence", "\x1b[12\x01x\x1b[1\x1b[B"},
    {"over-long mouse report then keys", LongReport(34) + "ab"},
    {"sequence exactly at the limit", "\x1b[" + std::string(37, '1') + "~q"},
    {"sequence one past the limit", "\x1b[" + std::string(38, '1') + "~q"},
    {"over-long sequence cut by a control byte", "\x1b[" + std::string(60, ';') + "\rz"},
    {"over-long sequence cut by esc", "\x1b[" + std::string(50, '9') + "\x1b[Cw"},
    {"two over-long sequences", LongReport(50) + LongReport(40) + "\x1b[D"},
    {"esc before a letter", "\x1bx\x1b\x1bO"},
    {"terminal answers", "\x1b[?1;2c\x1b[>0;95;0c\x1b[200~k\x1b[201~"},
};

class DecodesAlikeHoweverSplit : public testing::TestWithParam<SplitCase> {};

// The single read is the yardstick, so this finds only differences between ways of splitting; an
// error common to them all has to show in the tests with fixed expectations.
TEST_P(DecodesAlikeHoweverSplit, AtEveryPointAndByteByByte) {
    const std::string& bytes = GetParam().bytes;
    for (bool utf8 : {true, false}) {
        const std::string whole = Decoded(bytes, {}, utf8);
        // Offsets 0 and size() are left out, as they would only add an empty piece.
        for (size_t at = 1; at < bytes.size(); ++at) {
            EXPECT_EQ(Decoded(bytes, {at}, utf8), whole) << "split after byte " << at;
        }
        std::vector<size_t> every;
        for (size_t at = 1; at < bytes.size(); ++at) every.push_back(at);
        EXPECT_EQ(Decoded(bytes, every, utf8), whole) << "byte by byte";
    }
}

INSTANTIATE_TEST_SUITE_P(TerminalInput, DecodesAlikeHoweverSplit, testing::ValuesIn(kSplitCases),
                         CaseName());

TEST(TerminalInput, OverLongReportIsDroppedWholeNotTypedAsKeys) {
    // 47 bytes, as one read and as 42 + 5: nothing of it may come out as keys.
    const std::string report = "\x1b[<0;" + std::string(37, '0') + "2;10M";
    ASSERT_EQ(report.size(), 47u);
    EXPECT_EQ(Decoded(report + "k", {}, true), "key 107\n");
    // The cut falls after the zeros, already past the 40-byte limit. The remaining "2;10M" looks
    // like typed text, so the decoder must remember across reads that it is still dropping.
    EXPECT_EQ(Decoded(report + "k", {42}, true), "key 107\n");
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    decoder.Feed(std::string_view(report).substr(0, 42), events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(decoder.Pending()) << "the rest is awaited for the Esc delay like any sequence";
    decoder.Flush(events);  // nothing came in time: what follows is keys again
    decoder.Feed("2;", events);
    // The same "2;" that was swallowed as part of the report above is two keys here, because Flush
    // ended the dropping. Flush itself added no event for the abandoned report.
    EXPECT_EQ(Describe(events), "key 50\nkey 59\n");
}

}  // namespace
