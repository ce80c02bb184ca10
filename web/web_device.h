// The browser device: the 720 x 400 VGA picture on the page's canvas, the page's keys and
// mouse, its monotonic clock, Web Audio, and the data files kept in the origin's storage. The
// page's side (web/page.js) queues the DOM's events; the one sleep suspends the program into
// the browser's event loop until an event or the deadline, with a timer only for an edge to
// come. Only the changed cells' rectangle is put on the canvas; keys and mouse go through the
// same scan codes and pixel -> cell arithmetic as the window's. SOUND.DAT and TOPSCORE.DAT are
// copied into the origin's storage when they change (a refused storage makes the data folder
// read-only) and read afresh from it before the game reads one, under a Web Lock the page's tabs
// share, held from the game's read or save until it next waits.
//
// Coordinates: picture pixels (x, y) from (0, 0) at the top left; cells (row, column) from 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/device.h"
#include "vga/glyph_atlas.h"
#include "vga/picture.h"

// The status a run ends with when the page asks for a new one.
inline constexpr int kRestartStatus = -1;

class WebDevice : public Device {
  public:
    WebDevice(const GlyphAtlas& atlas, bool mouse);

    bool Present(const Frame& frame) override;
    double Now() override;
    void Wait(double deadline, bool idle, InputSink& sink) override;
    void Tone(double start, double frequency, double seconds) override;
    void Silence() override;
    bool HasMouse() override { return mouse_; }
    void SyncDataFile(const std::string& name) override;

    // Waits for a key or a click (the end of a run), the screen left as it is; returns at
    // once when the page asks for a new run.
    void WaitForKeyOrClick();
    // The page has asked for a new run with new arguments (its controls): the run ends at its
    // next wait, as a stop ends it, with kRestartStatus.
    bool RestartAsked() const;
    // The new run's arguments ("--computer", "--level=4"), the request taken.
    std::vector<std::string> TakeRestart();
    // Whether the mouse is read (the --no-mouse of a run).
    void SetMouse(bool mouse) { mouse_ = mouse; }

    // Draws every cell of the frame shown again.
    void RedrawAll();
    // The frame the canvas shows, as WebFrameDump hands it to the page's tests.
    void Dump(std::vector<uint8_t>& out) const;

  private:
    // Redraws the cells whose look changed and hands the changed rectangle to the canvas.
    void Draw(const Frame& frame);
    // Delivers the queued events; true when the sink was given something.
    bool Deliver(InputSink* sink, bool& keyOrClick);
    // Tells the page what the game reads while it sleeps (InputMode in web_device.cpp).
    void TellInputMode(int mode);
    // Copies the data files that changed since the last look into the origin's storage.
    void KeepFiles();

    const GlyphAtlas& atlas_;
    bool mouse_;
    std::vector<uint32_t> picture_;
    std::vector<uint32_t> rgba_;  // the same picture in the canvas's byte order
    std::vector<CellLook> looks_;
    int rows_ = 0;
    bool haveFrame_ = false;
    Frame lastFrame_;  // the frame shown, its cells in shownVideo_
    VideoMemory shownVideo_;
    bool cursorPhase_ = true;
    int inputMode_ = -1;  // as the page was last told
    struct Kept {
        std::string name, bytes;  // the bytes last kept (or found at the start)
        bool exists = false;      // the file was there then
        bool looked = false;      // the folder has been looked at once
    };
    std::vector<Kept> kept_;
    // Copies the file into the origin's storage if it changed since the last look.
    void KeepFile(Kept& file);
};

// The data folder of the page ("/morvanta"), filled from the origin's storage before the game
// starts; read-only when the storage refuses to keep anything.
std::string PrepareDataFolder();
