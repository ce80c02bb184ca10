// The real program in its window on a virtual X server, played as a person plays it: keys
// typed and cells clicked with xdotool, and what the window shows compared, pixel for pixel,
// with the same screen rendered offscreen: every input is also scripted for the game on the
// headless device, which is run from the start to the same point and rendered by the window
// device's renderer.
//
// Coordinates: screen cells (row, column) from 1; window pixels (x, y) from the top left.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "tests/window_e2e/support/x_display.h"
#include "tools/scripted_run.h"
#include "vga/glyph_atlas.h"

class WindowGameTest : public ::testing::Test {
  protected:
    // Skips the test (with the reason) where Xvfb, xdotool or import is missing; starts the
    // X server (screenWidth x screenHeight) and loads the fonts the offscreen rendering uses.
    void SetUp() override;

    // Starts the window manager `program` (with its arguments) on the server and waits for it
    // to take the screen; skips the test where it is not installed.
    void StartWindowManager(const std::vector<std::string>& command);

    // Starts the program with these arguments in `directory` (the test's own when ""), with the
    // extra environment, the desktop's pointer at `pointer` (screen pixels); waits for its
    // window and, when `focus`, gives it the keyboard.
    void Start(const std::vector<std::string>& args, const std::string& directory = "",
               const std::vector<std::string>& environment = {},
               std::pair<int, int> pointer = {0, 0}, bool focus = true);

    // A data file in the program's directory before it starts, and in the offscreen game's.
    void SeedFile(const std::string& name, const std::string& bytes);

    // ---- Input, on the window and in the script of the offscreen game ----
    // A key: its X name for xdotool and its PC form for the script ("space", " ").
    void Key(const std::string& xName, const std::string& pcKey);
    // Text of letters and digits, typed key by key.
    void Type(const std::string& text);
    // A left click on a cell of a screen of `rows` rows.
    void Click(int rows, int row, int column);

    // The window shows what the game on the headless device shows after the same input (in
    // either blink phase, the cursor lit or not), within `seconds`; that screen is kept in
    // `expected`. On failure the pictures are kept and the message names the first cell that
    // differs.
    testing::AssertionResult Shows(const std::string& what, double seconds = 20);

    // ---- Steps of a run ----
    // Title, both stages, and the shareware page by keys: the options menu.
    void ToOptions();
    // A on the options menu clicked, the mouse chosen by a click on YES, the two names typed
    // (ANN and BOB): the first turn.
    void ToFirstTurn();

    // The program has ended with this status within `seconds`.
    testing::AssertionResult EndsWith(int status, double seconds = 10);

    int screenWidth = 1024, screenHeight = 768;
    std::unique_ptr<XServer> server;
    std::unique_ptr<XProgram> windowManager;
    std::unique_ptr<XClient> x;
    std::unique_ptr<XProgram> program;
    std::unique_ptr<ScratchDirectory> scratch;
    std::string directory;
    unsigned long window = 0;
    GlyphAtlas atlas;
    bool mouse = true;          // the offscreen game has a mouse (false with --no-mouse)
    bool squarePixels = false;  // the window shows square pixels (--square-pixels)
    Screenshot expected;        // the screen Shows last compared with
    std::vector<std::function<void(HeadlessDevice&)>> script;
    std::vector<std::pair<std::string, std::string>> files;
};

// Whether a window picture shows a 720 x 400 rendering: at 4:3 (or as square pixels), as large
// as fits, centred between black bars; scaled
// across by a whole number, or with nearest columns (each window column showing the column
// nearest to it or a neighbour); down with nearest rows: every row of the rendering shown, in
// order (some left out when the picture is shown less than 400 high), each window row showing
// the rendering's row nearest to it or a neighbour of that one. "" when it does, else where it
// does not.
std::string ShownAs(const Picture& shot, const std::vector<uint32_t>& rendering, int rows,
                    bool squarePixels = false);
