// The DOM's key names to PC keys, through the scan codes of pc_keys.h.
#include "web/web_keys.h"

#include <cstring>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace {

struct NamedKey {
    const char* name;
    const char* pcKey;  // a character; empty: the scan code is used
    int scan;
};

// The keys with a name. F5 (reload) and F12 (the developer tools) stay the browser's; F11 is
// the page's full screen.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", "\r", 0},       {"Backspace", "\b", 0},
    {"Escape", "\x1b", 0},    {"Esc", "\x1b", 0},
    {"ArrowUp", "", kUp},     {"ArrowDown", "", kDown},
    {"ArrowLeft", "", kLeft}, {"ArrowRight", "", kRight},
    {"Up", "", kUp},          {"Down", "", kDown},
    {"Left", "", kLeft},      {"Right", "", kRight},
    {"Home", "", kHome},      {"End", "", kEnd},
    {"PageUp", "", kPageUp},  {"PageDown", "", kPageDown},
    {"Insert", "", kInsert},  {"Delete", "", kDelete},
    {"F1", "", kF1},          {"F2", "", kF1 + 1},
    {"F3", "", kF1 + 2},      {"F4", "", kF1 + 3},
    {"F6", "", kF1 + 5},      {"F7", "", kF1 + 6},
    {"F8", "", kF1 + 7},      {"F9", "", kF1 + 8},
    {"F10", "", kF10},
};

// The one code point of UTF-8 text, -1 when it is not exactly one.
long SingleCodePoint(const std::string& text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char lead = at[0];
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || text.size() != length) return -1;
    if (length == 1) return lead;
    long ch = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((at[k] & 0xC0) != 0x80) return -1;
        ch = (ch << 6) | (at[k] & 0x3F);
    }
    return ch;
}

}  // namespace

std::string PcKeyOfDomKey(const DomKey& press) {
    if (press.meta || (press.ctrl && !press.alt)) return "";  // the browser's shortcuts
    if (press.key == "Tab") return press.shift ? ExtendedKey(kBackTab) : "\t";
    for (const NamedKey& named : kNamedKeys) {
        if (press.key != named.name) continue;
        if (press.alt && std::strcmp(named.name, "Enter") == 0) return "";
        return named.scan != 0 ? ExtendedKey(named.scan) : std::string(named.pcKey);
    }
    long ch = SingleCodePoint(press.key);
    if (ch < 0x20 || ch == 0x7F) return "";
    if (press.capsLock && ch >= 'A' && ch <= 'Z') {
        ch += 'a' - 'A';
    } else if (press.capsLock && ch >= 'a' && ch <= 'z') {
        ch -= 'a' - 'A';
    }
    const int code = Cp437FromUnicode(static_cast<char32_t>(ch));
    return code > 0 ? std::string(1, static_cast<char>(code)) : "";
}

bool TogglesFullScreen(const DomKey& press) {
    return press.key == "F11" || (press.key == "Enter" && press.alt);
}
