// The desktop entry as a desktop reads it: its groups ("Desktop Entry", "Desktop Action NAME")
// and their keys, and the words of an Exec line.
#pragma once

#include <map>
#include <string>
#include <vector>

using DesktopGroups = std::map<std::string, std::map<std::string, std::string>>;

// The groups of an entry's text, by their names without the brackets.
DesktopGroups ReadDesktopEntry(const std::string& text);
// The groups of the entry in the sources (packaging/), which `cmake --install` installs.
DesktopGroups SourceDesktopEntry();
// An Exec value split into words (the entry's own use no quoting).
std::vector<std::string> ExecWords(const std::string& exec);
