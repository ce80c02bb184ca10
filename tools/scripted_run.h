// The game run from its start on the headless device with scripted input, to a screen a person
// would see: for the README pictures, the icon, and the window tests, which compare what the
// real window shows with the same screen rendered offscreen.
//
// Coordinates: screen cells (row, column) from 1; pixels (x, y) from the top left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/device.h"
#include "console/screen.h"
#include "headless/headless.h"
#include "vga/glyph_atlas.h"

// One screen of the game: its video memory and what the frame adds (blink, cursor, pointer).
struct Screenshot {
    VideoMemory video;
    Frame frame;      // frame.video is not used: Render reads `video`
    int status = -1;  // the exit status when the script ended the program, else -1

    // The VGA picture (720 x 400) in the given blink and cursor phases.
    std::vector<uint32_t> Render(const GlyphAtlas& atlas, bool blinkOn, bool cursorOn) const;
};

// Data files to start from: name and bytes.
using DataFiles = std::vector<std::pair<std::string, std::string>>;

// Runs the game from program start in a fresh directory of its own holding `files`, with a
// mouse or without, feeding the script's input, until the game waits for the player with
// nothing left in the script or ends; the screen at that moment.
Screenshot RunToScreen(const std::function<void(HeadlessDevice&)>& script, bool mouse,
                       const DataFiles& files = {});
