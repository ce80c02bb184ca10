// The title, the shareware page and the information page: the two stages of the title, the
// keys and presses that answer them, and the page lines.
#include <string>
#include <vector>

#include "src/draw.h"
#include "src/morvanta.h"
#include "tests/support/helpers.h"
#include "tests/support/pc_fixture.h"
#include "tests/support/test_names.h"

namespace {

// Both titles are padded to 64 characters, the width of columns 9 to 72 that PageTitle() reads, so
// their blanks are compared too. Here that is 10 + 23 + 4 + 17 + 10.
const std::string kSharewareTitle =
    "          P R O F E S S I O N A L    S H A R E W A R E          ";
const std::string kInformationTitle =
    "            M O R V A N T A    I N F O R M A T I O N            ";

// Types a key as the player presses it: "\0" and a scan code is one key.
void PressKey(HeadlessDevice& device, const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') {
        device.Key(key);
    } else {
        device.Type(key);
    }
}

}  // namespace

// A test may call Title() several times. Each call begins again at the first stage, so a script
// that wants to reach the choice starts with one key to get past it, while the screen and the tone
// log stay readable after the call has ended.
class Pages : public PcTest {
  protected:
    void SetUp() override {
        PcTest::SetUp();
        ResetRun();
    }
    End Title() {
        return Run([] { ShowTitle(); });
    }
    // The prompt fills columns 22 to 61: 15 characters, 8 blanks and 17 characters. The first
    // stage does not show it, so it tells the two stages apart.
    bool OnTitleSecondStage() const {
        return Codes(24, 22, 61) == "(S = START NOW)        (I = INFORMATION)";
    }
    std::string PageTitle() const { return Codes(6, 9, 72); }
};

// ---- The title ---------------------------------------------------------------------------

TEST_F(Pages, TitleShowsTheMakerThenTheGame) {
    ASSERT_EQ(Title(), End::ScriptEnded);
    ExpectScreenMatchesGolden("title_first_stage");
    EXPECT_EQ(Codes(6, 32, 50), "  R O R A Z U V I  ");
    EXPECT_FALSE(OnTitleSecondStage());

    device.Type(" ");
    ASSERT_EQ(Title(), End::ScriptEnded);
    ExpectScreenMatchesGolden("title_second_stage");
    EXPECT_EQ(Codes(6, 32, 50), "  M O R V A N T A  ");
    EXPECT_EQ(Codes(8, 32, 50), "    VERSION 1.0    ");
    EXPECT_EQ(Codes(4, 30, 52), std::string(23, '\xDB'));
    EXPECT_TRUE(OnTitleSecondStage());
    // These are the four brackets of the two choices, in foreground 4; the S next to the first one
    // has 7.
    for (int column : {22, 36, 45, 61}) EXPECT_EQ(CellAt(24, column).Foreground(), 4) << column;
    EXPECT_EQ(CellAt(24, 23).Foreground(), 7);
    // The log covers both calls of Title(), so a single tone means that the first stage was silent
    // both times.
    ASSERT_EQ(Tones().size(), 1u);
    EXPECT_EQ(Tones()[0].frequency, 850);
}

class TitleFirstStage : public Pages, public ::testing::WithParamInterface<std::string> {};

TEST_P(TitleFirstStage, EveryKeyGoesOnSilently) {
    PressKey(device, GetParam());
    ASSERT_EQ(Title(), End::ScriptEnded);
    EXPECT_TRUE(OnTitleSecondStage());
    ASSERT_EQ(Tones().size(), 1u);  // only the second stage's tone
    EXPECT_EQ(Tones()[0].frequency, 850);
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleFirstStage,
                         ::testing::Values(" ", "x", "S", "I", "\r", "\x1b", std::string("\0;", 2)),
                         KeyName());

struct ChoiceCase {
    const char* name;
    std::string key;
    // When this is set the key leaves the title waiting and the other flag is not looked at. With
    // both flags false the key is S: the shareware page, then the return.
    bool refused;
    bool information;
};

class TitleChoice : public Pages, public ::testing::WithParamInterface<ChoiceCase> {};

// The script: past the first stage, the key, then one answer for the shareware page.
TEST_P(TitleChoice, SAndIInEitherCaseEveryOtherKeyWarbles) {
    const ChoiceCase& c = GetParam();
    // Each key is tried with the sound on and off, because the refusal must be heard in both. Both
    // passes use up their whole script, so no key is left over for the second one.
    for (int16_t soundOff : {0, -1}) {
        Game().soundOff = soundOff;
        // The log would otherwise still hold the first pass and double the counts below.
        device.ClearTones();
        device.Type(" ");
        PressKey(device, c.key);
        device.Type(" ");
        const End end = Title();
        if (c.refused) {
            // The blank meant for the page is refused too: two warbles on the title.
            EXPECT_EQ(end, End::ScriptEnded) << c.name;
            EXPECT_TRUE(OnTitleSecondStage()) << c.name;
            // Two warbles of seven tones give 2 * 4 = 8 tones of 1260 and 2 * 3 = 6 of 1530.
            EXPECT_EQ(CountTones(Tones(), 1260), 8) << c.name;
            EXPECT_EQ(CountTones(Tones(), 1530), 6) << c.name;
        } else if (c.information) {
            EXPECT_EQ(end, End::ScriptEnded) << c.name;
            EXPECT_EQ(PageTitle(), kInformationTitle) << c.name;
        } else {
            EXPECT_EQ(end, End::Returned) << c.name;
            EXPECT_EQ(PageTitle(), kSharewareTitle) << c.name;
        }
        if (!c.refused) {
            EXPECT_EQ(CountTones(Tones(), 1260), 0) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TitleChoice,
    ::testing::Values(ChoiceCase{"S", "S", false, false}, ChoiceCase{"s", "s", false, false},
                      ChoiceCase{"I", "I", false, true}, ChoiceCase{"i", "i", false, true},
                      ChoiceCase{"X", "X", true, false}, ChoiceCase{"Enter", "\r", true, false},
                      ChoiceCase{"space", " ", true, false}, ChoiceCase{"Esc", "\x1b", true, false},
                      ChoiceCase{"up arrow", std::string("\0H", 2), true, false}),
    CaseName());

TEST_F(Pages, InformationFollowsTheSharewarePageThenTheTitleReturns) {
    // The three scripts grow by one blank, and each stops one step further: at the shareware page,
    // at the information page, and after the return.
    device.Type(" I");
    ASSERT_EQ(Title(), End::ScriptEnded);
    EXPECT_EQ(PageTitle(), kSharewareTitle);
    device.Type(" I ");
    ASSERT_EQ(Title(), End::ScriptEnded);
    EXPECT_EQ(PageTitle(), kInformationTitle);
    device.Type(" I  ");
    EXPECT_EQ(Title(), End::Returned);
    // Nothing is left unread, so each wait took exactly one key.
    EXPECT_TRUE(device.ScriptDone());
}

struct ClickCase {
    int column;
    const char* effect;  // "S", "I" or "" (ignored)
};
// GoogleTest calls this to describe the parameter in failure messages.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << "column " << c.column << (*c.effect ? std::string(", ") + c.effect : ", ignored");
}

class TitleClick : public Pages, public ::testing::WithParamInterface<ClickCase> {};

// After the press a blank: it answers the shareware page after S and I, and is refused on the
// title after an ignored press.
TEST_P(TitleClick, PressOnAChoiceActsAsItsKey) {
    const ClickCase& c = GetParam();
    device.Type(" ").Click(24, c.column).Type(" ");
    const End end = Title();
    const std::string effect = c.effect;
    if (effect == "S") {
        EXPECT_EQ(end, End::Returned) << c.column;
    } else if (effect == "I") {
        EXPECT_EQ(end, End::ScriptEnded) << c.column;
        EXPECT_EQ(PageTitle(), kInformationTitle) << c.column;
    } else {
        EXPECT_EQ(end, End::ScriptEnded) << c.column;
        EXPECT_TRUE(OnTitleSecondStage()) << c.column;
        // Four tones of 1260 are one warble, the one for the blank; the ignored press itself made
        // none.
        EXPECT_EQ(CountTones(Tones(), 1260), 4) << c.column;
    }
}

// The pointer is held on columns 23..63 of row 24.
INSTANTIATE_TEST_SUITE_P(
    Columns, TitleClick,
    ::testing::Values(ClickCase{30, "S"}, ClickCase{23, "S"}, ClickCase{36, "S"}, ClickCase{5, "S"},
                      ClickCase{37, ""}, ClickCase{40, ""}, ClickCase{44, ""}, ClickCase{45, "I"},
                      ClickCase{50, "I"}, ClickCase{63, "I"}, ClickCase{75, "I"}),
    [](const auto& testCase) {
        const ClickCase& c = testCase.param;
        // An empty effect would leave the test name ending in an underscore, so it is written out
        // as "ignored".
        return "Column" + std::to_string(c.column) + "_" + (*c.effect ? c.effect : "ignored");
    });

TEST_F(Pages, PressOnAnotherRowStillCountsOnTheChoiceRow) {
    // The press on row 3 is taken as one on row 24 at the same column, and column 30 means S. The
    // blank then answers the shareware page.
    device.Type(" ").Click(3, 30).Type(" ");
    EXPECT_EQ(Title(), End::Returned);
}

TEST_F(Pages, WithoutAMouseKeysAloneAnswer) {
    device.SetMouseAvailable(false);
    // Had the first click passed the first stage, the blank would be refused with a warble on the
    // second, which the tone count below would show. Had one of the later clicks acted, the title
    // would be gone.
    device.Click(24, 40).Type(" ").Click(24, 30).Click(24, 50);
    ASSERT_EQ(Title(), End::ScriptEnded);
    EXPECT_TRUE(OnTitleSecondStage());
    EXPECT_EQ(CountTones(Tones(), 1260), 0);
    device.Type(" I  ");
    EXPECT_EQ(Title(), End::Returned);
    EXPECT_EQ(PageTitle(), kInformationTitle);
}

// ---- The pages ---------------------------------------------------------------------------

struct PageCase {
    const char* name;
    // The page is called directly, without the title before it.
    void (*show)();
    std::string title;
};

class PageLines : public Pages, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageLines, EveryLineFillsColumns9To72) {
    const PageCase& c = GetParam();
    ASSERT_EQ(Run(c.show), End::ScriptEnded);
    ExpectScreenMatchesGolden(std::string("page_") + c.name);
    EXPECT_EQ(PageTitle(), c.title);
    std::vector<int> rows = {6};
    // Row 7 is left out; row 6 is the title and rows 8 to 18 are the text.
    for (int row = 8; row <= 18; ++row) rows.push_back(row);
    for (int row : rows) {
        SCOPED_TRACE("row " + std::to_string(row));
        // The title has foreground 4 and the text 0, both on background 7.
        const uint8_t attr = row == 6 ? 0x74 : 0x70;
        // Columns 8 and 73 are the box's empty interior; the line covers exactly 9..72.
        EXPECT_EQ(CellAt(row, 8).code, 0);
        EXPECT_EQ(CellAt(row, 73).code, 0);
        for (int column = 9; column <= 72; ++column) {
            // Code 0 marks a cell that was not written, so even the blanks at the end of a line
            // must be there as real characters.
            ASSERT_NE(CellAt(row, column).code, 0) << column;
            ASSERT_EQ(CellAt(row, column).attr, attr) << column;
        }
    }
    EXPECT_EQ(Codes(23, 36, 46), "(SPACE BAR)");
    ASSERT_EQ(Tones().size(), 1u);
    EXPECT_EQ(Tones()[0].frequency, 850);

    // The page names the space bar, but another key answers it as well.
    device.Type("x");
    EXPECT_EQ(Run(c.show), End::Returned);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageLines,
    ::testing::Values(PageCase{"shareware", ShowSharewarePage, kSharewareTitle},
                      PageCase{"information", ShowInformationPage, kInformationTitle}),
    CaseName());

TEST_F(Pages, InformationPageCountsTheWaysToWin) {
    ASSERT_EQ(Run(ShowInformationPage), End::ScriptEnded);
    // The text is 64 characters with its leading and trailing blank, exactly columns 9 to 72.
    EXPECT_EQ(Codes(15, 9, 72), " of 738 different ways to win this game.  If all of the Squares ");
}
