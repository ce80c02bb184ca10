// The self-pipe of signals, shared by the devices that catch them (the terminal and the window):
// a caught signal's handler writes its number into a pipe, which is all a handler may safely do,
// and the device reads it there, where it waits (the terminal's poll, the window's watcher
// thread). One pipe at a time receives the signals.
#pragma once

#include <signal.h>

#include <span>

struct SignalPipe {
    int readEnd = -1, writeEnd = -1;
};

// Makes the pipe, both ends closed on exec; `nonBlocking`: neither end ever waits (a byte that
// finds the pipe full is dropped: the signal is there already). False when it cannot be made.
bool OpenSignalPipe(SignalPipe& pipe, bool nonBlocking);
// Closes both ends (the signals released first).
void CloseSignalPipe(SignalPipe& pipe);

// Each of `signals` from now on writes its number into `pipe` (system calls it interrupts are
// restarted); the actions they had are kept in `old`, one a signal, for ReleaseSignals.
void CatchSignals(const SignalPipe& pipe, std::span<const int> signals, struct sigaction* old);
// Gives each of `signals` the action kept in `old` again; the handler, should it still run,
// writes nowhere.
void ReleaseSignals(std::span<const int> signals, const struct sigaction* old);

// Writes `byte` into the pipe as the handler does (0 tells a reader of its own to stop).
void PostToSignalPipe(const SignalPipe& pipe, unsigned char byte);
// The next byte from the pipe: a signal's number; 0 when the pipe is closed or posted 0, or (a
// non-blocking pipe) when nothing is waiting. A blocking pipe is waited on.
int ReadSignalPipe(const SignalPipe& pipe);
