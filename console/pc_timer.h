// The PC's timer as the speaker hears it, shared by the devices that play its tones.
#pragma once

#include <cmath>

// The frequency the PC's timer produces when asked for `hz`: its 1193182 Hz clock divided by
// a whole 16-bit divisor. 0 for a frequency it cannot make (a rest).
inline double PcTimerFrequency(double hz) {
    constexpr double kTimerClock = 1193182.0;
    if (!(hz > 0)) return 0;
    const double divisor = std::round(kTimerClock / hz);
    if (divisor < 1 || divisor > 65536) return 0;
    return kTimerClock / divisor;
}
