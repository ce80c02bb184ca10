// The square wave of the PC speaker and its way out through SDL2 audio.
#include "sound/sound.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cmath>

#include "console/quiet_stderr.h"

namespace {

constexpr double kRampSeconds = 0.002;  // fade at the edges of sound, so they do not click
constexpr float kVolume = 0.2f;

// The band-limiting correction of a step at phase 0 (PolyBLEP), so that high tones do not
// alias into a buzz.
double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// Blocks the signals the terminal device handles while SDL starts threads, so that its
// threads never take them.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT}) {
            sigaddset(&set, s);
        }
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t old_;
};

}  // namespace

// ---- SquareWave -----------------------------------------------------------------------------

void SquareWave::Add(int64_t start, int64_t end, double frequency) {
    if (end <= start) return;
    tones_.push_back(Tone{start, end, frequency});
}

void SquareWave::Render(float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = Next();
}

float SquareWave::Next() {
    while (!tones_.empty() && tones_.front().end <= position_) tones_.pop_front();
    bool on = !tones_.empty() && tones_.front().start <= position_ &&
              tones_.front().frequency > 0 && tones_.front().frequency * 2 < rate_;
    if (on) frequency_ = tones_.front().frequency;
    double step = 1.0 / (kRampSeconds * rate_);
    level_ = on ? std::min(1.0, level_ + step) : std::max(0.0, level_ - step);
    ++position_;
    if (level_ == 0.0) return 0.0f;
    double dt = frequency_ / rate_;
    double half = phase_ + 0.5;
    if (half >= 1.0) half -= 1.0;
    double value = (phase_ < 0.5 ? 1.0 : -1.0) + Blep(phase_, dt) - Blep(half, dt);
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(value * level_) * kVolume;
}

// ---- AudioOutput ----------------------------------------------------------------------------

void AudioOutput::Init() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "MORVANTA");
    SDL_LogSetOutputFunction(NoLog, nullptr);
    available_ = true;
}

void AudioOutput::Shutdown() {
    Close();
    available_ = false;
}

bool AudioOutput::Open() {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    // 20 ms: a back end that sleeps a buffer's time in whole milliseconds (SDL's disk writer)
    // then keeps the card's time instead of running ahead of the device clock, which would eat
    // into the latency until a series of tones ran dry.
    want.samples = 960;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    {
        // The subsystem lives only while the device is open: some of its back ends keep a
        // thread that wakes many times a second even with nothing to play.
        SignalsBlocked blocked;
        QuietStderr quiet;  // ALSA's and JACK's own complaints of no device
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (device_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (device_ == 0) {
        available_ = false;  // no audio: silent from now on, with the same timing
        return false;
    }
    wave_ = SquareWave(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Close() {
    if (device_ == 0) return;
    QuietStderr quiet;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    closeTime_ = 1e300;
}

void AudioOutput::Tone(double start, double frequency, double seconds, double now) {
    if (!available_ || (device_ == 0 && !Open())) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const double rate = wave_.Rate();
    double from;  // the tone's first sample, with the fraction the rounding left
    if (!wave_.Pending()) {
        // Nothing left to play: the audio timeline is anchored to the device clock afresh,
        // `kLatency` ahead of what the card has been given.
        offset_ = static_cast<double>(wave_.Position()) / rate + kLatency - now;
        from = (std::max(start, now) + offset_) * rate;
    } else if (start == endTime_) {
        // Joins the one before it where that one ends, sample for sample, whatever the clocks
        // have drifted meanwhile. (The PC hands the exact end of the one before as the start.)
        from = endSample_;
    } else {
        from = std::max(endSample_, (start + offset_) * rate);  // a gap the game made
    }
    endTime_ = start + seconds;
    endSample_ = from + seconds * rate;
    wave_.Add(std::llround(from), std::llround(endSample_), PcTimerFrequency(frequency));
    closeTime_ = endSample_ / rate - offset_ + 1.0;
}

void AudioOutput::Silence(double now) {
    if (device_ == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    wave_.Clear();
    closeTime_ = now + 0.1;
}

void AudioOutput::CloseIfQuiet(double now) {
    if (device_ == 0 || now < closeTime_) return;
    bool quiet;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quiet = wave_.Quiet();
    }
    if (quiet) {
        Close();
    } else {
        closeTime_ = now + 0.1;
    }
}

void AudioOutput::Callback(void* self, unsigned char* stream, int length) {
    auto* audio = static_cast<AudioOutput*>(self);
    std::lock_guard<std::mutex> lock(audio->mutex_);
    audio->wave_.Render(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}
