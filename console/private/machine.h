// The state of the one emulated PC and its waiting place, shared by the console's modules
// (screen, keyboard, speaker, mouse). Nothing outside console/ includes this.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/device.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/screen.h"
#include "console/speaker.h"

struct Machine : InputSink {
    Device* device = nullptr;

    VideoMemory video;
    // The cursor may stand one row below the screen after a text filled the bottom-right cell:
    // then whatever is written next is dropped.
    int cursorRow = 1, cursorColumn = 1;
    bool cursorVisible = false;
    uint8_t attr = MakeAttribute(7, 0);

    Keyboard keyboard;
    Speaker speaker;
    MouseDriver mouse;
    bool mouseDisabled = false;

    // The previous console call was a key poll that found nothing (mouse driver calls between
    // polls do not count): a second one in a row means the game waits for the player.
    bool lastCallWasEmptyPoll = false;
    // Counts the mouse events the driver took: a poll that pumped one must let the game look
    // at the driver before anything sleeps.
    unsigned mouseEvents = 0;
    // How far past its deadline the last timed wait ended (the host woke the PC late), until
    // the PC next waits: the speaker does not count that time as the game's.
    double wokeLate = 0;

    std::vector<std::string> exitNotes;

    // InputSink: what the device delivers while the PC waits.
    void Key(const std::string& pcKey) override;
    void MouseMoved(int row, int column) override;
    void MouseButtonChanged(MouseButton button, bool pressed, int row, int column) override;
    void Stop(int status) override;
    void DisplayChanged() override;

    // A console call other than a key poll or a mouse driver call.
    void Touch() { lastCallWasEmptyPoll = false; }
    bool MousePresent() const;
    double Now() const;

    // Delivers input that has already arrived, without waiting (after presenting the screen
    // again when the display has changed).
    void Pump();
    // The player is awaited: presents the screen, then sleeps until input arrives (or the next
    // blink toggle, when something blinks on screen).
    void WaitIdle();
    // Time must pass: presents and pumps input until the device clock reaches `deadline`.
    void WaitUntil(double deadline);
    // Presents the screen if anything visible changed since the last present.
    void Present();

    // Resets everything but the mouse-disabled setting, for a newly attached device.
    void PowerOn();

  private:
    void ThrowIfStopped();
    bool Changed(const Frame& frame) const;

    std::optional<int> stopStatus_;
    bool dropInput_ = false;
    // The display changed since the screen was last presented on it: input is dropped until
    // it has been (it may be showing the device's too-small message instead).
    bool displayChanged_ = false;
    bool presented_ = false;
    VideoMemory shownVideo_;
    Frame shownFrame_;
};

Machine& Pc();
