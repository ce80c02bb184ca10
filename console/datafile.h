// Data files: the record reader and writer behind OpenDataFile, ReadItem, WriteRecord and
// CloseDataFile (console.h), and the safe replace of a file.
#pragma once

#include <string>

// Forgets the open file (a file being written is abandoned; the old one stays as it was).
void ResetDataFiles();

// Replaces the file `path` with `content`: a temporary file in the same directory is written,
// flushed to disk and renamed over it, then the directory is flushed. False on any failure;
// the old file is then untouched and no temporary file is left.
bool ReplaceFile(const std::string& path, const std::string& content);
