// The self-pipe of signals: the handler's one write, and the devices' side of the pipe.
#include "console/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

int gWriteEnd = -1;  // the handler's end of the pipe that receives the signals; -1: none

void OnSignal(int signal) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    if (gWriteEnd >= 0) (void)!write(gWriteEnd, &byte, 1);  // a full pipe: the signal is there
    errno = saved;
}

}  // namespace

bool OpenSignalPipe(SignalPipe& pipe, bool nonBlocking) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)) != 0) return false;
    pipe.readEnd = ends[0];
    pipe.writeEnd = ends[1];
    return true;
}

void CloseSignalPipe(SignalPipe& pipe) {
    if (pipe.readEnd >= 0) close(pipe.readEnd);
    if (pipe.writeEnd >= 0) close(pipe.writeEnd);
    pipe.readEnd = pipe.writeEnd = -1;
}

void CatchSignals(const SignalPipe& pipe, std::span<const int> signals, struct sigaction* old) {
    gWriteEnd = pipe.writeEnd;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &action, &old[i]);
}

void ReleaseSignals(std::span<const int> signals, const struct sigaction* old) {
    for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &old[i], nullptr);
    gWriteEnd = -1;
}

void PostToSignalPipe(const SignalPipe& pipe, unsigned char byte) {
    if (pipe.writeEnd >= 0) (void)!write(pipe.writeEnd, &byte, 1);
}

int ReadSignalPipe(const SignalPipe& pipe) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(pipe.readEnd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1 ? byte : 0;
    }
}
