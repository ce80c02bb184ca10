// The command line of the project's own small programs (benchmarks, tools, test helpers), read
// as the game reads its own: -h or --help shows the usage on standard output and ends with
// status 0; an unknown option, a missing or bad value, or the wrong number of operands is
// refused with a line naming it and the usage on standard error, status 2; "--" ends the
// options.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/printable.h"

struct ProgramOption {
    const char* name;  // "--seconds"
    bool hasValue;     // takes the next argument as its value
    // Takes the value ("" for a flag); false when the value is refused.
    std::function<bool(const std::string&)> take;
};

// A whole decimal number in [low, high].
inline bool ParseNumber(const std::string& text, double low, double high, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(value >= low && value <= high)) return false;
    out = value;
    return true;
}
inline bool ParseNumber(const std::string& text, int low, int high, int& out) {
    double value = 0;
    if (!ParseNumber(text, low, high, value) || value != static_cast<int>(value)) return false;
    out = static_cast<int>(value);
    return true;
}

// Reads argv into the options and `operands` (between `least` and `most` of them); -1 to go on,
// else the status to exit with. `usage` is the whole help, its first line the synopsis.
inline int ReadProgramOptions(int argc, char** argv, const std::string& usage,
                              const std::vector<ProgramOption>& options,
                              std::vector<std::string>& operands, size_t least = 0,
                              size_t most = 0) {
    const std::string program = argc > 0 ? argv[0] : "program";
    const std::string name = program.substr(program.find_last_of('/') + 1);
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n%s", name.c_str(), why.c_str(), usage.c_str());
        return 2;
    };
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::fputs(usage.c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        const ProgramOption* found = nullptr;
        for (const ProgramOption& option : options) {
            if (arg == option.name) found = &option;
        }
        if (found == nullptr) return refuse("unknown option '" + Printable(arg) + "'");
        std::string value;
        if (found->hasValue) {
            if (i + 1 >= argc) return refuse(Printable(arg) + " needs a value");
            value = argv[++i];
        }
        if (!found->take(value)) return refuse("bad value '" + Printable(value) + "' for " + arg);
    }
    if (operands.size() < least || operands.size() > most) {
        return refuse(operands.size() < least ? "too few arguments" : "too many arguments");
    }
    return -1;
}
