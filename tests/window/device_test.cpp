// The window device's drawing: only on change, expose or resize, the cursor blinking on its own
// clock, the desktop's pointer hidden over the picture, the picture scaled between black bars.
#include <gtest/gtest.h>

#include "tests/support/window_fixture.h"

namespace {

// Each case once for each way the picture reaches the window.
class WindowDeviceTest : public WindowTest, public ::testing::WithParamInterface<WindowDrawing> {
  protected:
    void OpenAtScaleOne() {
        WindowOptions options;
        options.scale = 1;
        options.drawing = GetParam();
        Open(options);
        ASSERT_EQ(device->Drawing(), GetParam());
    }
};

Frame FrameOf(const VideoMemory& video) {
    Frame frame;
    frame.video = &video;
    return frame;
}

TEST_P(WindowDeviceTest, DrawsOnlyWhatChangedAndNothingForTheSameFrame) {
    ASSERT_NO_FATAL_FAILURE(OpenAtScaleOne());
    VideoMemory video;
    device->Present(FrameOf(video));
    uint64_t draws = device->Draws();
    device->Present(FrameOf(video));
    EXPECT_EQ(device->Draws(), draws);  // unchanged: not drawn
    video.At(3, 3) = Cell{'X', 0x1F};
    device->Present(FrameOf(video));
    EXPECT_EQ(device->Draws(), draws + 1);
    // A blinking cell presented in the other phase is drawn; a blinking blank is not.
    video.At(3, 3).attr |= 0x80;
    Frame dark = FrameOf(video);
    dark.blinkOn = false;
    device->Present(dark);
    EXPECT_EQ(device->Draws(), draws + 2);
    video.At(3, 3) = Cell{' ', 0x9F};
    device->Present(FrameOf(video));
    uint64_t before = device->Draws();
    device->Present(dark);
    EXPECT_EQ(device->Draws(), before);
    // Nor a blinking glyph in its own background colour, nor a blank of another code.
    video.At(3, 3) = Cell{'X', 0x91};
    device->Present(FrameOf(video));
    before = device->Draws();
    device->Present(dark);
    video.At(3, 3) = Cell{0, 0x91};
    device->Present(dark);
    EXPECT_EQ(device->Draws(), before);
}

TEST_P(WindowDeviceTest, ExposeResetAndResizeDrawTheLastPictureAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenAtScaleOne());
    VideoMemory video;
    video.At(1, 1) = Cell{0xDB, 0x0F};
    device->Present(FrameOf(video));
    RecordingSink sink;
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

    SDL_SetWindowSize(device->Window(), 1440, 1080);
    device->Wait(device->Now() + 0.05, false, sink);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadWindow(width, height);
    ASSERT_EQ(width, 1440);
    ASSERT_EQ(height, 1080);
    // Cell (1, 1) is 18 x 43.2 pixels at twice the size and 4:3: white, nearest neighbour.
    EXPECT_EQ(pixels[0], 0xFFFFFFu);
    EXPECT_EQ(pixels[42 * 1440 + 17], 0xFFFFFFu);
    EXPECT_EQ(pixels[44 * 1440 + 17], 0x000000u);
    EXPECT_EQ(pixels[42 * 1440 + 18], 0x000000u);
}

// The picture at 4:3 in a wider window: black bars beside it, the picture's own colours inside.
TEST_P(WindowDeviceTest, PictureSitsCentredBetweenBlackBars) {
    ASSERT_NO_FATAL_FAILURE(OpenAtScaleOne());
    VideoMemory video;
    video.rows = 50;
    for (Cell& cell : video.cells) cell = Cell{0x00, 0x10};  // all blue
    device->Present(FrameOf(video));
    SDL_SetWindowSize(device->Window(), 1000, 540);
    RecordingSink sink;
    device->Wait(device->Now() + 0.05, false, sink);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadWindow(width, height);
    ASSERT_EQ(width, 1000);
    int wrong = 0;
    for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; ++x) {
            uint32_t expected = x >= 140 && x < 860 ? 0x0000AA : 0x000000;
            wrong += pixels[y * width + x] != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(WindowDeviceTest, CursorBlinksOnItsOwnWhileThePcWaits) {
    ASSERT_NO_FATAL_FAILURE(OpenAtScaleOne());
    VideoMemory video;
    Frame frame = FrameOf(video);
    frame.cursorVisible = true;
    frame.cursorRow = 10;
    frame.cursorColumn = 10;
    device->Present(frame);
    uint64_t draws = device->Draws();
    RecordingSink sink;
    const double deadline = device->Now() + 0.3;  // at least two of its edges
    while (device->Now() < deadline) device->Wait(deadline, true, sink);
    EXPECT_GE(device->Draws(), draws + 1);
    // Without a cursor, the same wait draws nothing.
    frame.cursorVisible = false;
    device->Present(frame);
    draws = device->Draws();
    const double later = device->Now() + 0.3;
    while (device->Now() < later) device->Wait(later, true, sink);
    EXPECT_EQ(device->Draws(), draws);
}

TEST_P(WindowDeviceTest, DesktopPointerHiddenOverThePictureOnly) {
    ASSERT_NO_FATAL_FAILURE(OpenAtScaleOne());
    SDL_SetWindowSize(device->Window(), 1000, 540);
    RecordingSink sink;
    device->Wait(device->Now() + 0.05, false, sink);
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
    moveTo(859, 539);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_P(WindowDeviceTest, F11AndAltEnterToggleFullScreen) {
    ASSERT_NO_FATAL_FAILURE(OpenAtScaleOne());
    auto full = [&] {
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
    press(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(full());
}

// Cells changed one present after another, at a size that is no whole multiple, leave the
// window as one present of the last screen does: a part drawn on its own joins the rest
// without a seam or a stale pixel.
TEST_P(WindowDeviceTest, ChangesDrawnInPartsLeaveTheWholePicture) {
    ASSERT_NO_FATAL_FAILURE(OpenAtScaleOne());
    RecordingSink sink;
    SDL_SetWindowSize(device->Window(), 1037, 781);
    device->Wait(device->Now() + 0.05, false, sink);
    VideoMemory video;
    video.rows = 50;
    for (Cell& cell : video.cells) cell = Cell{0xB1, 0x1E};
    Frame frame = FrameOf(video);
    device->Present(frame);
    const Cell changes[][3] = {{Cell{'A', 0x4F}, Cell{0xC4, 0x0A}, Cell{' ', 0x20}},
                               {Cell{'Z', 0x70}, Cell{0xCD, 0x1F}, Cell{0xDB, 0x8C}}};
    for (const auto& change : changes) {
        video.At(12, 5) = change[0];
        video.At(25, 40) = change[1];
        video.At(30, 61) = change[2];
        for (int column = 10; column <= 30; ++column) video.At(33, column) = change[1];
        device->Present(frame);
    }
    frame.blinkOn = false;  // the blinking cell's other phase, drawn on its own
    device->Present(frame);
    int width = 0, height = 0;
    const std::vector<uint32_t> parts = ReadWindow(width, height);

    WindowOptions options;
    options.scale = 1;
    options.drawing = GetParam();
    WindowDevice whole(options);
    std::string error;
    ASSERT_TRUE(whole.Start(error)) << error;
    whole.Present(frame);  // then resized: the whole picture drawn at once
    SDL_SetWindowSize(whole.Window(), 1037, 781);
    whole.Wait(whole.Now() + 0.05, false, sink);
    std::vector<uint32_t> expected;
    int expectedWidth = 0, expectedHeight = 0;
    ASSERT_TRUE(whole.ReadWindow(expected, expectedWidth, expectedHeight));
    whole.Restore();
    ASSERT_EQ(width, expectedWidth);
    ASSERT_EQ(height, expectedHeight);
    int wrong = 0;
    for (size_t i = 0; i < parts.size(); ++i) wrong += parts[i] != expected[i];
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Drawings, WindowDeviceTest,
                         ::testing::Values(WindowDrawing::Surface, WindowDrawing::Renderer),
                         [](const ::testing::TestParamInfo<WindowDrawing>& drawing) {
                             return drawing.param == WindowDrawing::Surface ? "surface"
                                                                            : "renderer";
                         });

}  // namespace
