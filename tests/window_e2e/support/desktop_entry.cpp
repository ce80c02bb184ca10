// The desktop entry read into its groups.
#include "tests/window_e2e/support/desktop_entry.h"

#include <fstream>
#include <sstream>

// Turns desktop entry text into a map of groups, line by line, for an installed entry or the one
// in the sources alike. Keys before the first group header and comment lines are dropped.
DesktopGroups ReadDesktopEntry(const std::string& text) {
    DesktopGroups groups;
    std::istringstream in(text);
    std::string group;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            // Makes the group exist even if no key follows.
            groups[group];
        } else if (!group.empty() && line.find('=') != std::string::npos && line[0] != '#') {
            // Splits at the first equals sign, so "--computer=first" survives in a value.
            groups[group][line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return groups;
}

DesktopGroups SourceDesktopEntry() {
    std::ifstream in(MORVANTA_SOURCE_DIR "/packaging/" MORVANTA_APP_ID ".desktop");
    std::ostringstream text;
    text << in.rdbuf();
    return ReadDesktopEntry(text.str());
}

std::vector<std::string> ExecWords(const std::string& exec) {
    std::istringstream in(exec);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}
