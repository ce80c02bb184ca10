// The screen told in words: the whole program run on the headless device with the narrator
// looking at every present, as the browser's device has it look; each screen reached by keys
// and clicks and what was said there checked.
#include "web/narrate.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "src/morvanta.h"
#include "tests/support/game_fixture.h"
#include "tests/support/test_names.h"

namespace {

// The headless device with the narrator at its presents, keeping what was said.
class NarratedDevice : public HeadlessDevice {
  public:
    bool Present(const Frame& frame) override {
        const bool shown = HeadlessDevice::Present(frame);
        if (shown) {
            const std::string text = narrator.Look(*frame.video);
            if (!text.empty()) said.push_back(text);
        }
        return shown;
    }
    Narrator narrator;
    std::vector<std::string> said;
};

class NarrateTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        AttachDevice(&narrated);
        WriteFile("SOUND.DAT", "0,0\r\n");
    }
    // Runs the program through the script; what was said.
    const std::vector<std::string>& Said() {
        EXPECT_NE(Run(RunGame), End::Returned);
        return narrated.said;
    }
    NarratedDevice narrated;
};

void TypeMoves(HeadlessDevice& device, const std::string& columns) {
    for (char column : columns) device.Type(std::string(1, column) + "\r");
}

// To the options menu: the title's two stages and the shareware page.
constexpr const char* kToOptions = " s ";
// To the first turn of a game by keys: PLAY, the keyboard, two names.
const std::string kToFirstTurn = std::string(kToOptions) + "anann\rbob\r";
// A 99-move game in which no line of four ever forms.
constexpr const char* kTieMoves =
    "CAAAAAAAAADBBBBBBBBBGCCCCCCCCDDDDDDDDEEEEEEEEEHFFFFFFFFFJGGGGGGGGHHHHHHHHIIIIIIIIIKJJJJJJJJ"
    "KKKKKKKK";

const std::string kTypedTurn = "'s turn: type a column letter and press Enter.";
const std::string kClickedTurn =
    "'s turn: click a column letter above the board, or press the letter.";
const std::string kBoard = "The board: columns A to K, rows 1 to 9 from the bottom.";

struct ScreenCase {
    std::string name;
    std::function<void(NarratedDevice&)> script;
    std::string said;  // the last thing said
    bool mouse = true;
    // The sound off: no click of a piece before it to wait for, so where a piece lands and
    // the next name in the turn box come in one frame.
    bool quiet = false;
};

class NarratedScreens : public NarrateTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(NarratedScreens, TellWhatTheScreenShowsAndAsksFor) {
    narrated.SetMouseAvailable(GetParam().mouse);
    if (GetParam().quiet) WriteFile("SOUND.DAT", "-1,1\r\n");
    GetParam().script(narrated);
    const std::vector<std::string>& said = Said();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), GetParam().said);
}

// Keys typed one at a time, each when the game waits for the player.
std::function<void(NarratedDevice&)> Keys(const std::string& keys) {
    return [keys](NarratedDevice& d) { d.Type(keys); };
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NarratedScreens,
    ::testing::Values(
        ScreenCase{"title", Keys(""), "RORAZUVI PRESENTS. Press the space bar."},
        ScreenCase{"title choices", Keys(" "),
                   "MORVANTA VERSION 1.0. Press S to start now or I for information."},
        ScreenCase{"shareware page", Keys(" s"),
                   "PROFESSIONAL SHAREWARE. PLEASE GIVE ALL OF YOUR FRIENDS A COPY OF MORVANTA. "
                   "THANK YOU FOR YOUR ANTICIPATED HELP. Press the space bar."},
        ScreenCase{
            "information page", Keys(" i "),
            "MORVANTA INFORMATION. This game was designed to give countless hours of enjoyment "
            "to the players. Morvanta can be played with a Mouse, if one is installed in your "
            "system; or from the Keyboard, if you prefer. The object of the game is very "
            "simple...... to win, just get 4 Squares lined up in the same row. A row can be "
            "from the Top to the Bottom, or from Left to Right, or Diagonally. Morvanta is a "
            "very challenging game for two players. There are a total of 738 different ways "
            "to win this game. If all of the Squares have been selected and neither player has "
            "won the game, a Tied Game will be declared. Please review The Electronic "
            "Documentation as soon as possible. Enjoy. Press the space bar."},
        ScreenCase{"options menu", Keys(kToOptions),
                   "GAME OPTIONS. A: PLAY MORVANTA. B: TOGGLE SOUND TO OFF. C: DELETE TOP TEN "
                   "SCORES. D: EXIT THIS PROGRAM. Press A, B, C or D."},
        ScreenCase{"sound switched off", Keys(" s b"), "B: SOUND IS TURNED OFF."},
        ScreenCase{"sound switched on again", Keys(" s bb"), "B: SOUND IS TURNED ON."},
        ScreenCase{"scores deleted", Keys(" s c"), "C: OLD SCORES ARE DELETED."},
        ScreenCase{"mouse offer", Keys(" s a"),
                   kBoard + " FOUND A MOUSE. WOULD YOU LIKE TO USE THE MOUSE WHILE PLAYING "
                            "MORVANTA? Press Y for yes or N for no."},
        ScreenCase{"keyboard chosen", Keys(" s an"),
                   "KEYBOARD IS ACTIVATED. 1ST PLAYER'S NAME: type it and press Enter."},
        ScreenCase{"no mouse: the board and the first name", Keys(" s a"),
                   kBoard + " 1ST PLAYER'S NAME: type it and press Enter.", false},
        ScreenCase{"second name", Keys(" s anann\r"),
                   "1ST PLAYER: ANN. 2ND PLAYER'S NAME: type it and press Enter."},
        ScreenCase{"first turn", Keys(kToFirstTurn), "ANN" + kTypedTurn},
        ScreenCase{"a piece lands and the turn passes", Keys(kToFirstTurn + "c\r"),
                   "ANN: column C, row 1. BOB" + kTypedTurn},
        ScreenCase{"a piece on another", Keys(kToFirstTurn + "c\rc\r"),
                   "BOB: column C, row 2. ANN" + kTypedTurn},
        ScreenCase{"mouse chosen", Keys(" s ay"),
                   "MOUSE ACTIVATED. 1ST PLAYER'S NAME: type it and press Enter."},
        ScreenCase{"a turn by the mouse", Keys(" s ayann\rbob\r"), "ANN" + kClickedTurn},
        ScreenCase{"a click on a column letter",
                   [](NarratedDevice& d) { d.Type(" s ayann\rbob\r").Click(7, 42); },
                   "ANN: column C, row 1. BOB" + kClickedTurn},
        ScreenCase{"the ninth piece fills the column",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, "CCCCCCCCC");
                   },
                   "ANN: column C, row 9. Column C is full. BOB" + kTypedTurn, true, true},
        ScreenCase{"a typed full column is refused",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, "CCCCCCCCCC");
                   },
                   "Column C is full."},
        ScreenCase{"winner",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, "ABABABA");
                   },
                   "ANN: column A, row 4. MORVANTA WINNER: ANN. Press the space bar."},
        ScreenCase{"end menu",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, "ABABABA");
                       d.Type(" ");
                   },
                   "Press M for MENU, P for PLAY or Q for QUIT."},
        ScreenCase{"top ten",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, "ABABABA");
                       d.Type(" q");
                   },
                   "THE TOP TEN SCORES. 1ST: ANN, 7 moves. Press any key or click the check "
                   "mark."},
        ScreenCase{"top ten without a mouse",
                   [](NarratedDevice& d) {
                       d.Type(std::string(kToOptions) + "aann\rbob\r");
                       TypeMoves(d, "ABABABA");
                       d.Type(" q");
                   },
                   "THE TOP TEN SCORES. 1ST: ANN, 7 moves. Press any key.", false},
        ScreenCase{"closing screen",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, "ABABABA");
                       d.Type(" q ");
                   },
                   "THE END. Press the space bar."},
        ScreenCase{"closing screen from the menu", Keys(" s d"), "THE END. Press the space bar."},
        ScreenCase{"tie",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, kTieMoves);
                   },
                   "SORRY. NO WINNER. A TIED GAME. Press the space bar."},
        ScreenCase{"a new game on the tied board's screen is told whole",
                   [](NarratedDevice& d) {
                       d.Type(kToFirstTurn);
                       TypeMoves(d, kTieMoves);
                       d.Type(" p");
                   },
                   kBoard + " FOUND A MOUSE. WOULD YOU LIKE TO USE THE MOUSE WHILE PLAYING "
                            "MORVANTA? Press Y for yes or N for no."}),
    CaseName());

// Moves typed as fast as the game takes them: a piece often lands while the click of the one
// before still sounds, and the frame shown then has the box still naming its player.
TEST_F(NarrateTest, EveryMoveAndTurnIsToldOnceNeverWhileAPieceFalls) {
    narrated.Type(kToFirstTurn);
    TypeMoves(narrated, kTieMoves);
    const std::vector<std::string>& said = Said();
    std::vector<std::string> moves, turns;
    for (const std::string& text : said) {
        if (text.find(": column ") != std::string::npos) moves.push_back(text);
        const std::size_t turn = text.find(kTypedTurn);
        if (turn != std::string::npos) {
            const std::size_t from = text.rfind(". ", turn);
            turns.push_back(text.substr(from == std::string::npos ? 0 : from + 2,
                                        turn - (from == std::string::npos ? 0 : from + 2)));
        }
    }
    ASSERT_EQ(moves.size(), 99u);
    ASSERT_EQ(turns.size(), 99u);
    for (std::size_t i = 0; i < turns.size(); ++i) {
        EXPECT_EQ(turns[i], i % 2 == 0 ? "ANN" : "BOB") << "turn " << i + 1;
    }
    // Every sentence names where the piece stands, and who put it there.
    std::array<int, 11> heights{};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const int column = kTieMoves[i] - 'A';
        const std::string where = std::string(i % 2 == 0 ? "ANN" : "BOB") + ": column " +
                                  kTieMoves[i] + ", row " + std::to_string(++heights[column]) + ".";
        EXPECT_EQ(moves[i].substr(0, where.size()), where) << "move " << i + 1;
    }
}

TEST_F(NarrateTest, NamesAreTheirGlyphsAndNoControlByteIsSaid) {
    // A name typed in code page 437 letters, then control codes written where the name shows.
    narrated.Type(std::string(kToOptions) + "an\x82\x9A\rbob\r");
    ASSERT_FALSE(Said().empty());
    EXPECT_EQ(narrated.said.back(), "\xC3\xA9\xC3\x9C" + kTypedTurn);  // éÜ
    MoveCursor(36, 12);
    WriteText(std::string("\x01\x1B\x7F\x00\x0D", 5));
    Narrator fresh;
    const std::string text = fresh.Look(Video());
    EXPECT_NE(text.find("\xE2\x98\xBA\xE2\x86\x90\xE2\x8C\x82 \xE2\x99\xAA's turn"),
              std::string::npos)
        << text;  // ☺←⌂ then code 0 as a blank and ♪
    for (unsigned char byte : text) EXPECT_GE(byte, 0x20) << text;
}

TEST_F(NarrateTest, AnUnknownScreenIsNotToldAndTheNextKnownOneIsToldWhole) {
    narrated.Type(kToOptions);
    Said();
    Narrator narrator;
    EXPECT_NE(narrator.Look(Video()), "");
    EXPECT_EQ(narrator.Look(Video()), "");  // nothing changed
    VideoMemory blank;
    EXPECT_EQ(narrator.Look(blank), "");
    EXPECT_EQ(narrator.Look(Video()), narrated.said.back());
}

}  // namespace
