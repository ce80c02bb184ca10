// The window device's ground, which the rest of it stands on: its clock and tones, the
// window's size, the picture's place in it and the cell under a window point. Above it, each
// calling only those below: the drawing (window_output.cpp), the event wait and its events
// (window_events.cpp), the start and the end (window_start.cpp).
#include "window/window.h"

#include <algorithm>
#include <utility>

#include "vga/placement.h"
#include "window/window_x11.h"

WindowDevice::WindowDevice(WindowOptions options)
    : options_(std::move(options)), pixels_(kPictureWidth * kPictureHeight, 0) {
    clockStart_ = SDL_GetPerformanceCounter();
    lastFrame_.video = &lastVideo_;
}

double WindowDevice::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - clockStart_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void WindowDevice::Tone(double start, double frequency, double seconds) {
    audio_.Tone(start, frequency, seconds, Now());
}

void WindowDevice::Silence() {
    audio_.Silence(Now());
}

bool WindowDevice::OutputSize(int& width, int& height) const {
    width = height = 0;
    if (renderer_ != nullptr) return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0;
    if (window_ == nullptr) return false;
    if (surfaceWidth_ > 0 && windowWidth_ > 0) {
        width = std::min(surfaceWidth_, windowWidth_);
        height = std::min(surfaceHeight_, windowHeight_);
        return true;
    }
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    return true;
}

// The window's size as the X server has it (SDL's own elsewhere), in window coordinates.
void WindowDevice::MeasureWindow() {
    if (window_ == nullptr) return;
    if (!ServerWindowSize(windowWidth_, windowHeight_)) {
        SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    }
}

PixelRect WindowDevice::PicturePlacement() const {
    int width = 0, height = 0;
    OutputSize(width, height);
    return PlacePicture(width, height, options_.squarePixels);
}

// The cell under window point (x, y); the desktop's pointer is hidden while it is over the
// picture (the PC draws its own).
void WindowDevice::PointerCell(int x, int y, int& row, int& column) {
    int windowWidth = windowWidth_, windowHeight = windowHeight_, width = 1, height = 1;
    if (windowWidth <= 0) SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    OutputSize(width, height);
    if (windowWidth > 0 && windowHeight > 0) {
        x = static_cast<int>(static_cast<long>(x) * width / windowWidth);
        y = static_cast<int>(static_cast<long>(y) * height / windowHeight);
    }
    PixelRect p = PicturePlacement();
    bool over = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
    if (over == desktopCursorShown_) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        desktopCursorShown_ = !over;
    }
    CellAt(p, shownRows_ > 0 ? shownRows_ : 25, x, y, row, column);
}
