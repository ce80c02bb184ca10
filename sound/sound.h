// The speaker's sound: a square wave at the frequencies the PC timer can make, rendered on a
// timeline of samples (SquareWave, no I/O), and played through SDL2's audio subsystem alone
// (AudioOutput), open only while tones sound so that a quiet game has no audio thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "console/pc_timer.h"

class SquareWave {
  public:
    explicit SquareWave(int sampleRate) : rate_(sampleRate) {}

    // A tone from sample `start` up to (not including) `end`; tones are added in order.
    void Add(int64_t start, int64_t end, double frequency);
    // Drops every tone; what sounds fades out.
    void Clear() { tones_.clear(); }
    // The next `count` samples (-1..1).
    void Render(float* out, int count);

    int64_t Position() const { return position_; }
    // Nothing sounds or waits to sound.
    bool Quiet() const { return tones_.empty() && level_ == 0.0; }
    // A tone is still to be played, in whole or in part.
    bool Pending() const { return !tones_.empty() && tones_.back().end > position_; }
    int Rate() const { return rate_; }

  private:
    struct Tone {
        int64_t start, end;
        double frequency;
    };
    float Next();

    int rate_;
    std::deque<Tone> tones_;
    int64_t position_ = 0;
    double phase_ = 0;  // 0..1 through the current cycle; carried across tones
    double frequency_ = 0;
    double level_ = 0;  // ramps between 0 and 1 at the edges of sound
};

class AudioOutput {
  public:
    ~AudioOutput() { Shutdown(); }

    // Prepares SDL (its audio subsystem alone, started with the first tone of a series and
    // stopped a second after the last). Without audio the game runs silent, and what the audio
    // libraries say of it on standard error while they start and stop goes nowhere.
    void Init();
    void Shutdown();

    // A tone on the device clock (`now` is that clock's present), queued on the audio
    // timeline: a tone that starts where the one before it ends follows it sample for sample,
    // one after a gap keeps the gap, and the first of a series plays `kLatency` seconds late so
    // that the tones handed over while it sounds can join it.
    void Tone(double start, double frequency, double seconds, double now);
    void Silence(double now);
    // Stops at once and closes the audio device (the program is being suspended).
    void CloseNow() { Close(); }

    // When the audio device may be closed (a huge value while it is closed), and the closing
    // itself once that time has come and nothing sounds.
    double CloseTime() const { return closeTime_; }
    void CloseIfQuiet(double now);

    static constexpr double kLatency = 0.06;

  private:
    bool Open();
    void Close();
    static void Callback(void* self, unsigned char* stream, int length);

    bool available_ = false;
    uint32_t device_ = 0;
    std::mutex mutex_;  // guards wave_ between the game and SDL's audio thread
    SquareWave wave_{48000};
    double offset_ = 0;   // audio timeline seconds minus device-clock seconds, set for a series
    double endTime_ = 0;  // the last tone's end on the device clock, and on the audio timeline
    double endSample_ = 0;
    double closeTime_ = 1e300;
};
