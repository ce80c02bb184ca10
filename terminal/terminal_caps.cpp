// Terminfo look-ups, kept in their own file: the terminfo header defines many plain-word
// macros. Also the questions a terminal is asked at start, and what its answers mean.
#include "terminal/terminal_caps.h"

#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kLongestAnswer = 512;  // a DCS longer than this is no answer of ours

// A terminfo string without its padding delays ("$<5>"), or "" when the entry has none.
std::string Capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
    std::string s = value;
    for (size_t at; (at = s.find("$<")) != std::string::npos;) {
        size_t end = s.find('>', at);
        s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return s;
}

std::string Hex(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Hex digits back to text; "" for anything that is not pairs of hex digits.
std::string Unhex(std::string_view hex) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    if (hex.size() % 2 != 0) return "";
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return "";
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// The secondary device attributes' terminal types that come with the 256-colour palette: xterm
// (as whichever VT it is set to be: 24 VT320, 41 VT420 its default, 61 VT510, 64 VT520,
// 65 VT525), mlterm (24), VTE (65), mintty (77) and tmux (84). The plain VT100/VT220 types
// (0, 1) tell nothing: too many terminals give them.
bool Has256ColourPalette(int type) {
    static constexpr int kTypes[] = {24, 41, 61, 64, 65, 77, 84};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

}  // namespace

// Mouse reports are offered only to terminals that send the xterm reports the device decodes:
// those of the xterm family by name, and entries that describe xterm's mouse (the extended
// capability XM, or a mouse key `kmous` that starts an SGR report). A bare `kmous` is not
// enough: the Linux console's entry has one, but it reports no xterm mouse.
bool XtermLikeMouse(std::string_view term) {
    static constexpr std::string_view kPrefixes[] = {
        "xterm", "screen",  "tmux", "rxvt",  "kitty",  "foot",   "vte",
        "gnome", "konsole", "st-",  "putty", "mlterm", "mintty", "contour",
    };
    static constexpr std::string_view kNames[] = {"alacritty", "wezterm", "st"};
    for (std::string_view p : kPrefixes) {
        if (term.substr(0, p.size()) == p) return true;
    }
    for (std::string_view n : kNames) {
        if (term == n) return true;
    }
    return false;
}

TerminalCaps ReadTerminalCaps(const char* term) {
    TerminalCaps caps;
    if (term == nullptr || *term == '\0') {
        caps.cursorAddressing = false;
        return caps;
    }
    caps.mouse = XtermLikeMouse(term);
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) {  // 0: OK
        caps.cursorAddressing = error != 1;             // 1: a hardcopy terminal
        return caps;
    }
    int colours = tigetnum("colors");
    caps.colours = colours > 0 ? colours : 0;
    // RGB may be a flag, a number (bits a colour) or a string (the bits of each).
    if (caps.colours > 0 && (tigetflag("RGB") > 0 || tigetnum("RGB") > 0 ||
                             !Capability("RGB").empty() || tigetflag("Tc") > 0)) {
        caps.colours = kDirectColours;
    }
    caps.cursorAddressing = !Capability("cup").empty();
    caps.mouse =
        caps.mouse || !Capability("XM").empty() || Capability("kmous").rfind("\x1b[<", 0) == 0;
    caps.enterAlternate = Capability("smcup");
    caps.leaveAlternate = Capability("rmcup");
    if (std::string s = Capability("civis"); !s.empty()) caps.hideCursor = s;
    if (std::string s = Capability("cnorm"); !s.empty()) caps.showCursor = s;
    del_curterm(cur_term);
    return caps;
}

bool WorthAskingColours(std::string_view term, int colours) {
    return colours >= 8 && colours < 256 && term.substr(0, 5) != "linux";
}

std::string TerminalQuery::Question() {
    return "\x1bP+q" + Hex("colors") + "\x1b\\" + "\x1b[>c" + "\x1b[c";
}

std::string TerminalQuery::Feed(std::string_view bytes) {
    std::string s = held_ + std::string(bytes), out;
    held_.clear();
    size_t i = 0;
    while (i < s.size()) {
        if (answered_ || s[i] != kEsc) {
            out += s[i++];
            continue;
        }
        std::string_view rest = std::string_view(s).substr(i);
        if (rest.size() < 3) {
            // Too short to tell a key from an answer: wait for more.
            held_ = rest;
            return out;
        }
        if (rest[1] == 'P' && (rest[2] == '0' || rest[2] == '1' || rest[2] == '>')) {
            size_t end = rest.find("\x1b\\");
            if (end == std::string_view::npos && rest.size() <= kLongestAnswer) {
                held_ = rest;
                return out;
            }
            if (end != std::string_view::npos) {
                Answer(rest.substr(2, end - 2));
                i += end + 2;
                continue;
            }
        } else if (rest[1] == '[' && (rest[2] == '?' || rest[2] == '>')) {
            size_t end = 3;
            while (end < rest.size() && rest[end] >= 0x20 && rest[end] <= 0x3F) ++end;
            if (end == rest.size()) {
                held_ = rest;
                return out;
            }
            if (rest[end] == 'c') {
                if (rest[2] == '?') {
                    answered_ = true;
                } else {
                    std::string_view p = rest.substr(3, end - 3);
                    int type = 0;
                    size_t k = 0;
                    for (; k < p.size() && p[k] >= '0' && p[k] <= '9'; ++k) {
                        type = std::min(type * 10 + (p[k] - '0'), 100000);
                    }
                    if (k > 0) type_ = type;
                }
                i += end + 1;
                continue;
            }
        }
        out += s[i++];  // not an answer: a key's sequence, handed on whole
    }
    return out;
}

std::string TerminalQuery::Release() {
    std::string held = std::move(held_);
    held_.clear();
    return held;
}

// One DCS answer, between "ESC P" and its ST: "1+r<name>=<value>" (hex) for a capability the
// terminal knows, "0+r..." for one it does not.
void TerminalQuery::Answer(std::string_view dcs) {
    if (dcs.substr(0, 3) != "1+r") return;
    size_t equals = dcs.find('=');
    if (equals == std::string_view::npos) return;
    if (Unhex(dcs.substr(3, equals - 3)) != "colors") return;
    std::string value = Unhex(dcs.substr(equals + 1));
    int colours = 0;
    if (value.empty() || value.size() > 8) return;
    for (char c : value) {
        if (c < '0' || c > '9') return;
        colours = colours * 10 + (c - '0');
    }
    colours_ = colours;
}

int ChooseColours(int terminfoColours, const char* colorterm, const TerminalQuery* answers) {
    if (terminfoColours < 8) return terminfoColours;
    int colours = terminfoColours;
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        colours = std::max(colours, kDirectColours);
    }
    if (answers != nullptr) {
        // The terminal's own count is the best word; its type only a good guess.
        if (answers->Colours() > 0) {
            colours = std::max(colours, answers->Colours());
        } else if (Has256ColourPalette(answers->TerminalType())) {
            colours = std::max(colours, 256);
        }
    }
    return colours;
}
