// The screen the benchmarks measure: the game's own board screen with its side panel, drawn on
// the headless device.
#pragma once

#include "console/pc.h"
#include "headless/headless.h"
#include "src/draw.h"

inline VideoMemory BoardScreen() {
    HeadlessDevice device;
    AttachDevice(&device);
    DrawBoard();
    DrawSidePanel();
    VideoMemory video = Video();
    AttachDevice(nullptr);
    return video;
}
