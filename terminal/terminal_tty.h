// The tty and the signals under the terminal device: terminal modes saved and restored, the
// signals that end, suspend, resume or resize the program turned into bytes on a pipe (so that
// the device's one poll wakes for them), and a last-ditch restore when the program crashes.
// Ctrl-C comes as its byte and ends as SIGINT would (the terminal raises SIGINT only for the
// process group of a controlling terminal). Output goes to the terminal opened again, so that
// writes never block and the shell's own description stays as it was; where it cannot be opened
// again, standard output itself is made non-blocking and handed back blocking whenever the
// terminal is left. Ctrl-Z hands the terminal back and takes it again as soon as the program
// runs on, also when the kernel discards the stop (no job control).
#pragma once

#include <string>

namespace tty {

// Saves the terminal's modes; false when standard input is not a terminal.
bool SaveModes();
// Keys one at a time, unechoed, untranslated. Ctrl-C comes as its byte (0x03), to be read as
// any key is, so that it ends the game also on a terminal that is not the program's controlling
// terminal (where the terminal would raise SIGINT for nobody); Ctrl-\ and Ctrl-Z still raise
// SIGQUIT and SIGTSTP.
void RawModes();
// The saved modes again, at once (never waiting for output to drain); input not yet read is
// discarded (a stray mouse report with it).
void RestoreModes();

// The terminal of standard output opened again for writing without blocking, so that a
// reader that stops reading never holds the program in a write. Its own open file: the flag
// does not touch the description standard input and output share with the shell. Where it
// cannot be opened again, standard output itself is made non-blocking until CloseOutput.
// Returns the descriptor to write to (-1: none).
int OpenOutput();
void CloseOutput();

// The signals that end the program (end_signals.h: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ), SIGWINCH, SIGTSTP and
// SIGCONT are written to a pipe; SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP
// and SIGSYS write `crashRestore` to the terminal (to OpenOutput's descriptor, without
// blocking), restore its modes and end the program as the
// signal would. Returns the pipe's read end (-1: failed).
int InstallSignals(const std::string& crashRestore);
void RemoveSignals();
// The next signal that arrived, 0 when none is waiting.
int NextSignal();
// Whether the signal, read from the pipe, ends the program (128 + its number).
bool EndsProgram(int signal);
// Stops the program as Ctrl-Z would (returns when it is continued, or at once when the kernel
// discards the stop because no job control could continue it).
void StopSelf();

// Standard error goes to /dev/null while the game owns the screen (what SDL or ALSA might
// print would land on it); Unmute puts it back.
void MuteStderr();
void UnmuteStderr();
// Whether the standard error Unmute would put back is the terminal of standard output.
bool StderrIsTheTerminal();

// The terminal's size in cells; false when it cannot be told.
bool Size(int& rows, int& columns);

}  // namespace tty
