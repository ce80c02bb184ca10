// The window device: the emulated PC's VGA text picture in a window of its own (SDL2 video),
// read from the window's keyboard and mouse, and heard through SDL2 audio.
//
// Coordinates: window pixels (x, y) from the top left; input positions are handed on as cells
// (row, column) of the emulated screen, from 1, after the scaling and the black bars are taken
// off.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "console/device.h"
#include "console/signal_pipe.h"
#include "sound/sound.h"
#include "vga/picture.h"

// How the picture reaches the window. Surface: scaled by the device itself into the window's
// own pixels, and only the rectangle that changed handed on (X11's shared-memory images, the
// offscreen driver); Renderer: the picture as a texture, scaled and presented whole by SDL's
// renderer (where the window's pixels would themselves go through a renderer, e.g. Wayland).
enum class WindowDrawing { Automatic, Surface, Renderer };

// One size of the window's icon: size x size pixels 0xAARRGGBB, row by row.
struct WindowIconImage {
    int size = 0;
    const uint32_t* pixels = nullptr;
};

// The name the desktop knows the program by: the window's class (X11's WM_CLASS, Wayland's app
// id), the same as the desktop entry's name and its StartupWMClass.
inline constexpr const char* kWindowClass = "io.github.morvanta.morvanta";

struct WindowOptions {
    std::string fontDir;        // "" : find the fonts (fontconfig, then fonts-pc's folder)
    bool squarePixels = false;  // show 720 x 400 as square pixels, not at a 4:3 monitor's aspect
    bool mouse = true;          // false: the mouse is never read
    int scale = 0;              // the opening size as a multiple of the picture; 0: fit the desktop
    std::string title = "MORVANTA";
    std::vector<WindowIconImage> icons;  // the window's icon in its sizes; none: the desktop's
    WindowDrawing drawing = WindowDrawing::Automatic;  // Automatic: Surface on X11 and offscreen
};

// Shows why the game cannot start (one line) in a message box of the desktop's, where a display
// can show one, and waits for it to be closed; nothing where none can.
void ShowFailureBox(const std::string& reason);

class WindowDevice : public Device {
  public:
    explicit WindowDevice(WindowOptions options = {});
    ~WindowDevice() override;
    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    // Loads the fonts and opens the window. False, with one line saying why (no display, the
    // fonts missing; outside text in it printable), when it cannot. SDL's video driver is the
    // one the environment names (X11's DISPLAY, Wayland's WAYLAND_DISPLAY), so that no other is
    // tried and heard from on standard error.
    bool Start(std::string& error);
    // Closes the window and gives the signals back. Safe to call twice.
    void Restore();

    bool Present(const Frame& frame) override;
    double Now() override;
    void Wait(double deadline, bool idle, InputSink& sink) override;
    void Tone(double start, double frequency, double seconds) override;
    void Silence() override;
    bool HasMouse() override { return options_.mouse; }

    // For the tests and the benchmark. The picture as last drawn (720 x 400, 0x00RRGGBB):
    const uint32_t* Picture() const { return pixels_.data(); }
    // What the window shows now, read back from the renderer (width x height, 0x00RRGGBB).
    bool ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height);
    SDL_Window* Window() const { return window_; }
    // The picture's place in the renderer's pixels.
    PixelRect PicturePlacement() const;
    // How the picture reaches the window (never Automatic once started).
    WindowDrawing Drawing() const { return drawing_; }
    // Times the device woke from a sleep in its event wait (those before the time it asked
    // for counted again in EarlyWakeups), looked at the events without sleeping, and drew the
    // window.
    uint64_t Wakeups() const { return wakeups_; }
    uint64_t EarlyWakeups() const { return earlyWakeups_; }
    uint64_t Polls() const { return polls_; }
    uint64_t Draws() const { return draws_; }
    // The phase the text cursor was last drawn in (true: lit).
    bool CursorPhase() const { return cursorPhase_; }

  private:
    void PrepareSdl();
    bool StartVideo(std::string& error);
    bool OpenWindow(const SDL_Rect& place, WindowDrawing drawing);
    bool TryOpenWindow(const SDL_Rect& place, WindowDrawing drawing);
    void FinishOpening();
    void CloseWindow();
    void Draw(const Frame& frame);
    // Shows rectangle `changed` of the picture (the whole window again when `all`, or when the
    // window's pixels are new).
    void Show(const PixelRect& changed, bool all);
    void ShowAll();
    bool OutputSize(int& width, int& height) const;
    bool Handle(const SDL_Event& event, InputSink& sink);
    bool HandleMouse(const SDL_Event& event, InputSink& sink);
    void PointerCell(int x, int y, int& row, int& column);
    void MeasureWindow();
    void BringDesktopPointer();
    void ToggleFullScreen();
    void Reupload(bool textureLost);
    bool StartSignals();
    void StopSignals();

    WindowOptions options_;
    GlyphAtlas atlas_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    WindowDrawing drawing_ = WindowDrawing::Renderer;
    SDL_Surface* surface_ = nullptr;  // the window's pixels as last drawn whole (Surface)
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    bool videoStarted_ = false;
    uint32_t signalEvent_ = 0;  // the SDL event type a signal arrives as
    SignalPipe signalPipe_;
    std::thread signalWatcher_;
    AudioOutput audio_;
    std::vector<uint32_t> pixels_;
    std::array<CellLook, kMaxRows * kColumns> shown_{};
    int shownRows_ = 0;  // rows of the picture drawn; 0: nothing drawn yet
    VideoMemory lastVideo_;
    Frame lastFrame_;
    bool haveFrame_ = false;
    bool cursorPhase_ = true;                 // the phase the cursor was drawn in
    int windowWidth_ = 0, windowHeight_ = 0;  // in window coordinates, as the server has it
    int mouseRow_ = 0, mouseColumn_ = 0;      // the cell of the mouse last handed on
    uint32_t placementsSeen_ = 0;    // Frame::pointerPlacements of the last frame presented
    bool placementPending_ = false;  // the game placed the pointer; the desktop's is not there
    bool desktopCursorShown_ = true;
    uint64_t wakeups_ = 0, earlyWakeups_ = 0, polls_ = 0, draws_ = 0;
    uint64_t clockStart_ = 0;
};
