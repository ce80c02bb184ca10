// The items a test reads from the open data file: each a text, a number or a failure, so that
// a whole read compares with one list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

// What one read gave: a text, a number, or a failure.
struct Read {
    bool ok;
    std::string text;
    int16_t number;
    bool operator==(const Read&) const = default;
};

inline Read T(const std::string& text) {
    return {true, text, 0};
}
inline Read N(int16_t number) {
    return {true, {}, number};
}
inline const Read kFail{false, {}, 0};

// Reads items of the given kinds ('t' text, 'n' number).
inline std::vector<Read> ReadAs(const std::string& kinds) {
    std::vector<Read> out;
    for (char kind : kinds) {
        if (kind == 't') {
            std::string text;
            bool ok = ReadItem(text);
            out.push_back(ok ? T(text) : kFail);
        } else {
            int16_t number = 0;
            bool ok = ReadItem(number);
            out.push_back(ok ? N(number) : kFail);
        }
    }
    return out;
}
