// The safe replacement of a data file, under the record format of datafile.h: a bounded read of
// its first bytes, the one locked temporary file a save writes and renames over it, and the
// leftovers of killed runs. Errors come back as short texts for a message.
#pragma once

#include <cstddef>
#include <string>

// How much of a data file is read: the files are a few dozen bytes, and whatever a file holds
// beyond this is taken as not there.
inline constexpr std::size_t kLongestDataFileRead = 8192;

enum class PrefixRead { Read, Missing, Unreadable };

// Reads the first kLongestDataFileRead bytes of `path` without ever waiting: it must be a
// regular file (a FIFO or a device put in its place is refused). `why` says what made a file
// Unreadable.
PrefixRead ReadPrefix(const std::string& path, std::string& content, std::string& why);

// Why `path` cannot be replaced, or "" when a save may go ahead: it must be missing or a
// regular file that can be read (entries we could not see are never lost), and its directory
// must take a new file.
std::string ReplaceRefusal(const std::string& path);

// Removes what killed runs left beside `path`, once a run for each directory: the game's own
// temporary files that nobody holds. Nothing of any other name is touched.
void ClearLeftovers(const std::string& path);

// Forgets which directories were cleared of leftovers (the next open clears again).
void ForgetClearedDirectories();

// A save under way, holding its lock: the locked temporary file, its name, and the file it
// replaces.
struct HeldSave {
    int fd = -1;
    std::string temp, target;
};

// Opens `path` for updating: takes the lock every save of it takes, then reads its first bytes
// under it (a missing file reads as none). False with `error` set when either cannot be had;
// nothing is held then.
bool OpenUpdate(const std::string& path, HeldSave& save, std::string& content, std::string& error);

// Replaces the held save's file with `content` and lets go of the lock. False with `error` set
// on a failure; the old file is then untouched and no temporary file is left.
bool CommitSave(HeldSave& save, const std::string& content, std::string& error);

// Gives up a held save: its temporary file goes, the lock with it, and the file stays as it
// was. A save that holds nothing is left as it is.
void AbandonSave(HeldSave& save);

// Replaces the file `path` with `content`: its temporary file PATH.morvanta-new is locked,
// written, flushed to disk and renamed over it, then the directory is flushed. A symbolic link
// at `path` is followed (the file it leads to is replaced). False with `error` set on any
// failure; the old file is then untouched and no temporary file is left.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& error);
