// The probe (tests/e2e/probe.cpp) in a tmux pane: its command line and the rows of its picture.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/support/tmux.h"

inline constexpr int kKeyRow = 22, kLeftRow = 23, kRightRow = 24;

inline std::vector<std::string> Probe(std::vector<std::string> args = {}) {
    args.insert(args.begin(), PROBE_BINARY);
    return args;
}

// The probe has drawn its picture and polls for keys.
inline bool ProbeReady(TmuxPane& pane) {
    return pane.WaitForText("KEY 0");
}

// Mouse tracking, alternate screen and cursor as a shell expects them after a program.
inline std::string TerminalFlags(TmuxPane& pane) {
    return pane.Format(
        "alt=#{alternate_on} mouse=#{mouse_any_flag} sgr=#{mouse_sgr_flag} "
        "cursor=#{cursor_flag}");
}
inline constexpr const char* kShellFlags = "alt=0 mouse=0 sgr=0 cursor=1";
