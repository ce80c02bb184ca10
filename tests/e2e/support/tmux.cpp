// The tmux harness: one private server per pane, a wrapper shell that records the terminal's
// modes and the exit status, and a reader of capture-pane's coloured output.
#include "tests/e2e/support/tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Records the modes before and after the program and its status, then keeps the pane open so
// the screen it left can still be read.
constexpr const char* kWrapper =
    "d=$(dirname \"$0\")\n"
    "stty -g > \"$d/stty.before\"\n"
    "ulimit -c 0\n"
    // Ctrl-C, Ctrl-\ and Ctrl-Z reach the whole foreground group, this shell too: it must
    // outlive them (a trap, unlike an ignored signal, is not handed on to the program).
    "trap : INT QUIT TSTP\n"
    "\"$@\"\n"
    "s=$?\n"
    "stty -g > \"$d/stty.after\"\n"
    "echo $s > \"$d/status.part\" && mv \"$d/status.part\" \"$d/status\"\n"
    "exec sleep 3600\n";

// The same with job control: the program runs in a process group of its own, the shell takes
// the terminal back when it stops, notes `stty -g` then, and types `fg` when told to.
constexpr const char* kJobControlWrapper =
    "d=$(dirname \"$0\")\n"
    "stty -g > \"$d/stty.before\"\n"
    "ulimit -c 0\n"
    "trap : INT QUIT TSTP\n"
    "set -m\n"
    "\"$@\"\n"
    "s=$?\n"
    "while [ \"$s\" = 148 ]; do\n"  // 128 + SIGTSTP: stopped
    "  stty -g > \"$d/stty.stopped\"\n"
    "  while [ ! -e \"$d/fg\" ]; do sleep 0.02; done\n"
    "  rm -f \"$d/fg\" \"$d/stty.stopped\"\n"
    "  fg > /dev/null\n"
    "  s=$?\n"
    "done\n"
    "stty -g > \"$d/stty.after\"\n"
    "echo $s > \"$d/status.part\" && mv \"$d/status.part\" \"$d/status\"\n"
    "exec sleep 3600\n";

// Without the status line the pane has all the rows asked for, and remain-on-exit keeps its last
// screen readable after its command ends.
constexpr const char* kConfig =
    "set -g status off\n"
    "set -g remain-on-exit on\n";

// Single quotes keep the shell from expanding anything. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that is missing or cannot be read gives an empty string. SttyWhileStopped() and the /proc
// readers count on that instead of checking first.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// SGR parameters applied to a cell's attributes.
void ApplySgr(const std::string& params, PaneCell& pen) {
    std::vector<int> p;
    std::stringstream in(params);
    std::string field;
    while (std::getline(in, field, ';')) p.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
    // "ESC[m" has no parameters and means a reset, the same as "ESC[0m". An empty field counts as
    // 0 too, so ";1" resets and then sets bold.
    if (p.empty()) p.push_back(0);
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            pen = PaneCell{};
        } else if (v == 1) {
            pen.bold = true;
        } else if (v == 22) {
            pen.bold = false;
        } else if (v == 5) {
            pen.blink = true;
        } else if (v == 25) {
            pen.blink = false;
        } else if (v == 7) {
            pen.reverse = true;
        } else if (v == 27) {
            pen.reverse = false;
        } else if (v >= 30 && v <= 37) {
            pen.foreground = v - 30;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight plain ones in the palette: 94 gives 94 - 90 + 8
            // = 12.
            pen.foreground = v - 90 + 8;
        } else if (v == 39) {
            pen.foreground = -1;
        } else if (v >= 40 && v <= 47) {
            pen.background = v - 40;
        } else if (v >= 100 && v <= 107) {
            pen.background = v - 100 + 8;
        } else if (v == 49) {
            pen.background = -1;
        } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? pen.foreground : pen.background) = p[i + 2];
            // Steps over the parameters just used. For 38;5;208 the foreground becomes 208;
            // without the skip, the 5 would next be read as blink.
            i += 2;
        } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            (v == 38 ? pen.foreground : pen.background) =
                kDirectColour + (p[i + 2] << 16) + (p[i + 3] << 8) + p[i + 4];
            // 38;2;255;128;0 gives kDirectColour + 0xFF8000. The offset keeps 24-bit colours clear
            // of the palette's 0-255, and the skip keeps the components from being read as
            // attributes.
            i += 4;
        }
    }
}

}  // namespace

// Walks each line byte by byte: an escape sequence changes the pen or is dropped, and any other
// character becomes one cell in the current pen. Rows shorter than `columns` are padded; longer
// ones are not cut.
PaneScreen ParseCapture(const std::string& text, int columns) {
    PaneScreen screen;
    PaneCell pen;  // capture-pane carries the colours on from one line to the next
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<PaneCell> row;
        for (size_t i = 0; i < line.size();) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
                // A control sequence runs up to its first byte from '@' to '~'; the parameters
                // before it are digits and semicolons.
                size_t end = line.find_first_of(
                    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
                // A sequence with no final byte on this line ends the row's text; padding fills
                // the rest.
                if (end == std::string::npos) break;
                // Only 'm' sets colours and attributes. Other sequences are skipped without making
                // a cell.
                if (line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), pen);
                i = end + 1;
                continue;
            }
            // The lead byte tells the length of the character: 0xE2 lies below 0xF0, so three
            // bytes are taken as one glyph.
            size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            PaneCell cell = pen;
            cell.glyph = line.substr(i, length);
            row.push_back(cell);
            i += length;
        }
        // Trailing blanks may be left out: they are blanks in the pen of the line's end.
        PaneCell blank = pen;
        blank.glyph = " ";
        while (static_cast<int>(row.size()) < columns) row.push_back(blank);
        screen.push_back(std::move(row));
    }
    return screen;
}

// Runs argv with both outputs captured through pipes and returns once the program has ended. If
// the pipes cannot be made, the result keeps its status of -1.
Finished RunCommand(const std::vector<std::string>& argv) {
    int out[2], err[2];
    Finished result;
    if (pipe(out) != 0 || pipe(err) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // With /dev/null as input the command cannot take or wait for what is typed at the test's
        // own terminal.
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(out[0]);
        close(err[0]);
        std::vector<char*> args;
        // execvp wants char* but does not write through it, and the strings in argv outlive the
        // call.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent's copies of the write ends must go, or the reads below would never see the end of
    // the output.
    close(out[1]);
    close(err[1]);
    // Read until the program has ended and its pipes are drained; a daemon it left behind
    // (the tmux server) may keep them open for ever.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int status = 0;
    bool ended = false;
    for (;;) {
        // While the program runs, the 20 ms limit brings the loop round to waitpid. After its end
        // the limit is 0: what is already in the pipes is read, and the first poll that finds
        // nothing stops the loop.
        int ready = poll(fds, 2, ended ? 0 : 20);
        if (ready <= 0 && ended) break;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[k].fd);
                // poll ignores negative descriptors, so a finished pipe drops out while the other
                // is still read.
                fds[k].fd = -1;
            } else {
                (k == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
        // A program may close both outputs before it ends. No output is left to watch then, so a
        // blocking wait is enough.
        if (fds[0].fd < 0 && fds[1].fd < 0 && !ended) {
            waitpid(pid, &status, 0);
            ended = true;
            break;
        }
        // Does not leave the loop yet: bytes written just before the end may still be in the
        // pipes, and the next rounds fetch them.
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    }
    // Still open here when a daemon the program started holds the other ends.
    for (int fd : {fds[0].fd, fds[1].fd}) {
        if (fd >= 0) close(fd);
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Writes the configuration and the wrapper script into dir_, then starts a detached session whose
// command runs the wrapper with argv as its arguments. The files must be there before the first
// tmux call, which starts the server.
TmuxPane::TmuxPane(const std::vector<std::string>& argv, int columns, int rows,
                   const std::string& term, const std::string& lang, const std::string& directory,
                   Shell shell)
    : columns_(columns) {
    // The pid tells test processes running side by side apart, the counter the panes within one
    // process, so no two live panes share a server.
    static std::atomic<int> counter{0};
    char dir[] = "/tmp/morvanta-e2e-XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "/tmp";
    // Only the program's working directory changes with `directory`; the harness keeps its own
    // files in dir_ either way.
    workDir_ = directory.empty() ? dir_ : directory;
    socket_ = "morvanta-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::ofstream(dir_ + "/tmux.conf") << kConfig;
    std::ofstream(dir_ + "/run.sh") << (shell == Shell::JobControl ? kJobControlWrapper : kWrapper);
    // exec, here and inside env, makes the wrapper shell take over the pane's first process.
    // ProgramPid() depends on it: #{pane_pid} must be the parent of the program.
    std::string command = "cd " + Quote(workDir_) +
                          " && exec env -u TMUX -u COLORTERM TERM=" + Quote(term) +
                          " LANG=" + Quote(lang) + " LC_ALL=" + Quote(lang) + " " + kQuietAudio +
                          " sh " + Quote(dir_ + "/run.sh");
    for (const std::string& a : argv) command += " " + Quote(a);
    // A detached session has no client to take its size from, so the size is given outright.
    Tmux({"new-session", "-d", "-s", "main", "-x", std::to_string(columns), "-y",
          std::to_string(rows), command});
}

// The server is ended before its files are removed. The error_code form of remove_all reports
// failure without throwing, as a destructor must not throw.
TmuxPane::~TmuxPane() {
    Tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// Each call is a new tmux client, run to its end before this returns, so commands reach the server
// in the order of the calls. The configuration counts only for the call that starts the server.
// Only standard output comes back: an error message is not seen by the caller.
std::string TmuxPane::Tmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", dir_ + "/tmux.conf"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv).out;
}

namespace {

// tmux takes an argument that ends in ";" for the end of a command unless it is escaped.
std::string Literal(std::string arg) {
    // "a;" becomes "a\;", which tmux reads as the two characters themselves. A semicolon elsewhere
    // in the argument needs no escape.
    if (!arg.empty() && arg.back() == ';') arg.insert(arg.size() - 1, "\\");
    return arg;
}

}  // namespace

void TmuxPane::SendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "main"};
    for (const std::string& k : keys) args.push_back(Literal(k));
    Tmux(args);
}

void TmuxPane::SendText(const std::string& text) {
    // -l turns off the lookup of key names: "Up" is typed as U and p, not as the arrow key.
    Tmux({"send-keys", "-t", "main", "-l", Literal(text)});
}

// Goes through a file and a tmux buffer, so the text needs no escaping and is not bound by the
// length of a command line. -d deletes the buffer once pasted.
void TmuxPane::Paste(const std::string& text) {
    const std::string file = dir_ + "/paste";
    std::ofstream(file, std::ios::binary) << text;
    Tmux({"load-buffer", "-b", "paste", file});
    Tmux({"paste-buffer", "-d", "-b", "paste", "-t", "main"});
}

void TmuxPane::SendMouse(const std::vector<std::string>& reports) {
    for (const std::string& r : reports) {
        SendText(r);
        Sleep(0.002);
    }
}

void TmuxPane::Resize(int columns, int rows) {
    // Cells() pads its rows to columns_, so the width has to follow the window.
    columns_ = columns;
    Tmux(
        {"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// Without -N tmux leaves out trailing blanks, so a row may be shorter than the pane is wide.
std::vector<std::string> TmuxPane::Text() {
    std::vector<std::string> rows;
    std::stringstream in(Tmux({"capture-pane", "-p", "-t", "main"}));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

PaneScreen TmuxPane::Cells() {
    // -e keeps the colours as escape sequences and -N the trailing blanks, whose background may
    // matter.
    return ParseCapture(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}), columns_);
}

std::string TmuxPane::Format(const std::string& format) {
    std::string out = Tmux({"display-message", "-p", "-t", "main", format});
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Finds the program as a child of the wrapper shell by going through /proc. After the program's
// end the wrapper turns into sleep and has no such child, so the result is 0.
int TmuxPane::ProgramPid() {
    int shell = std::atoi(Format("#{pane_pid}").c_str());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string stat = ReadFile(entry.path().string() + "/stat");
        // The line reads like "812 (name) S 640 ...". The name may itself hold spaces and
        // parentheses, so the last ')' is what ends it.
        size_t paren = stat.rfind(')');
        // Entries that are not processes, and processes that ended during the walk, give no such
        // line.
        if (paren == std::string::npos) continue;
        std::string comm = stat.substr(stat.find('(') + 1, paren - stat.find('(') - 1);
        // Two past the ')' is the state letter, followed by the parent's pid: S and 640 in the
        // example.
        std::stringstream rest(stat.substr(paren + 2));
        char state;
        int parent = 0;
        rest >> state >> parent;
        // sleep and stty are the wrapper's own helpers and can be its children as well.
        if (parent == shell && comm != "sleep" && comm != "stty") {
            return std::atoi(entry.path().filename().c_str());
        }
    }
    return 0;
}

char TmuxPane::ProgramState() {
    int pid = ProgramPid();
    if (pid == 0) return 0;
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

void TmuxPane::Foreground() {
    // The wrapper looks only for the file's existence, then deletes it and runs `fg`; the content
    // does not matter.
    std::ofstream(dir_ + "/fg") << "\n";
}

std::string TmuxPane::SttyWhileStopped() {
    // The wrapper deletes this file before it resumes the program, so the answer is empty again
    // until the next stop.
    return ReadFile(dir_ + "/stty.stopped");
}

bool TmuxPane::WaitFor(const std::function<bool()>& ready, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        // Checked only after `ready` has failed, so a condition that already holds succeeds even
        // with `seconds` at 0. A slow `ready` can run past the deadline.
        if (std::chrono::steady_clock::now() > until) return false;
        Sleep(0.01);
    }
    return true;
}

bool TmuxPane::WaitForRow(int row, const std::string& text, double seconds) {
    return WaitFor(
        [&] {
            std::vector<std::string> rows = Text();
            // The capture may have fewer rows than asked for, or none if tmux failed; the size is
            // tested before the index is used.
            return static_cast<int>(rows.size()) >= row &&
                   rows[row - 1].find(text) != std::string::npos;
        },
        seconds);
}

// Searches each row by itself, so text that wraps onto the next row does not match.
bool TmuxPane::WaitForText(const std::string& text, double seconds) {
    return WaitFor(
        [&] {
            for (const std::string& row : Text()) {
                if (row.find(text) != std::string::npos) return true;
            }
            return false;
        },
        seconds);
}

bool TmuxPane::WaitForEnd(Outcome& outcome, double seconds) {
    std::string status = dir_ + "/status";
    // The wrapper writes the status last and moves it into place under its final name. Once it
    // exists it is complete, and so is stty.after. On a timeout `outcome` is left as it was.
    if (!WaitFor([&] { return std::filesystem::exists(status); }, seconds)) return false;
    outcome.status = std::atoi(ReadFile(status).c_str());
    outcome.sttyBefore = ReadFile(dir_ + "/stty.before");
    outcome.sttyAfter = ReadFile(dir_ + "/stty.after");
    return true;
}
