// Standard error sent nowhere for as long as a QuietStderr lives: the libraries below SDL print
// their own complaints there while SDL starts them (ALSA's and JACK's of no sound device,
// Wayland's of no XDG_RUNTIME_DIR), which are no error of the game's. Used only around those
// calls, on the game thread (the only one that writes to standard error): the speaker's sound
// (sound/) and the window's video start both use it.
#pragma once

class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;  // standard error as it was; -1 when it could not be put aside
};
