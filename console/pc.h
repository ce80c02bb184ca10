// The emulated PC behind console.h: the one place that owns video memory, the keyboard queue,
// the speaker's tone queue, the mouse driver and the open data file, and the attached device.
// main and the tests use this header; the game uses console.h only.
#pragma once

#include <string>
#include <vector>

#include "console/device.h"
#include "console/screen.h"

// Thrown by EndProgram (and when the device asks to stop); caught by main, or by a test.
struct ProgramEnd {
    int status;
};

// Attaches the device the PC runs on and resets the PC to its power-on state (25 rows, blank
// screen, empty key queue, no tone, mouse driver reset, Caps Lock off). nullptr detaches.
void AttachDevice(Device* device);

// Forces "no mouse driver installed" (the --no-mouse option), whatever the device can do.
void SetMouseDisabled(bool disabled);

// Read access for devices and tests.
const VideoMemory& Video();
Frame CurrentFrame();

// Presents the screen now if anything changed since the last present.
void PresentNow();

// Lines noted with NoteForExit, in order.
const std::vector<std::string>& ExitNotes();
