// The signals whose default action would end the program, shared by the devices that catch
// them: each ends the game as an end of its own, unwinding to main with 128 + its number, so
// that the data files are never left half-written and the display is given back.
#pragma once

#include <signal.h>

inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
