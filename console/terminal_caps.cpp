// Terminfo look-ups, kept in their own file: the terminfo header defines many plain-word
// macros.
#include "terminal_caps.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace {

// A terminfo string without its padding delays ("$<5>"), or "" when the entry has none.
std::string Capability(const char* name) {
    char* value = tigetstr(name);
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
    // neither may reach std::string.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
    std::string s = value;
    // Each pass cuts one delay, so "ab$<5>cd" becomes "abcd"; an unclosed "$<" takes the rest of
    // the string with it.
    for (size_t at; (at = s.find("$<")) != std::string::npos;) {
        size_t end = s.find('>', at);
        s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return s;
}

}  // namespace

bool XtermLikeMouse(std::string_view term) {
    static constexpr std::string_view kPrefixes[] = {
        "xterm", "screen", "tmux", "rxvt", "kitty", "foot", "vte", "gnome", "konsole",
    };
    static constexpr std::string_view kNames[] = {"alacritty", "wezterm"};
    for (std::string_view p : kPrefixes) {
        // substr stops at the end of a shorter name, and "xterm-256color" matches by its first
        // five characters.
        if (term.substr(0, p.size()) == p) return true;
    }
    for (std::string_view n : kNames) {
        if (term == n) return true;
    }
    return false;
}

TerminalCaps ReadTerminalCaps(const char* term) {
    TerminalCaps caps;
    caps.mouse = term != nullptr && XtermLikeMouse(term);
    int error = 0;
    // With an error pointer given, setupterm returns on failure instead of ending the program; the
    // defaults then stand, with the mouse judged by name alone.
    if (term == nullptr || setupterm(term, STDOUT_FILENO, &error) != OK) return caps;
    int colours = tigetnum("colors");
    // Absent colours come back negative and become 0, not the default 8.
    caps.colours = colours > 0 ? colours : 0;
    caps.mouse = caps.mouse || !Capability("kmous").empty() || !Capability("XM").empty();
    caps.enterAlternate = Capability("smcup");
    caps.leaveAlternate = Capability("rmcup");
    if (std::string s = Capability("civis"); !s.empty()) caps.hideCursor = s;
    if (std::string s = Capability("cnorm"); !s.empty()) caps.showCursor = s;
    // Comes after the last look-up, which needs cur_term; the strings in caps are copies.
    del_curterm(cur_term);
    return caps;
}
