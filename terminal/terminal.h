// The terminal device: the emulated PC shown in the terminal the program runs in, read from
// its keyboard and mouse, and heard through SDL2 audio.
//
// Coordinates: the 80 x 25 or 80 x 50 screen sits centred in the terminal; input positions are
// handed on relative to it, (row, column) from 1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/device.h"
#include "sound/sound.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_paint.h"

class TerminalDevice : public Device {
  public:
    // `mouseWanted` false: the mouse is never read (no tracking is switched on).
    explicit TerminalDevice(bool mouseWanted = true);
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Takes over the terminal (standard input and output). False, with the reason, when they
    // are not a usable terminal (nothing has been written to it then).
    bool Start(std::string& error);
    // Gives the terminal back as it was: screen cleared, cursor on, mouse tracking off, modes
    // restored. Safe to call twice.
    void Restore();

    bool Present(const Frame& frame) override;
    double Now() override;
    void Wait(double deadline, bool idle, InputSink& sink) override;
    void Tone(double start, double frequency, double seconds) override;
    void Silence() override;
    bool HasMouse() override { return mouse_; }
    bool ShowsColours() override { return depth_ != ColourDepth::Mono; }

  private:
    void Enter();
    void Leave();
    void Write(const std::string& bytes);
    void Flush();
    void FlushWithin(double seconds);
    void Show();
    bool HandleSignal(int signal, InputSink& sink);
    void Suspend();
    void Resized();
    bool ReadInput(InputSink& sink);
    bool Deliver(InputSink& sink);
    void UseCapabilities(const TerminalCaps& caps);
    void AskColours(const TerminalCaps& caps);
    void ShowTooSmall();

    bool mouseWanted_;
    bool mouse_ = false;
    bool started_ = false;
    bool gone_ = false;     // the terminal hung up
    int out_ = -1;          // the terminal, written to without blocking
    std::string pending_;   // written, but not yet taken by the terminal
    bool repaint_ = false;  // a frame waits to be painted once `pending_` has drained
    double lastTaken_ = 0;  // when the terminal last took bytes of the queue
    bool stalled_ = false;  // the terminal took nothing while the program left it
    int signalFd_ = -1;
    ColourDepth depth_ = ColourDepth::Ansi8;
    std::unique_ptr<TerminalQuery> lateAnswers_;  // the start's questions, still unanswered
    double lateUntil_ = 0;                        // when to stop waiting for their answers
    WindowSizeRequest sizeRequest_;
    int terminalRows_ = 24, terminalColumns_ = 80;
    bool utf8_ = false;
    bool windowOffered_ = false;  // a display is there: the too-small message names --window
    std::string enterAlternate_, leaveAlternate_, hideCursor_, showCursor_;
    std::unique_ptr<ScreenPainter> painter_;
    std::unique_ptr<InputDecoder> decoder_;
    std::vector<InputEvent> events_;
    double escDeadline_ = 0;
    AudioOutput audio_;
    VideoMemory lastVideo_;
    Frame lastFrame_;
    bool haveFrame_ = false;
    double clockStart_ = 0;
};
