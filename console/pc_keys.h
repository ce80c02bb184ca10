// The PC's keys that have no character: their scan codes, and the form in which a device hands
// them to the PC ("\0" followed by the scan code), as the BIOS reports them.
#pragma once

#include <string>

enum PcScan : int {
    kBackTab = 15,  // Shift+Tab
    kF1 = 59,       // F1..F10 are 59..68
    kF10 = 68,
    kHome = 71,
    kUp = 72,
    kPageUp = 73,
    kLeft = 75,
    kRight = 77,
    kEnd = 79,
    kDown = 80,
    kPageDown = 81,
    kInsert = 82,
    kDelete = 83,
    kF11 = 133,
    kF12 = 134,
};

// A key without a character in PC form.
inline std::string ExtendedKey(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}
