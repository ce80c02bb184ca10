// Data files. Reading: the whole file is read when it is opened, then taken apart item by item.
// Writing: the records are collected in memory and replace the file only when it is closed.
//
// Items: blanks (and line ends) before an item are skipped; a text that begins with a double
// quote runs to the next double quote and the rest up to the next comma or line end is
// skipped; any other text runs to the next comma or line end; a number ends at a comma, a blank
// or a line end. CR LF, LF (or a lone CR) and a comma separate items.
#include "datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "console.h"

namespace {

struct OpenFile {
    enum class State { Closed, Reading, Writing, WriteFailed } state = State::Closed;
    std::string path;
    std::string content;  // the whole file being read, or the records written so far
    size_t pos = 0;
};

OpenFile& File() {
    static OpenFile file;
    return file;
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

bool IsLineEnd(char ch) {
    return ch == '\r' || ch == '\n';
}

// Skips what comes before an item; false when no item is left.
bool SkipToItem(OpenFile& f) {
    if (f.state != OpenFile::State::Reading) return false;
    while (f.pos < f.content.size() && (IsBlank(f.content[f.pos]) || IsLineEnd(f.content[f.pos])))
        ++f.pos;
    return f.pos < f.content.size();
}

// Skips the separator that ends an item: a comma or one line end (CR LF, LF or CR).
void SkipSeparator(OpenFile& f) {
    const std::string& s = f.content;
    if (f.pos >= s.size()) return;
    if (s[f.pos] == ',') {
        ++f.pos;
    } else if (s[f.pos] == '\r') {
        ++f.pos;
        if (f.pos < s.size() && s[f.pos] == '\n') ++f.pos;
    } else if (s[f.pos] == '\n') {
        ++f.pos;
    }
}

// Moves to the next comma or line end.
void SkipToSeparator(OpenFile& f) {
    while (f.pos < f.content.size() && f.content[f.pos] != ',' && !IsLineEnd(f.content[f.pos]))
        ++f.pos;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    content = buffer.str();
    return true;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The mode a newly created file would get, or the old file's mode when there is one.
mode_t ModeFor(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A directory that cannot take a new file, or a target that is not a regular file.
bool CanReplace(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    return access(DirectoryOf(path).c_str(), W_OK | X_OK) == 0;
}

// A text item: a double quote would end it early and a line end would split the record, so
// they become a single quote and a blank.
std::string QuotedText(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"') {
            out += '\'';
        } else if (IsLineEnd(ch)) {
            out += ' ';
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::string& content) {
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void ResetDataFiles() {
    File() = OpenFile{};
}

bool OpenDataFile(const std::string& name, FileMode mode) {
    if (File().state != OpenFile::State::Closed) CloseDataFile();
    OpenFile& f = File();
    f = OpenFile{};
    f.path = name;
    if (mode == FileMode::Read) {
        if (!ReadWholeFile(name, f.content)) return false;
        f.state = OpenFile::State::Reading;
        return true;
    }
    if (!CanReplace(name)) {
        f.state = OpenFile::State::WriteFailed;
        return false;
    }
    f.state = OpenFile::State::Writing;
    return true;
}

bool ReadItem(std::string& item) {
    OpenFile& f = File();
    item.clear();
    if (!SkipToItem(f)) return false;
    const std::string& s = f.content;
    if (s[f.pos] == '"') {
        size_t end = f.pos + 1;
        while (end < s.size() && s[end] != '"' && !IsLineEnd(s[end])) ++end;
        item = s.substr(f.pos + 1, end - f.pos - 1);
        f.pos = end;
        SkipToSeparator(f);
    } else {
        size_t start = f.pos;
        SkipToSeparator(f);
        item = s.substr(start, f.pos - start);
        while (!item.empty() && IsBlank(item.back())) item.pop_back();
    }
    SkipSeparator(f);
    return true;
}

bool ReadItem(int16_t& number) {
    OpenFile& f = File();
    if (!SkipToItem(f)) return false;
    const std::string& s = f.content;
    size_t start = f.pos;
    while (f.pos < s.size() && s[f.pos] != ',' && !IsBlank(s[f.pos]) && !IsLineEnd(s[f.pos]))
        ++f.pos;
    const char* first = s.data() + start;
    const char* last = s.data() + f.pos;
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
    int16_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // Blanks after a number, then its comma or line end, belong to it.
    while (f.pos < s.size() && IsBlank(s[f.pos])) ++f.pos;
    SkipSeparator(f);
    if (error != std::errc{} || end != last || first == last) return false;
    number = value;
    return true;
}

void WriteRecord(const std::vector<DataItem>& items) {
    OpenFile& f = File();
    if (f.state != OpenFile::State::Writing) return;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) f.content += ',';
        f.content += items[i].isText ? QuotedText(items[i].text) : std::to_string(items[i].number);
    }
    f.content += "\r\n";
}

bool CloseDataFile() {
    OpenFile& f = File();
    OpenFile::State state = f.state;
    std::string path = std::move(f.path);
    std::string content = std::move(f.content);
    f = OpenFile{};
    switch (state) {
        case OpenFile::State::Reading:
            return true;
        case OpenFile::State::Writing:
            return ReplaceFile(path, content);
        default:
            return false;
    }
}
