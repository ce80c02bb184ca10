// The menus and files of the real program across runs: the information pages, the options
// menu, the top ten after a won game, SOUND.DAT and TOPSCORE.DAT in the directory it runs in.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/support/game_driver.h"

namespace {

const std::string kEmptySlot = ",0,\"\"";

// TOPSCORE.DAT holding the given slots first and empty ones after them.
std::string TopScoreFile(const std::string& filled, int count) {
    std::string line = filled;
    for (int k = count; k < 10; ++k) line += k == 0 ? kEmptySlot.substr(1) : kEmptySlot;
    return line + "\r\n";
}

struct SlotPlace {
    int row, labelColumn, scoreColumn;
    bool right;
    const char* label;
};
constexpr SlotPlace kSlots[10] = {
    {7, 14, 33, false, "1ST"},  {7, 49, 68, true, "2ND"},   {11, 14, 33, false, "3RD"},
    {11, 49, 68, true, "4TH"},  {15, 14, 33, false, "5TH"}, {15, 49, 68, true, "6TH"},
    {19, 14, 33, false, "7TH"}, {19, 49, 68, true, "8TH"},  {23, 14, 33, false, "9TH"},
    {23, 48, 68, true, "10TH"},
};

// The top ten shows these names and scores in slots 1, 2, ..; every other slot its label
// and stars only. `names` hold one glyph per character.
void ExpectTopTen(const GameScreen& s, const std::vector<std::pair<std::string, int>>& entries) {
    EXPECT_TRUE(s.Shows(3, 24, "T H E   T O P   T E N   S C O R E S"));
    EXPECT_TRUE(s.Coloured(3, 24, 35, kBlack, 6));
    for (size_t k = 0; k < 10; ++k) {
        const SlotPlace& place = kSlots[k];
        SCOPED_TRACE(place.label);
        const int left = place.right ? 46 : 11;  // the stars' columns
        EXPECT_TRUE(s.Shows(place.row, place.labelColumn, place.label));
        EXPECT_TRUE(s.Coloured(place.row, place.labelColumn, 3, kBlack, 6));
        EXPECT_EQ(s.Glyphs(place.row, left, 1) + s.Glyphs(place.row, left + 25, 1), "**");
        std::string middle = s.Glyphs(place.row, left + 6, 16);  // between label and score
        if (k >= entries.size()) {
            EXPECT_EQ(middle, std::string(16, ' '));
            EXPECT_EQ(s.Glyphs(place.row, place.scoreColumn, 2), "  ");
            continue;
        }
        const auto& [name, score] = entries[k];
        const int length = Utf8Length(name);
        const int column = (place.right ? 59 : 24) - length / 2;
        EXPECT_TRUE(s.Shows(place.row, column, name)) << s.Glyphs(place.row, left, 26);
        char digits[3];
        std::snprintf(digits, sizeof digits, "%2d", score);
        EXPECT_EQ(s.Glyphs(place.row, place.scoreColumn, 2), digits);
        EXPECT_TRUE(s.Coloured(place.row, place.scoreColumn + 1, 1, kBlack, 6));
    }
}

// ANN wins in column A in 7 moves, BOB's pieces beside them in column B.
testing::AssertionResult AnnWinsInSeven(GameDriver& game) {
    if (auto r = game.PlayAll("ABABABA", Choose::Keys); !r) return r;
    game.Keys({"Space"});
    return game.WaitForEndMenu();
}

TEST(GameMenus, TopTenKeptFromRunToRunWithTheSoundTheClosingScreenLeft) {
    TempDirectory dir;
    const std::string soundFile = dir.Path() + "/SOUND.DAT";
    const std::string scoreFile = dir.Path() + "/TOPSCORE.DAT";
    {
        GameDriver game({}, dir.Path());
        // The title's I: the shareware page, then the information page.
        ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 32, "  R O R A Z U V I  "));
        game.Keys({"Enter"});
        ASSERT_TRUE(game.WaitForText(kMenuScreen, 8, 32, "    VERSION 1.0    "));
        game.Keys({"i"});
        ASSERT_TRUE(game.WaitForText(kMenuScreen, 6, 19, "P R O F E S S I O N A L"));
        game.Keys({"Space"});
        ASSERT_TRUE(
            game.WaitForText(kMenuScreen, 15, 9,
                             " of 738 different ways to win this game.  If all of the Squares "));
        EXPECT_TRUE(game.Screen(kMenuScreen).Coloured(15, 9, 64, kBlack, kLightGrey));
        game.Keys({"Space"});
        ASSERT_TRUE(game.WaitForOptions());
        EXPECT_TRUE(game.Screen(kMenuScreen).Shows(12, 33, "TOGGLE SOUND TO OFF"));
        game.Keys({"B"});
        ASSERT_TRUE(game.WaitForText(kMenuScreen, 12, 33, "SOUND IS TURNED OFF"));
        EXPECT_EQ(ReadBytes(soundFile), "-1,1\r\n");

        ASSERT_TRUE(game.PlayFromOptions(true));
        ASSERT_TRUE(game.AnswerMouseQuestion(false));
        ASSERT_TRUE(game.EnterNames("ANN", "BOB", false));
        ASSERT_TRUE(AnnWinsInSeven(game));
        game.Keys({"m"});
        ASSERT_TRUE(game.WaitForTopTen());
        const GameScreen table = *game.matched;
        ExpectTopTen(table, {{"ANN", 7}});
        // With a mouse the way out is the check-mark button, not HIT ANY KEY.
        EXPECT_EQ(table.Glyphs(23, 76, 3), "│√│");
        EXPECT_TRUE(table.Coloured(23, 77, 1, kWhite, kBlack));
        EXPECT_TRUE(table.Coloured(22, 76, 3, kRed, kBlack));
        EXPECT_FALSE(table.Shows(2, 76, "HIT"));
        EXPECT_EQ(ReadBytes(scoreFile), TopScoreFile("7,\"ANN\"", 1));

        game.Keys({"Enter"});
        ASSERT_TRUE(game.WaitForOptions());
        EXPECT_TRUE(game.Screen(kMenuScreen).Shows(12, 33, "TOGGLE SOUND TO ON "));
        game.Keys({"d"});
        ASSERT_TRUE(game.WaitForClosingScreen());
        game.Keys({"Space"});
        ASSERT_TRUE(game.EndsWith(0));
        EXPECT_EQ(ReadBytes(soundFile), "0,0\r\n");
    }
    // The next run: sound on again, and the table as the first run left it.
    GameDriver game({}, dir.Path());
    ASSERT_TRUE(game.TitleToOptions());
    EXPECT_TRUE(game.Screen(kMenuScreen).Shows(12, 33, "TOGGLE SOUND TO OFF"));
    game.Keys({"b"});
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 12, 33, "SOUND IS TURNED OFF"));
    ASSERT_TRUE(game.PlayFromOptions(true));
    ASSERT_TRUE(game.AnswerMouseQuestion(false));
    // CLEO, the second player, wins in column K at the eighth move.
    ASSERT_TRUE(game.EnterNames("ZED", "CLEO", false));
    ASSERT_TRUE(game.PlayAll("AKCKEKGK", Choose::Keys));
    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForEndMenu());
    game.Keys({"M"});
    ASSERT_TRUE(game.WaitForTopTen());
    ExpectTopTen(*game.matched, {{"ANN", 7}, {"CLEO", 8}});
    EXPECT_EQ(ReadBytes(scoreFile), TopScoreFile("7,\"ANN\",8,\"CLEO\"", 2));

    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForOptions());
    game.Keys({"c"});
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 15, 33, "OLD SCORES ARE DELETED"));
    EXPECT_EQ(ReadBytes(scoreFile), TopScoreFile("", 0));
    EXPECT_EQ(ReadBytes(scoreFile)->size(), 51u);
    game.Keys({"D"});
    ASSERT_TRUE(game.WaitForClosingScreen());
    game.Keys({"Escape"});
    ASSERT_TRUE(game.EndsWith(0));
    EXPECT_EQ(ReadBytes(soundFile), "0,0\r\n");
}

TEST(GameMenus, DamagedTopTenIsReadAsFarAsItGoesAndWrittenWhole) {
    TempDirectory dir;
    const std::string scoreFile = dir.Path() + "/TOPSCORE.DAT";
    // One good slot whose name holds a CP437 letter, then rubbish where a score should be.
    WriteBytes(scoreFile, "8,\"CAF\x82\",x\x01\xff\"\r\n12,\"BOB\"\r\n");
    GameDriver game({"--no-mouse"}, dir.Path());
    ASSERT_TRUE(game.TitleToOptions());
    game.Keys({"b"});
    ASSERT_TRUE(game.WaitForText(kMenuScreen, 12, 33, "SOUND IS TURNED OFF"));
    ASSERT_TRUE(game.PlayFromOptions(false));
    ASSERT_TRUE(game.EnterNames("ANN", "BOB", false));
    ASSERT_TRUE(AnnWinsInSeven(game));
    game.Keys({"q"});
    ASSERT_TRUE(game.WaitForTopTen());
    const GameScreen table = *game.matched;
    ExpectTopTen(table, {{"ANN", 7}, {"CAF\u00e9", 8}});
    // Without a mouse: HIT ANY KEY in its red box, no check mark.
    EXPECT_TRUE(table.Shows(2, 76, "HIT"));
    EXPECT_TRUE(table.Shows(3, 76, "ANY"));
    EXPECT_TRUE(table.Shows(4, 76, "KEY"));
    EXPECT_TRUE(table.Coloured(1, 75, 5, kRed, kBlack));
    EXPECT_NE(table.Glyphs(23, 77, 1), "√");
    EXPECT_EQ(ReadBytes(scoreFile), TopScoreFile("7,\"ANN\",8,\"CAF\x82\"", 2));

    game.Keys({"Space"});
    ASSERT_TRUE(game.WaitForClosingScreen());
    game.Keys({"x"});
    ASSERT_TRUE(game.EndsWith(0));
    EXPECT_EQ(ReadBytes(scoreFile), TopScoreFile("7,\"ANN\",8,\"CAF\x82\"", 2));
    EXPECT_EQ(ReadBytes(dir.Path() + "/SOUND.DAT"), "0,0\r\n");
}

}  // namespace
