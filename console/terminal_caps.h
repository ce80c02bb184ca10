// What the terminal can do, as its terminfo entry (and its name) tells.
#pragma once

#include <string>
#include <string_view>

struct TerminalCaps {
    int colours = 8;  // 0 when it shows none
    bool mouse = false;
    std::string enterAlternate, leaveAlternate;  // the alternate screen; "" when it has none
    std::string hideCursor = "\x1b[?25l", showCursor = "\x1b[?25h";
};

// The capabilities of the terminal `term` (the value of TERM; unknown terminals get plain
// defaults).
TerminalCaps ReadTerminalCaps(const char* term);

// Whether a terminal of this name reports the mouse the way xterm does.
bool XtermLikeMouse(std::string_view term);
