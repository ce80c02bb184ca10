// Test names made from descriptions and keys.
#include "tests/support/test_names.h"

#include <cctype>
#include <map>

// Turns free text and key codes into names GoogleTest accepts. A separator is written only before
// the next letter or digit, so none leads or trails: "vertical, top!" gives "vertical_top". Text
// without either gives "_", as a name may not be empty.
std::string TestName(const std::string& description) {
    std::string name;
    bool gap = false;
    for (const char ch : description) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            if (gap && !name.empty()) name += '_';
            name += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "_" : name;
}

std::string KeyTestName(const std::string& key) {
    static const std::map<std::string, std::string> kCharacters = {
        {" ", "Space"}, {"\r", "Enter"}, {"\x1b", "Esc"}, {"\b", "Backspace"}, {"\t", "Tab"},
    };
    static const std::map<char, std::string> kScanCodes = {
        {'H', "Up"}, {'P', "Down"}, {'K', "Left"}, {'M', "Right"}, {';', "F1"}, {'<', "F2"},
    };
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return key;
    if (const auto named = kCharacters.find(key); named != kCharacters.end()) return named->second;
    // Two-byte keys begin with a zero byte; the second byte picks the name.
    if (key.size() == 2 && key[0] == '\0') {
        if (const auto named = kScanCodes.find(key[1]); named != kScanCodes.end()) {
            return named->second;
        }
    }
    std::string name = "Key";
    // Bytes in decimal keep unnamed keys distinct: a zero byte and 'G' give "Key_0_71".
    for (const char ch : key) name += "_" + std::to_string(static_cast<unsigned char>(ch));
    return name;
}
