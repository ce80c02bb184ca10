// The WindowTest fixture and the recording input sink.
#include "tests/support/window_fixture.h"

#include <stdlib.h>

#include <cstdio>

// Runs a real window device without a display or sound and records what it passes on as input. The
// environment is set in SetUp, before Open starts the device, because SDL reads these variables
// when it initialises. A test then reads pixels back through ReadWindow, or compares the sink's
// list of items.
void UseOffscreenSdl() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A window framebuffer of its own, not one through an OpenGL renderer (that would load Mesa).
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

void WindowTest::SetUp() {
    UseOffscreenSdl();
}

void WindowTest::TearDown() {
    // Null when the test never called Open; after a failed Start the device exists and is restored
    // too.
    if (device) device->Restore();
    device.reset();
}

void WindowTest::Open(WindowOptions options) {
    device = std::make_unique<WindowDevice>(options);
    std::string error;
    ASSERT_TRUE(device->Start(error)) << error;
}

std::vector<uint32_t> WindowTest::ReadWindow(int& width, int& height) {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(device->ReadWindow(pixels, width, height)) << SDL_GetError();
    return pixels;
}

void RecordingSink::Key(const std::string& pcKey) {
    std::string item = "key";
    for (char c : pcKey) {
        // Room for a space, two digits and the closing zero. The cast keeps a byte above 7F at two
        // digits, where a negative char would print as more.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
        item += hex;
    }
    items.push_back(item);
}

void RecordingSink::MouseMoved(int row, int column) {
    items.push_back("move " + std::to_string(row) + "," + std::to_string(column));
}

void RecordingSink::MouseButtonChanged(MouseButton button, bool pressed, int row, int column) {
    const char* name = button == MouseButton::Left    ? "left"
                       : button == MouseButton::Right ? "right"
                                                      : "middle";
    items.push_back(std::string(pressed ? "press " : "release ") + name + " " +
                    std::to_string(row) + "," + std::to_string(column));
}

void RecordingSink::Stop(int status) {
    items.push_back("stop " + std::to_string(status));
}
