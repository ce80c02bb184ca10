// The speaker: a queue of tones on the device clock. Only the end of the last tone is needed:
// each new tone starts when the one before it ends (or now, when the speaker is quiet). A tone
// is handed to the device as soon as it is asked for, while the game still waits for the one
// before it, and a wait the host ended late does not part a series.
#pragma once

class Speaker {
  public:
    // When a tone asked for at `now` can start. `late` is how late the host woke the PC from
    // its last wait: that time is the host's, not the game's, so a tone asked for right after
    // such a wake still joins the one before it when the game itself asked in time.
    double StartFor(double now, double late = 0) const { return now - late > end_ ? now : end_; }
    // A tone from `start` lasting `seconds` has been handed to the device.
    void Started(double start, double seconds) { end_ = start + seconds; }
    void Reset() { end_ = 0; }

  private:
    double end_ = 0;
};
