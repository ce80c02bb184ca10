// The desktop data directory: where it is, and making it the current directory.
#include "console/data_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/printable.h"

namespace {

// Derives a per-user directory from environment text, then creates and enters it. The form without
// parameters gathers the inputs and leaves the choice to the two-argument one, which reads neither
// environment nor disk; its empty result becomes an error message in EnterDataDirectory.
bool Absolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string DesktopDataDirectory(const std::string& xdgDataHome, const std::string& home) {
    auto under = [](std::string base, const char* rest) {
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        // A base of "/" counts as empty here, so it gives "/morvanta" rather than "//morvanta".
        return (base == "/" ? "" : base) + rest;
    };
    if (Absolute(xdgDataHome)) return under(xdgDataHome, "/morvanta");
    if (Absolute(home)) return under(home, "/.local/share/morvanta");
    return "";
}

std::string DesktopDataDirectory() {
    std::string home = Environment("HOME");
    if (!Absolute(home)) {
        // getpwuid gives null when the user has no entry; home then stays empty.
        const passwd* entry = getpwuid(getuid());
        home = entry && entry->pw_dir ? entry->pw_dir : "";
    }
    return DesktopDataDirectory(Environment("XDG_DATA_HOME"), home);
}

bool EnterDataDirectory(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no data directory: neither XDG_DATA_HOME nor HOME names one";
        return false;
    }
    // Every prefix that ends before a '/', then the whole path.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // "/a/b" yields "/a", then "/a/b", since a parent must exist before its child.
        const std::string part = path.substr(0, end);
        // EEXIST also covers a plain file of that name; the next mkdir or the chdir then fails on
        // it.
        if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0 &&
            errno != EEXIST) {
            error =
                "cannot make the data directory " + Printable(part) + ": " + std::strerror(errno);
            return false;
        }
        if (end == std::string::npos) break;
    }
    if (chdir(path.c_str()) != 0) {
        error = "cannot enter the data directory " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
