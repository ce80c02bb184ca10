// Where the data files (SOUND.DAT, TOPSCORE.DAT) live. Started from a terminal the game keeps
// them in the current directory; started from the desktop entry (the --desktop option) in the
// user's data directory ($XDG_DATA_HOME/morvanta, else ~/.local/share/morvanta), which is made
// when it is missing and becomes the current directory, so the data file code itself always
// opens its files by their bare names.
#pragma once

#include <string>

// The desktop data directory: $XDG_DATA_HOME/morvanta when that is an absolute path, else
// HOME/.local/share/morvanta (a relative or empty XDG_DATA_HOME is ignored, as the base
// directory rules ask). `home` is the home directory, "" when none is known; the result is ""
// when neither gives an absolute path.
std::string DesktopDataDirectory(const std::string& xdgDataHome, const std::string& home);

// The same from this process's environment (HOME, else the password database).
std::string DesktopDataDirectory();

// Makes `path` and any missing parents (mode 0700, as for a user's data) and makes it the
// current directory. On failure `error` says which directory and why, and the current
// directory is unchanged.
bool EnterDataDirectory(const std::string& path, std::string& error);
