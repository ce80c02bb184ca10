// The players' pieces told apart by shape: asked for with --shapes, and unasked on a terminal
// without colours, where both would otherwise be the same bold block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/support/game_driver.h"
#include "tests/support/test_names.h"

namespace {

struct ShapesCase {
    const char* name;
    const char* term;
    std::vector<std::string> args;
    bool colours;  // the first player's block is then a cell of its colour
};

class PieceShapes : public testing::TestWithParam<ShapesCase> {};

// One move each (F1, then G1): the first player's piece is the full block, the second
// player's a medium shade, two different glyphs on the screen.
TEST_P(PieceShapes, SecondPlayerHasAGlyphOfItsOwn) {
    const ShapesCase& c = GetParam();
    GameDriver game(c.args, "", Shell::Plain, c.term);
    ASSERT_TRUE(game.TitleToOptions());
    ASSERT_TRUE(game.PlayFromOptions(false));
    ASSERT_TRUE(game.EnterNames("ANN", "BOB", false));
    constexpr int kRowOne = 43, kColumnF = 54, kColumnG = 58;
    game.Keys({"f", "Enter"});
    ASSERT_TRUE(game.WaitFor(kBoardScreen, "the first piece in F1", [&](const GameScreen& s) {
        const PaneCell& cell = s.At(kRowOne, kColumnF);
        return c.colours ? IsFullBlock(cell, kLightGreen) : cell.glyph == "\u2588";
    }));
    ASSERT_TRUE(game.WaitFor(kBoardScreen, "BOB's turn", [](const GameScreen& s) {
        return s.Glyphs(36, 6, 17).find("BOB") != std::string::npos;  // the turn box
    }));
    game.Keys({"g", "Enter"});
    ASSERT_TRUE(game.WaitFor(kBoardScreen, "the second piece in G1", [&](const GameScreen& s) {
        return s.At(kRowOne, kColumnG).glyph == "\u2592";
    }));
    const GameScreen screen = *game.matched;
    EXPECT_NE(screen.At(kRowOne, kColumnF).glyph, screen.At(kRowOne, kColumnG).glyph);
    if (c.colours) {
        EXPECT_EQ(screen.At(kRowOne, kColumnG).foreground, kPalette[kYellow]);
    } else {
        // No colours at all: the shape is all that tells them apart.
        EXPECT_EQ(screen.At(kRowOne, kColumnF).foreground, screen.At(kRowOne, kColumnG).foreground);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, PieceShapes,
    testing::Values(ShapesCase{"vt100_unasked", "vt100", {}, false},
                    ShapesCase{
                        "asked_in_colour", "xterm-256color", {"--shapes", "--no-mouse"}, true}),
    [](const testing::TestParamInfo<ShapesCase>& p) { return std::string(p.param.name); });

}  // namespace
