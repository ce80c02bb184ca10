// The fixture of the window device's tests: a real WindowDevice on SDL's offscreen video driver
// (no display needed) with the software renderer, its picture read back from the renderer.
//
// Coordinates: window pixels (x, y) from the top left; cells (row, column) from 1.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/device.h"
#include "window/window.h"

// Selects the offscreen video driver, the software renderer and silent audio for this process.
void UseOffscreenSdl();

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the device (the options' font folder and opening scale as given).
    void Open(WindowOptions options);

    // The window's pixels now, and its size.
    std::vector<uint32_t> ReadWindow(int& width, int& height);

    std::unique_ptr<WindowDevice> device;
};

// What the device handed to the PC, in order, one line an item: "key 41", "key 00 48",
// "move 3,5", "press left 3,5", "release right 1,80", "stop 0".
class RecordingSink : public InputSink {
  public:
    void Key(const std::string& pcKey) override;
    void MouseMoved(int row, int column) override;
    void MouseButtonChanged(MouseButton button, bool pressed, int row, int column) override;
    void Stop(int status) override;

    std::vector<std::string> items;
};
