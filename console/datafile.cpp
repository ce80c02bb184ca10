// Data files: the console's OpenDataFile, ReadItem, WriteRecord and CloseDataFile over the
// safe replacement of replace.h. Reading: the first bytes of the file are read when it is opened
// (replace.h ReadPrefix), then taken apart item by item. Writing: the records are collected in
// memory and replace the file only when it is closed. Updating: the file is read at the open
// under the lock its saves take, held until the records written have replaced it at the close.
// The device is told before a file is read or updated and after one is replaced
// (Device::SyncDataFile).
//
// Items: blanks (and line ends) before an item are skipped; a text that begins with a double
// quote runs to the next double quote and the rest up to the next comma or line end is
// skipped; any other text runs to the next comma or line end; a number ends at a comma, a blank
// or a line end. CR LF, LF (or a lone CR) and a comma separate items.
#include "console/datafile.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/replace.h"
#include "machine.h"

namespace {

struct OpenFile {
    enum class State { Closed, Reading, Writing, Updating, WriteFailed } state = State::Closed;
    std::string path;
    std::string content;  // the first bytes of the file being read (or updated)
    std::string written;  // the records written
    size_t pos = 0;
    HeldSave update;  // while updating: the save that holds the lock from the open
};

OpenFile& File() {
    static OpenFile file;
    return file;
}

std::string& LastError() {
    static std::string error;
    return error;
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

bool IsLineEnd(char ch) {
    return ch == '\r' || ch == '\n';
}

// Skips what comes before an item; false when no item is left.
bool SkipToItem(OpenFile& f) {
    if (f.state != OpenFile::State::Reading && f.state != OpenFile::State::Updating) return false;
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

void ResetDataFiles() {
    AbandonSave(File().update);
    File() = OpenFile{};
    LastError().clear();
    ForgetClearedDirectories();
}

bool OpenDataFile(const std::string& name, FileMode mode) {
    if (File().state != OpenFile::State::Closed) CloseDataFile();
    OpenFile& f = File();
    f = OpenFile{};
    f.path = name;
    LastError().clear();
    ClearLeftovers(name);
    if (mode == FileMode::Read) {
        if (Pc().device) Pc().device->SyncDataFile(name);
        std::string why;
        if (ReadPrefix(name, f.content, why) != PrefixRead::Read) {
            LastError() = why;
            return false;
        }
        f.state = OpenFile::State::Reading;
        return true;
    }
    std::string refusal = ReplaceRefusal(name);
    if (!refusal.empty()) {
        LastError() = refusal;
        f.state = OpenFile::State::WriteFailed;
        return false;
    }
    // The device's copy of the file brought up to date before the update reads it.
    if (mode == FileMode::Update && Pc().device) Pc().device->SyncDataFile(name);
    if (mode == FileMode::Update && !OpenUpdate(name, f.update, f.content, LastError())) {
        f.state = OpenFile::State::WriteFailed;
        return false;
    }
    f.state = mode == FileMode::Update ? OpenFile::State::Updating : OpenFile::State::Writing;
    return true;
}

std::string DataFileError() {
    return LastError();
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
    if (f.state != OpenFile::State::Writing && f.state != OpenFile::State::Updating) return;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) f.written += ',';
        f.written += items[i].isText ? QuotedText(items[i].text) : std::to_string(items[i].number);
    }
    f.written += "\r\n";
}

bool CloseDataFile() {
    OpenFile& f = File();
    OpenFile closed = std::move(f);
    f = OpenFile{};
    switch (closed.state) {
        case OpenFile::State::Reading:
            return true;
        case OpenFile::State::Writing:
            if (!ReplaceFile(closed.path, closed.written, LastError())) return false;
            if (Pc().device) Pc().device->SyncDataFile(closed.path);
            return true;
        case OpenFile::State::Updating:
            if (!CommitSave(closed.update, closed.written, LastError())) return false;
            if (Pc().device) Pc().device->SyncDataFile(closed.path);
            return true;
        case OpenFile::State::Closed:
            LastError() = "no file is open";
            return false;
        default:
            return false;
    }
}
