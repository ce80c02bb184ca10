// The window's output: each frame presented into the picture, the changed cells scaled into
// the window's own pixels (or the whole picture through SDL's renderer), the window read back,
// and the desktop's pointer brought where the game puts the PC's. Only the cells whose look
// changed are redrawn, and only their rectangle is handed on: into the window's own pixels on
// X11 and the offscreen driver, through SDL's renderer elsewhere. The desktop's pointer moves
// only while the window has the keyboard and the pointer is over it.
#include <algorithm>

#include "vga/placement.h"
#include "window/window.h"
#include "window/window_x11.h"

bool WindowDevice::Present(const Frame& frame) {
    lastVideo_ = *frame.video;
    lastFrame_ = frame;
    lastFrame_.video = &lastVideo_;
    haveFrame_ = true;
    cursorPhase_ = CursorPhaseOn(Now());
    Draw(lastFrame_);
    if (frame.pointerPlacements != placementsSeen_) {
        placementsSeen_ = frame.pointerPlacements;
        placementPending_ = true;
    }
    BringDesktopPointer();
    return true;
}

// The game has put the pointer somewhere: the desktop's pointer is brought there too, so that
// the two agree, but only while the window has the keyboard and the pointer is over it (never
// taken from elsewhere). Until then, or a move of the mouse, the placement waits.
void WindowDevice::BringDesktopPointer() {
    if (!placementPending_ || !lastFrame_.pointerVisible || !options_.mouse || window_ == nullptr ||
        (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) {
        return;
    }
    bool inside = false;
    int x = 0, y = 0;
    if (!ServerPointerInWindow(inside, x, y)) {
        inside = SDL_GetMouseFocus() == window_;
        SDL_GetMouseState(&x, &y);
    }
    if (!inside) return;
    placementPending_ = false;
    const int row = lastFrame_.pointerRow, column = lastFrame_.pointerColumn;
    int atRow = 0, atColumn = 0;
    PointerCell(x, y, atRow, atColumn);
    if (atRow == row && atColumn == column) return;
    // The middle of the cell, in window coordinates.
    const PixelRect p = PicturePlacement();
    int width = 1, height = 1;
    OutputSize(width, height);
    const int cellHeight = CellHeight(lastFrame_.video->rows);
    const long px =
        (2L * ((column - 1) * kCellWidth) + kCellWidth) * p.width / (2L * kPictureWidth);
    const long py = (2L * ((row - 1) * cellHeight) + cellHeight) * p.height / (2L * kPictureHeight);
    const int toX = static_cast<int>((p.x + px) * std::max(windowWidth_, 1) / std::max(width, 1));
    const int toY = static_cast<int>((p.y + py) * std::max(windowHeight_, 1) / std::max(height, 1));
    // Motion already queued is from before: it would take the game's pointer back.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    SDL_WarpMouseInWindow(window_, toX, toY);
    mouseRow_ = row;
    mouseColumn_ = column;
}

// Draws the cells whose look changed into the picture, and shows it when any did.
void WindowDevice::Draw(const Frame& frame) {
    const int rows = frame.video->rows;
    const PixelRect changed = RenderChangedCells(frame, atlas_, cursorPhase_, rows != shownRows_,
                                                 shown_.data(), pixels_.data());
    shownRows_ = rows;
    if (changed.width > 0) Show(changed, false);
}

void WindowDevice::ShowAll() {
    Show({}, true);
}

// The picture, scaled and centred between black bars, on the window.
void WindowDevice::Show(const PixelRect& changed, bool all) {
    if (window_ == nullptr || WindowLost()) return;
    if (all) MeasureWindow();
    if (drawing_ == WindowDrawing::Surface) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return;
        // New pixels (the window was resized, or went full screen): all of it, bars and all.
        if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
            if (!all) MeasureWindow();
            all = true;
            surface_ = surface;
            surfaceWidth_ = surface->w;
            surfaceHeight_ = surface->h;
        }
        // Laid out for the window as it is, which SDL's pixels may outsize (full screen asked
        // for and not given): what lies beyond the window is never seen.
        PixelRect p = PicturePlacement();
        auto* out = static_cast<uint32_t*>(surface->pixels);
        const int pitch = surface->pitch / static_cast<int>(sizeof(uint32_t));
        if (all) {
            SDL_FillRect(surface, nullptr, 0);
            ScalePicture(p, pixels_.data(), {0, 0, kPictureWidth, kPictureHeight}, out, pitch);
            SDL_UpdateWindowSurface(window_);
        } else {
            PixelRect shown = ScalePicture(p, pixels_.data(), changed, out, pitch);
            if (shown.width == 0) return;
            SDL_Rect rect{shown.x, shown.y, shown.width, shown.height};
            SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        }
        ++draws_;
        return;
    }
    if (renderer_ == nullptr || texture_ == nullptr) return;
    if (!all) {
        SDL_Rect rect{changed.x, changed.y, changed.width, changed.height};
        SDL_UpdateTexture(texture_, &rect, pixels_.data() + rect.y * kPictureWidth + rect.x,
                          kPictureWidth * sizeof(uint32_t));
    }
    PixelRect p = PicturePlacement();
    SDL_Rect to{p.x, p.y, p.width, p.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    SDL_RenderPresent(renderer_);
    ++draws_;
}

bool WindowDevice::ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (drawing_ == WindowDrawing::Surface) {
        SDL_Surface* surface = window_ != nullptr ? SDL_GetWindowSurface(window_) : nullptr;
        if (surface == nullptr) return false;
        if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
            ShowAll();
        }
        width = surface->w;
        height = surface->h;
        pixels.assign(static_cast<size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                  static_cast<long>(y) * surface->pitch);
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFF;
        }
        return true;
    }
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        return false;
    }
    PixelRect p = PicturePlacement();
    SDL_Rect to{p.x, p.y, p.width, p.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                     width * static_cast<int>(sizeof(uint32_t))) == 0;
    SDL_RenderPresent(renderer_);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return read;
}

// The renderer lost what it held (a graphics driver reset): the whole picture again.
void WindowDevice::Reupload(bool textureLost) {
    if (renderer_ == nullptr) {
        ShowAll();
        return;
    }
    if (textureLost) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     kPictureWidth, kPictureHeight);
        if (texture_ == nullptr) return;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kPictureWidth * sizeof(uint32_t));
    ShowAll();
}
