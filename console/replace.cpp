// The safe replacement of a data file: its first bytes read without waiting, and a save that
// never leaves an empty or partial file and never loses one it could not read.
//
// Reading: the file is opened without blocking and must turn out to be a regular file (a FIFO
// or a device put in its place is refused); at most its first kLongestDataFileRead bytes are
// read. A file that exists but cannot be read is never replaced, so that entries we could not
// see are not lost.
//
// The replace goes through one temporary file per data file, NAME.morvanta-new beside the
// target, held under an exclusive lock while it is written and renamed, so that two runs saving
// the same file take turns. When something that is not the game's own stands at that name (a
// directory, a link, a FIFO, another user's or a read-only file) it is left exactly as it is
// and the save goes through a fresh name of its own, NAME.morvanta-new.XXXXXX, made with
// O_EXCL (each such save writes a file no other run opens; the rename still replaces the
// target whole). A copy left by a killed run, at either name, is removed by the first open in
// that directory of a later run, but only when it is the game's own regular file; nothing of
// any other name beside the files is ever touched.
//
// A file opened for updating is read under that same lock, taken at the open and held until
// the records written have replaced it: a save of another run waits, so that it never comes
// between the read and the write. A run waits two seconds at most for the lock; a run that
// holds it longer (stopped, or stuck on a dead disk) is not raced: the save is given up, the
// file is left as that run will leave it, and the game goes on. (Saves through fresh names,
// past something in the way, hold no lock another run takes: those runs do not take turns.)
#include "console/replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include "console/printable.h"

namespace {

const std::string kTempSuffix = ".morvanta-new";
// How long a save waits for another run's save of the same file, which holds the lock for a
// few milliseconds (the whole of a read, a write and a flush to disk when it updates); a run
// of eight saving at once takes a small part of it.
constexpr long kLockWaitMilliseconds = 2000;
constexpr long kLockPauseMilliseconds = 5;

// Directories whose leftovers this run has already cleared.
std::set<std::string>& Cleared() {
    static std::set<std::string> cleared;
    return cleared;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The mode of the file replaced, or for a new file the mode the umask gives, but always
// readable and writable by its owner.
mode_t ModeFor(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return st.st_mode & 0777;
    mode_t mask = umask(0);
    umask(mask);
    return (0666 & ~mask) | 0600;
}

// The file a save replaces: a symbolic link is followed, so that the link stays. Empty (and
// `why` set) when it leads nowhere.
std::string TargetOf(const std::string& path, std::string& why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) {
        why = "it is a link to a file that cannot be reached (" + ErrorText(errno) + ")";
        return "";
    }
    std::string target = resolved;
    free(resolved);
    return target;
}

// The same file as the descriptor still stands at `path` (no one renamed or removed it).
bool StillAt(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A file at a temporary name that the game may write, rename or remove: a regular file of
// this user, readable and writable by them, with no other name. The game's temporary files
// are always such files.
bool GamesOwn(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0600) == 0600 &&
           st.st_nlink == 1;
}

// What stands at a temporary name that is not the game's own, for a message.
std::string Thing(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (!S_ISREG(st.st_mode)) return "a special file";
    if (st.st_uid != geteuid()) return "another user's file";
    if ((st.st_mode & 0600) != 0600) return "a read-only file";
    return "a file with more than one name";
}

// Removes a temporary file nobody holds; one being written by another run is locked. Only the
// game's own files are opened at all.
void RemoveIfStale(const std::string& path) {
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || !GamesOwn(named)) return;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && GamesOwn(st) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillAt(fd, path)) {
        unlink(path.c_str());
    }
    close(fd);
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsLetterOrDigit(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// `entry` is `base`, a dot and six letters or digits.
bool HasSixCharacterEnd(const std::string& entry, const std::string& base) {
    if (entry.size() != base.size() + 7 || entry.compare(0, base.size(), base) != 0 ||
        entry[base.size()] != '.') {
        return false;
    }
    for (size_t k = base.size() + 1; k < entry.size(); ++k) {
        if (!IsLetterOrDigit(entry[k])) return false;
    }
    return true;
}

// One of this writer's temporary names: NAME.morvanta-new, or NAME.morvanta-new.XXXXXX.
bool IsTempName(const std::string& entry) {
    if (EndsWith(entry, kTempSuffix)) return entry.size() > kTempSuffix.size();
    return entry.size() > kTempSuffix.size() + 7 &&
           HasSixCharacterEnd(entry, entry.substr(0, entry.size() - 7)) &&
           EndsWith(entry.substr(0, entry.size() - 7), kTempSuffix);
}

// Milliseconds on a clock that only goes forward.
long long MonotonicMilliseconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Opens the usual temporary file `temp` and takes its lock; -1 (errno set) when it cannot be
// had. Another run saving the same file holds it for a few milliseconds; one that holds it for
// longer than kLockWaitMilliseconds is given up on (EBUSY). When what stands at the name is
// not the game's own, -1 with `inWay` saying what it is: it is then left as it is, never
// opened for writing.
int OpenLockedTemp(const std::string& temp, std::string& inWay) {
    const long long deadline = MonotonicMilliseconds() + kLockWaitMilliseconds;
    while (MonotonicMilliseconds() < deadline) {
        struct stat st {};
        if (lstat(temp.c_str(), &st) == 0 && !GamesOwn(st)) {
            inWay = Thing(st);
            return -1;
        }
        constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = open(temp.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
        // Made here: owner-writable whatever the umask, as every temporary file of the game.
        if (fd >= 0) fchmod(fd, 0600);
        if (fd < 0 && errno == EEXIST) fd = open(temp.c_str(), kFlags);
        if (fd < 0) {
            // Something put there or taken away since the look: it is looked at again.
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENOENT) continue;
            return -1;
        }
        if (fstat(fd, &st) != 0 || !GamesOwn(st)) {
            close(fd);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillAt(fd, temp)) return fd;
            // Had only once its holder renamed it into place: the name is free now.
            close(fd);
            continue;
        }
        if (errno != EWOULDBLOCK) {
            int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        close(fd);
        struct timespec pause {
            0, kLockPauseMilliseconds * 1'000'000
        };
        nanosleep(&pause, nullptr);
    }
    errno = EBUSY;
    return -1;
}

// Six letters or digits, chosen at random.
std::string RandomEnd() {
    static const char kCharacters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (getentropy(bytes, sizeof bytes) != 0) {
        const unsigned long mix = static_cast<unsigned long>(time(nullptr)) ^
                                  (static_cast<unsigned long>(getpid()) << 16) ^
                                  reinterpret_cast<unsigned long>(&bytes);
        for (size_t k = 0; k < sizeof bytes; ++k)
            bytes[k] ^= static_cast<unsigned char>(mix >> (k * 8));
    }
    std::string end;
    for (unsigned char b : bytes) end += kCharacters[b % (sizeof kCharacters - 1)];
    return end;
}

// A new temporary file of its own beside `temp`, TEMP.XXXXXX, locked; -1 (errno set) when
// none can be made.
int OpenFreshTemp(const std::string& temp, std::string& fresh) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fresh = temp + "." + RandomEnd();
        int fd = open(fresh.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        fchmod(fd, 0600);
        // Another run clearing leftovers may have taken it before the lock: a new name then.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillAt(fd, fresh)) return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The locked temporary file a save of `target` writes, and its name; -1 with `error` set when
// there is none.
int OpenSaveTemp(const std::string& target, std::string& temp, std::string& error) {
    temp = target + kTempSuffix;
    std::string inWay;
    int fd = OpenLockedTemp(temp, inWay);
    if (fd >= 0) return fd;
    if (inWay.empty()) {
        error = errno == EBUSY ? "another run is still saving it" : ErrorText(errno);
        return -1;
    }
    const std::string usual = temp;
    fd = OpenFreshTemp(usual, temp);
    if (fd < 0) {
        error = Printable(usual) + " is in the way (" + inWay +
                ", not the game's), and no other temporary file can be made (" + ErrorText(errno) +
                ")";
    }
    return fd;
}

// Starts a save of `path`: the file a link leads to (its directory cleared of leftovers too),
// its temporary file locked. False with `error` set when it cannot be had.
bool OpenSave(const std::string& path, HeldSave& save, std::string& error) {
    std::string why;
    save.target = TargetOf(path, why);
    if (save.target.empty()) {
        error = why;
        return false;
    }
    if (save.target != path) ClearLeftovers(save.target);  // the directory a link leads to
    save.fd = OpenSaveTemp(save.target, save.temp, error);
    return save.fd >= 0;
}

}  // namespace

PrefixRead ReadPrefix(const std::string& path, std::string& content, std::string& why) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return PrefixRead::Missing;
        why = ErrorText(errno);
        return PrefixRead::Unreadable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        close(fd);
        return PrefixRead::Unreadable;
    }
    content.assign(kLongestDataFileRead, '\0');
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = read(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = ErrorText(errno);
            close(fd);
            content.clear();
            return PrefixRead::Unreadable;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    content.resize(done);
    return PrefixRead::Read;
}

std::string ReplaceRefusal(const std::string& path) {
    std::string content, why;
    if (ReadPrefix(path, content, why) == PrefixRead::Unreadable) {
        return "it exists but cannot be read (" + why + ")";
    }
    std::string target = TargetOf(path, why);
    if (target.empty()) return why;
    if (access(DirectoryOf(target).c_str(), W_OK | X_OK) != 0) {
        return "its directory does not take a new file (" + ErrorText(errno) + ")";
    }
    return "";
}

void ClearLeftovers(const std::string& path) {
    const std::string directory = DirectoryOf(path);
    if (!Cleared().insert(directory).second) return;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    const std::string prefix = directory == "." ? "" : directory + "/";
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (IsTempName(name)) RemoveIfStale(prefix + name);
    }
    closedir(dir);
}

void ForgetClearedDirectories() {
    Cleared().clear();
}

bool OpenUpdate(const std::string& path, HeldSave& save, std::string& content, std::string& error) {
    if (!OpenSave(path, save, error)) return false;
    std::string why;
    if (ReadPrefix(save.target, content, why) == PrefixRead::Unreadable) {
        error = "it exists but cannot be read (" + why + ")";
        AbandonSave(save);
        return false;
    }
    return true;
}

// Writes into the locked temporary file, flushes it and renames it over the target, still
// under the lock (a run waiting for it then finds the name free), then lets go of the lock.
bool CommitSave(HeldSave& save, const std::string& content, std::string& error) {
    const int fd = save.fd;
    save.fd = -1;
    bool ok = ftruncate(fd, 0) == 0 && fchmod(fd, ModeFor(save.target)) == 0 &&
              WriteAll(fd, content) && fsync(fd) == 0;
    ok = ok && rename(save.temp.c_str(), save.target.c_str()) == 0;
    if (!ok) {
        error = ErrorText(errno);
        unlink(save.temp.c_str());
    }
    close(fd);
    if (!ok) return false;
    int dir = open(DirectoryOf(save.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void AbandonSave(HeldSave& save) {
    if (save.fd < 0) return;
    unlink(save.temp.c_str());
    close(save.fd);
    save.fd = -1;
}

bool ReplaceFile(const std::string& path, const std::string& content, std::string& error) {
    HeldSave save;
    return OpenSave(path, save, error) && CommitSave(save, content, error);
}
