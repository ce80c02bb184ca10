// The window device's drawing: only on change, expose or resize, the cursor blinking on its own
// clock, the desktop's pointer hidden over the picture, the picture scaled between black bars.
#include <gtest/gtest.h>

#include "support/window_fixture.h"

namespace {

using WindowDeviceTest = WindowTest;

// Tests when the device draws and what lands in the window. A test presents frames, pushes SDL
// events or resizes, and then compares device->Draws() with an earlier reading, reads the window's
// pixels back or asks SDL for its state. A Frame only points at its VideoMemory, so the memory
// must outlive the frame, and a change to a cell shows in frames made before it.
Frame FrameOf(const VideoMemory& video) {
    Frame frame;
    frame.video = &video;
    return frame;
}

TEST_F(WindowDeviceTest, DrawsOnlyWhatChangedAndNothingForTheSameFrame) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    VideoMemory video;
    device->Present(FrameOf(video));
    // Counts are compared with this reading, not with zero, so draws made while opening or by the
    // first frame do not matter.
    uint64_t draws = device->Draws();
    device->Present(FrameOf(video));
    EXPECT_EQ(device->Draws(), draws);  // unchanged: not drawn
    video.At(3, 3) = Cell{'X', 0x1F};
    device->Present(FrameOf(video));
    EXPECT_EQ(device->Draws(), draws + 1);
    // A blinking cell presented in the other phase is drawn; a blinking blank is not.
    video.At(3, 3).attr |= 0x80;
    // Bit 7 of the attribute is blink, so 1F has become 9F. This frame is presented again below
    // and then shows the cell as it is by that time.
    Frame dark = FrameOf(video);
    dark.blinkOn = false;
    device->Present(dark);
    EXPECT_EQ(device->Draws(), draws + 2);
    // A space has no foreground pixels, so both blink phases look alike although its blink bit is
    // set.
    video.At(3, 3) = Cell{' ', 0x9F};
    device->Present(FrameOf(video));
    uint64_t before = device->Draws();
    device->Present(dark);
    EXPECT_EQ(device->Draws(), before);
}

TEST_F(WindowDeviceTest, ExposeResetAndResizeDrawTheLastPictureAgain) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    VideoMemory video;
    // A full block, white on black, in the top left cell: cells count from 1, so it covers pixel
    // (0, 0).
    video.At(1, 1) = Cell{0xDB, 0x0F};
    device->Present(FrameOf(video));
    RecordingSink sink;
    // Takes in the events left from opening the window, so that the draws counted below come from
    // the pushed ones alone.
    device->Wait(device->Now(), false, sink);
    uint64_t draws = device->Draws();
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&expose);
    device->Wait(device->Now(), false, sink);
    EXPECT_EQ(device->Draws(), draws + 1);
    EXPECT_TRUE(sink.items.empty());  // nothing for the PC
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;  // the renderer lost its texture
    SDL_PushEvent(&reset);
    device->Wait(device->Now(), false, sink);
    EXPECT_EQ(device->Draws(), draws + 2);

    // Twice the size in both directions keeps 4:3, so there are no bars and the cell still starts
    // at pixel 0.
    SDL_SetWindowSize(device->Window(), 1440, 1080);
    device->Wait(device->Now() + 0.05, false, sink);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadWindow(width, height);
    ASSERT_EQ(width, 1440);
    ASSERT_EQ(height, 1080);
    // Cell (1, 1) is 18 x 43.2 pixels at twice the size and 4:3: white, nearest neighbour.
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    // Pixels are indexed by y * width + x. Column 17 is the cell's last and 18 its neighbour's
    // first. The lower edge falls at 43.2, inside row 43, so rows 42 and 44 are read instead.
    EXPECT_EQ(pixels[42 * 1440 + 17], 0xFFFFFFu);
    EXPECT_EQ(pixels[44 * 1440 + 17], 0x000000u);
    EXPECT_EQ(pixels[42 * 1440 + 18], 0x000000u);
}

// The picture at 4:3 in a wider window: black bars beside it, the picture's own colours inside.
TEST_F(WindowDeviceTest, PictureSitsCentredBetweenBlackBars) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    VideoMemory video;
    video.rows = 50;
    // Code 0 is blank, so only the background shows: attribute 10 has colour 1 there, which is
    // 0000AA.
    for (Cell& cell : video.cells) cell = Cell{0x00, 0x10};  // all blue
    device->Present(FrameOf(video));
    SDL_SetWindowSize(device->Window(), 1000, 540);
    RecordingSink sink;
    device->Wait(device->Now() + 0.05, false, sink);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadWindow(width, height);
    ASSERT_EQ(width, 1000);
    int wrong = 0;
    // Every seventh row is enough, but each column is read, so a bar one pixel too wide or too
    // narrow is caught. Counting gives one failure instead of thousands.
    for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; ++x) {
            // The bars take (1000 - 720) / 2 = 140 pixels on either side, so the picture runs from
            // 140 up to, not including, 860.
            uint32_t expected = x >= 140 && x < 860 ? 0x0000AA : 0x000000;
            wrong += pixels[y * width + x] != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(WindowDeviceTest, CursorBlinksOnItsOwnWhileThePcWaits) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    VideoMemory video;
    Frame frame = FrameOf(video);
    frame.cursorVisible = true;
    frame.cursorRow = 10;
    frame.cursorColumn = 10;
    device->Present(frame);
    uint64_t draws = device->Draws();
    RecordingSink sink;
    // Wait may return before its deadline, so the loop calls it again until the clock has passed
    // it.
    const double deadline = device->Now() + 0.3;  // at least two of its edges
    while (device->Now() < deadline) device->Wait(deadline, true, sink);
    EXPECT_GE(device->Draws(), draws + 1);
    // Without a cursor, the same wait draws nothing.
    frame.cursorVisible = false;
    device->Present(frame);
    // Read again after the Present, since taking the cursor away may itself draw.
    draws = device->Draws();
    const double later = device->Now() + 0.3;
    while (device->Now() < later) device->Wait(later, true, sink);
    EXPECT_EQ(device->Draws(), draws);
}

TEST_F(WindowDeviceTest, DesktopPointerHiddenOverThePictureOnly) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    SDL_SetWindowSize(device->Window(), 1000, 540);
    RecordingSink sink;
    device->Wait(device->Now() + 0.05, false, sink);
    // Pushes a motion and waits at once, so the pointer's state is up to date when the test asks
    // for it. SDL_QUERY reads that state without changing it.
    auto moveTo = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        device->Wait(device->Now(), false, sink);
    };
    moveTo(500, 270);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    moveTo(20, 270);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // The picture's last pixel, 140 + 720 - 1 across, still counts as inside.
    moveTo(859, 539);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(WindowDeviceTest, F11AndAltEnterToggleFullScreen) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    auto full = [&] {
        // SDL's desktop full screen flag is made of more than one bit, so the masked value is
        // compared whole; a test for nonzero would also accept ordinary full screen.
        return (SDL_GetWindowFlags(device->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    auto press = [&](SDL_Keycode key, uint16_t mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        RecordingSink sink;
        device->Wait(device->Now(), false, sink);
        EXPECT_TRUE(sink.items.empty());
    };
    ASSERT_FALSE(full());
    press(SDLK_F11, KMOD_NONE);
    EXPECT_TRUE(full());
    // The other key undoes what F11 did, which shows that both toggle one state.
    press(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(full());
}

}  // namespace
