// The speaker: PlayTone over the device's audio, one tone after another.
#include <algorithm>

#include "console.h"
#include "machine.h"

// The device gets the frequency asked for; it rounds it to what the PC timer can produce.
void PlayTone(double frequency, double ticks) {
    Machine& pc = Pc();
    pc.Touch();
    if (!pc.device) return;
    const double start = pc.speaker.StartFor(pc.Now());
    // The previous tone still sounds: wait for its end, with input still arriving.
    pc.WaitUntil(start);
    const double seconds = std::max(0.0, ticks) * kSecondsPerTick;
    pc.device->Tone(start, frequency, seconds);
    pc.speaker.Started(start, seconds);
}
