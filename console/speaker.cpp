// The speaker: PlayTone over the device's audio, one tone after another.
#include <algorithm>

#include "console/console.h"
#include "machine.h"

// The device gets the frequency asked for; it rounds it to what the PC timer can produce.
void PlayTone(double frequency, double ticks) {
    Machine& pc = Pc();
    pc.Touch();
    if (!pc.device) return;
    const double start = pc.speaker.StartFor(pc.Now(), pc.wokeLate);
    const double seconds = std::max(0.0, ticks) * kSecondsPerTick;
    // Handed over while the tone before it still sounds, so the device queues it behind that
    // one on its own audio clock, and a series reaches the sound card back to back however
    // late the host runs the game.
    pc.device->Tone(start, frequency, seconds);
    pc.speaker.Started(start, seconds);
    // For the game the tone waits for the one before it, with input still arriving.
    pc.WaitUntil(start);
}
