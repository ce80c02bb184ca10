// Data files: the record reader and writer behind OpenDataFile, ReadItem, WriteRecord and
// CloseDataFile (console.h), and the safe replace of a file.
#pragma once

#include <cstddef>
#include <string>

// How much of a data file is read: the files are a few dozen bytes, and whatever a file holds
// beyond this is taken as not there.
inline constexpr std::size_t kLongestDataFileRead = 8192;

// Forgets the open file (a file being written or updated is abandoned: the old one stays as it
// was, an update's lock is let go), the last error, and which directories were cleared of
// leftovers (the next open clears again).
void ResetDataFiles();

// Replaces the file `path` with `content`: its temporary file PATH.morvanta-new is locked,
// written, flushed to disk and renamed over it, then the directory is flushed. A symbolic link
// at `path` is followed (the file it leads to is replaced). False on any failure
// (DataFileError says why); the old file is then untouched and no temporary file is left.
bool ReplaceFile(const std::string& path, const std::string& content);
