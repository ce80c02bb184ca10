// The real game on a pseudo-terminal the test holds itself: the test reads the game's output
// when it chooses (into a terminal in memory, libvterm), or stops reading it as a stalled ssh
// session or a frozen terminal emulator would, and writes keys to it.
//
// Coordinates: terminal cells (row, column), both from 1.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <memory>
#include <string>

struct VTerm;
struct VTermScreen;

// Whether the pseudo-terminal is the game's controlling terminal (as under a shell, ssh or a
// terminal emulator), or only its standard input and output (a program started by another
// program on a pseudo-terminal of its own, with no session of its own around it).
enum class PtyKind { Controlling, NotControlling };

// Who runs the game: the test's own user, or (for a test run as root) nobody, who cannot open
// the pseudo-terminal again by its name, as a user logged in under another's terminal.
enum class PtyUser { Same, Nobody };

class PtyGame {
  public:
    // Starts the game in `directory` on a pseudo-terminal of rows x columns.
    PtyGame(const std::string& directory, int rows, int columns,
            PtyKind kind = PtyKind::Controlling, PtyUser user = PtyUser::Same);
    ~PtyGame();
    PtyGame(const PtyGame&) = delete;
    PtyGame& operator=(const PtyGame&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Send(const std::string& bytes) const;

    // Reads what the game has written so far, without waiting, into the screen; the bytes read.
    size_t Drain();
    // Reads on until `ready` holds for the screen; false after `seconds`.
    bool ReadUntil(const std::function<bool()>& ready, double seconds = 10);
    // Reads on until no byte has come for `quiet` seconds (or `seconds` have passed).
    void ReadUntilQuiet(double quiet, double seconds = 10);
    // The bytes the game has written that nobody has read yet.
    int Unread() const;

    // Row `row` of the screen as UTF-8, one character a cell.
    std::string Row(int row) const;
    // Some row shows the text.
    bool Shows(const std::string& text) const;
    // The whole screen, for failure messages.
    std::string Dump() const;

    // The terminal's modes (the game's side of the pseudo-terminal), now and as they were
    // before the game started (read before it was forked: once forked it may change them at
    // any moment).
    termios Modes() const;
    const termios& ModesBefore() const { return modesBefore_; }
    // The file status flags (O_NONBLOCK...) of the open file the game's standard input and
    // output share with whoever started it.
    int SharedFlags() const;
    // Waits for the game to end: its exit status (128 + the signal that killed it), or -1 when
    // it is still running after `seconds`. Polls every half millisecond.
    int WaitForEnd(double seconds);

  private:
    int master_ = -1;
    int slave_ = -1;  // kept open: the description the game's standard input and output share
    pid_t pid_ = -1;
    termios modesBefore_{};
    int rows_, columns_;
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    VTermScreen* screen_ = nullptr;
};

// The text of a screen table stands on some row of the game's screen (the game centres it).
inline std::function<bool()> ShowsText(const PtyGame& game, const std::string& text) {
    return [&game, text] { return game.Shows(text); };
}
