// Key presses and typed text to PC keys.
#include "window/window_input.h"

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace {

// The scan code of a navigation key, 0 when it is none. The keypad's keys count only with
// Num Lock off (with it on they type digits, which arrive as text).
int NavigationScan(SDL_Keycode key, bool numLock) {
    switch (key) {
        case SDLK_UP:
            return kUp;
        case SDLK_DOWN:
            return kDown;
        case SDLK_LEFT:
            return kLeft;
        case SDLK_RIGHT:
            return kRight;
        case SDLK_HOME:
            return kHome;
        case SDLK_END:
            return kEnd;
        case SDLK_PAGEUP:
            return kPageUp;
        case SDLK_PAGEDOWN:
            return kPageDown;
        case SDLK_INSERT:
            return kInsert;
        case SDLK_DELETE:
            return kDelete;
        default:
            break;
    }
    if (numLock) return 0;
    switch (key) {
        case SDLK_KP_8:
            return kUp;
        case SDLK_KP_2:
            return kDown;
        case SDLK_KP_4:
            return kLeft;
        case SDLK_KP_6:
            return kRight;
        case SDLK_KP_7:
            return kHome;
        case SDLK_KP_1:
            return kEnd;
        case SDLK_KP_9:
            return kPageUp;
        case SDLK_KP_3:
            return kPageDown;
        case SDLK_KP_0:
            return kInsert;
        case SDLK_KP_PERIOD:
            return kDelete;
        default:
            return 0;
    }
}

// The next code point of UTF-8 text, advancing `at`; -1 for a broken sequence.
long NextCodePoint(const unsigned char*& at) {
    unsigned char lead = *at++;
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (length == 0) return -1;
    if (length == 1) return lead;
    long ch = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((*at & 0xC0) != 0x80) return -1;
        ch = (ch << 6) | (*at++ & 0x3F);
    }
    return ch;
}

}  // namespace

std::string PcKeyOfPress(SDL_Keycode key, uint16_t mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_MODE)) == 0;
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "\r";
        case SDLK_BACKSPACE:
            return "\b";
        case SDLK_TAB:
            return shift ? ExtendedKey(kBackTab) : "\t";
        case SDLK_ESCAPE:
            return "\x1b";
        case SDLK_F12:
            return ExtendedKey(kF12);
        default:
            break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return ExtendedKey(kF1 + (key - SDLK_F1));
    if (int scan = NavigationScan(key, (mod & KMOD_NUM) != 0); scan != 0) return ExtendedKey(scan);
    // Ctrl with a letter types no text: the PC's control character, as a terminal sends it.
    if (ctrl && key >= SDLK_a && key <= SDLK_z)
        return std::string(1, static_cast<char>(key - SDLK_a + 1));
    return "";
}

std::vector<std::string> PcKeysOfText(const char* utf8, bool hostCapsLock) {
    std::vector<std::string> keys;
    const auto* at = reinterpret_cast<const unsigned char*>(utf8);
    while (*at != 0) {
        long ch = NextCodePoint(at);
        if (ch < 0) continue;
        if (hostCapsLock && ch >= 'A' && ch <= 'Z') {
            ch += 'a' - 'A';
        } else if (hostCapsLock && ch >= 'a' && ch <= 'z') {
            ch -= 'a' - 'A';
        }
        if (ch < 0x20 || ch == 0x7F) continue;  // control characters are keys, not text
        int code = Cp437FromUnicode(static_cast<char32_t>(ch));
        if (code >= 0) keys.emplace_back(1, static_cast<char>(code));
    }
    return keys;
}

bool TogglesFullScreen(SDL_Keycode key, uint16_t mod) {
    if (key == SDLK_F11) return true;
    return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

bool Interrupts(SDL_Keycode key, uint16_t mod) {
    return key == SDLK_c && (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_MODE)) == 0;
}
