// End-to-end harness: a program run in a tmux pane of its own server, typed at, clicked at and
// read back cell by cell.
//
// Coordinates: pane cells (row, column), both from 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One cell of the pane as capture-pane shows it. Colours: 0-255 palette index, -1 the
// terminal's default, kDirectColour + 0xRRGGBB a 24-bit colour.
inline constexpr int kDirectColour = 1 << 24;
struct PaneCell {
    std::string glyph = " ";  // UTF-8
    int foreground = -1, background = -1;
    bool bold = false, reverse = false, blink = false;
};

using PaneScreen = std::vector<std::vector<PaneCell>>;

// The cells of `capture-pane -p -e -N` output.
PaneScreen ParseCapture(const std::string& text, int columns);

// What a command run in the pane left behind.
struct Outcome {
    int status = -1;  // the shell's $?: 128 + signal when a signal ended it
    std::string sttyBefore, sttyAfter;
};

// The environment every pane command gets (plus TERM and LANG of its own).
inline constexpr const char* kQuietAudio = "SDL_AUDIODRIVER=dummy";

// The shell around the program: a plain script (the program's process group then has no
// job control: the kernel discards a stop, as under `xterm -e`), or one with job control that
// takes the terminal back while the program is stopped and gives it back on Foreground().
enum class Shell { Plain, JobControl };

class TmuxPane {
  public:
    // Runs `argv` in a new pane of `columns` x `rows` with the given TERM and LANG, wrapped in a
    // shell that notes `stty -g` before and after it and its exit status. The program's working
    // directory is `directory` (which the pane leaves in place), or a fresh one of its own.
    TmuxPane(const std::vector<std::string>& argv, int columns = 80, int rows = 25,
             const std::string& term = "xterm-256color", const std::string& lang = "C.UTF-8",
             const std::string& directory = "", Shell shell = Shell::Plain);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Keys by tmux's names ("Up", "F12", "C-c", "a").
    void SendKeys(const std::vector<std::string>& keys);
    // Bytes as they are (raw mouse reports, UTF-8 text).
    void SendText(const std::string& text);
    // Text pasted as a terminal pastes it: all of it written to the program as fast as it reads.
    void Paste(const std::string& text);
    // Mouse reports, one by one with a pause between them, as a real mouse sends them.
    void SendMouse(const std::vector<std::string>& reports);
    void Resize(int columns, int rows);

    std::vector<std::string> Text();
    PaneScreen Cells();
    std::string Format(const std::string& format);  // display-message -p
    // The pid of the program the wrapper shell started (0 when it is not running).
    int ProgramPid();
    // The program's state as /proc shows it ('T' stopped), or 0 when it is not running.
    char ProgramState();
    // With job control: `fg`, typed once the shell has the program stopped.
    void Foreground();
    // With job control: `stty -g` as the shell found it when the program had stopped (empty
    // until it has).
    std::string SttyWhileStopped();
    // The program's working directory.
    const std::string& Directory() const { return workDir_; }

    // Polls until `ready` holds; false after `seconds`.
    bool WaitFor(const std::function<bool()>& ready, double seconds = 10);
    // Row `row` of the text contains `text`.
    bool WaitForRow(int row, const std::string& text, double seconds = 10);
    bool WaitForText(const std::string& text, double seconds = 10);
    // Waits for the program to end; false when it does not within `seconds`.
    bool WaitForEnd(Outcome& outcome, double seconds = 10);

  private:
    std::string Tmux(const std::vector<std::string>& args);

    std::string socket_, dir_, workDir_;
    int columns_;
};

// Runs a program without a terminal: its exit status, standard output and standard error.
struct Finished {
    int status = -1;
    std::string out, err;
};
Finished RunCommand(const std::vector<std::string>& argv);
