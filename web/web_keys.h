// Browser key presses as the PC keys the other devices also deliver: one CP437 character, or
// "\0" + scan code for the keys without a character. The page hands over the DOM's `key` value
// (a character, or a name such as "ArrowUp") with its modifier state.
#pragma once

#include <string>

struct DomKey {
    std::string key;  // KeyboardEvent.key, UTF-8
    bool shift = false, ctrl = false, alt = false, meta = false;
    bool capsLock = false;  // the host's Caps Lock (the emulated PC keeps its own)
};

// The PC key of a press, "" when it means nothing to the PC (a modifier alone, a dead key, a
// character outside CP437, a browser's own combination with Ctrl or Meta).
std::string PcKeyOfDomKey(const DomKey& press);

// The press goes to the page rather than to the PC: F11 and Alt+Enter (full screen).
bool TogglesFullScreen(const DomKey& press);
