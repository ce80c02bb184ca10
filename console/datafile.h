// Data files: the record reader and writer behind OpenDataFile, ReadItem, WriteRecord and
// CloseDataFile (console.h), over the safe replacement of a file (replace.h).
#pragma once

// Forgets the open file (a file being written or updated is abandoned: the old one stays as it
// was, an update's lock is let go), the last error, and which directories were cleared of
// leftovers (the next open clears again).
void ResetDataFiles();
