// The window device: SDL's event wait is the only place it sleeps, and it draws only the cells
// whose look changed (and the whole picture again on expose or resize).
#include "window.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "end_signals.h"
#include "printable.h"
#include "quiet_stderr.h"
#include "window_input.h"
#include "window_x11.h"

namespace {

// Room left for the window's title bar when the opening size is chosen.
constexpr int kTitleBarAllowance = 48;

int signalWriteFd = -1;  // the signal handler's end of the device's pipe
struct sigaction oldActions[std::size(kEndingSignals)];

// Hands the signal to the watcher thread (a pipe write is all a handler may safely do).
void OnSignal(int signal) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signal);
    if (signalWriteFd >= 0) (void)!write(signalWriteFd, &byte, 1);
    errno = saved;
}

// The environment's value of `name`; "" when unset.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The video driver the environment names: SDL's own variable, else X11 when only DISPLAY is
// set, Wayland when only WAYLAND_DISPLAY is; "" when both are (SDL then chooses).
std::string NamedDriver() {
    if (const std::string asked = Environment("SDL_VIDEODRIVER"); !asked.empty()) return asked;
    const bool x11 = !Environment("DISPLAY").empty();
    const bool wayland = !Environment("WAYLAND_DISPLAY").empty();
    if (x11 != wayland) return x11 ? "x11" : "wayland";
    return "";
}

// Why no window could be opened on the display the environment names.
std::string NoWindowOn(const std::string& driver) {
    const std::string x11 = "the X display '" + Printable(Environment("DISPLAY")) + "'";
    const std::string wayland =
        "the Wayland display '" + Printable(Environment("WAYLAND_DISPLAY")) + "'";
    if (driver == "x11") return "cannot open a window on " + x11;
    if (driver == "wayland") return "cannot open a window on " + wayland;
    if (driver.empty()) return "cannot open a window on " + x11 + " or " + wayland;
    return "cannot open a window with SDL's video driver '" + Printable(driver) + "'";
}

// The window's icon: every size on X11, elsewhere the largest through SDL (which sets one).
void GiveIcon(SDL_Window* window, const std::vector<WindowIconImage>& icons) {
    if (icons.empty() || SetServerWindowIcons(window, icons)) return;
    const WindowIconImage& largest = *std::max_element(
        icons.begin(), icons.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(largest.pixels), largest.size, largest.size, 32,
        largest.size * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

void ShowFailureBox(const std::string& reason) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "MORVANTA", reason.c_str(), nullptr);
}

WindowDevice::WindowDevice(WindowOptions options)
    : options_(std::move(options)), pixels_(kPictureWidth * kPictureHeight, 0) {
    clockStart_ = SDL_GetPerformanceCounter();
    lastFrame_.video = &lastVideo_;
}

WindowDevice::~WindowDevice() {
    Restore();
}

bool WindowDevice::Start(std::string& error) {
    if (window_ != nullptr) return true;
    SDL_SetHint(SDL_HINT_APP_NAME, "MORVANTA");  // as the sound server lists the program
    audio_.Init();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals end the game as in the terminal
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!LoadGlyphAtlas(options_.fontDir, atlas_, error)) return false;
    const std::string named = NamedDriver();
    if (named.empty() && Environment("DISPLAY").empty()) {
        error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    // Each driver SDL tries and finds no display for may say so on standard error (Wayland's
    // library about XDG_RUNTIME_DIR): only the one named is tried.
    if (!named.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, named.c_str());
    // The class that ties the window to its desktop entry. SDL 2 reads it from the environment
    // only, when the window is made; a class the user has set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    StartWindowWatch();
    bool started;
    {
        // X11's start says nothing of its own (and an X error that ends the program must be
        // heard); Wayland's library complains of no XDG_RUNTIME_DIR.
        std::optional<QuietStderr> quiet;
        if (named != "x11") quiet.emplace();
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        error = NoWindowOn(named);
        return false;
    }
    videoStarted_ = true;
    // SDL falls back on drivers that show nothing; they serve only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (asked == nullptr || std::strcmp(asked, driver) != 0) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = NoWindowOn(named);
        Restore();
        return false;
    }
    // The opening place: centred on the desktop's usable area with room for a title bar.
    const int shownHeight = PictureShownHeight(options_.squarePixels);
    SDL_Rect usable{0, 0, kPictureWidth, shownHeight + kTitleBarAllowance};
    SDL_GetDisplayUsableBounds(0, &usable);
    WindowSize size{kPictureWidth * options_.scale, shownHeight * options_.scale};
    if (options_.scale <= 0) {
        size = OpeningSize(usable.w, usable.h - kTitleBarAllowance, options_.squarePixels);
    }
    const SDL_Rect place{usable.x + (usable.w - size.width) / 2,
                         usable.y + std::max(0, usable.h - size.height - kTitleBarAllowance) / 2,
                         size.width, size.height};
    WindowDrawing drawing = options_.drawing;
    if (drawing == WindowDrawing::Automatic) {
        const bool ownPixels = driver != nullptr && (std::strcmp(driver, "x11") == 0 ||
                                                     std::strcmp(driver, "offscreen") == 0);
        drawing = ownPixels ? WindowDrawing::Surface : WindowDrawing::Renderer;
    }
    // A window whose pixels are not plain 0x00RRGGBB words is drawn through the renderer.
    bool open = OpenWindow(place, drawing);
    if (!open && drawing == WindowDrawing::Surface) {
        CloseWindow();
        open = OpenWindow(place, WindowDrawing::Renderer);
    }
    if (!open || !StartSignals()) {
        error = std::string("cannot open a window: ") + Printable(SDL_GetError());
        Restore();
        return false;
    }
    WatchWindowLoss(window_);
    GiveIcon(window_, options_.icons);
    SDL_SetWindowMinimumSize(window_, kLeastWindowSize.width, kLeastWindowSize.height);
    SDL_StartTextInput();
    if (texture_ != nullptr) {
        SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kPictureWidth * sizeof(uint32_t));
    }
    ShowAll();
    // Where the desktop's pointer already is counts as handed on: the window opening under
    // it is no move of the mouse.
    bool inside = false;
    int x = 0, y = 0;
    if (ServerPointerInWindow(inside, x, y) && inside) PointerCell(x, y, mouseRow_, mouseColumn_);
    return true;
}

bool WindowDevice::OpenWindow(const SDL_Rect& place, WindowDrawing drawing) {
    drawing_ = drawing;
    // The window's own pixels, not a texture of SDL's own behind them.
    if (drawing == WindowDrawing::Surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(options_.title.c_str(), place.x, place.y, place.w, place.h,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return false;
    if (drawing == WindowDrawing::Surface) {
        const SDL_Surface* surface = SDL_GetWindowSurface(window_);
        const SDL_PixelFormat* f = surface != nullptr ? surface->format : nullptr;
        return f != nullptr && f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 &&
               f->Gmask == 0xFF00 && f->Bmask == 0xFF && f->Amask == 0;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     kPictureWidth, kPictureHeight);
    }
    if (texture_ == nullptr) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

void WindowDevice::CloseWindow() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    surface_ = nullptr;
    surfaceWidth_ = surfaceHeight_ = 0;
}

void WindowDevice::Restore() {
    audio_.Shutdown();
    StopSignals();
    CloseWindow();
    FlushWindowWatch();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
    StopWatchingWindowLoss();
    shownRows_ = 0;
}

// Signals reach the event wait as SDL events: the handler writes the signal's number into a
// pipe, and a thread that blocks every signal turns each byte into an event.
bool WindowDevice::StartSignals() {
    signalEvent_ = SDL_RegisterEvents(1);
    if (signalEvent_ == static_cast<uint32_t>(-1) || pipe2(signalPipe_, O_CLOEXEC) != 0) {
        return false;
    }
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    signalWatcher_ = std::thread([read = signalPipe_[0], type = signalEvent_] {
        for (;;) {
            unsigned char byte = 0;
            ssize_t n = ::read(read, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || byte == 0) return;  // 0: the device is closing
            SDL_Event event{};
            event.type = type;
            event.user.code = byte;
            SDL_PushEvent(&event);
        }
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    signalWriteFd = signalPipe_[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &action, &oldActions[i]);
    return true;
}

void WindowDevice::StopSignals() {
    if (signalPipe_[1] < 0) return;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &oldActions[i], nullptr);
    signalWriteFd = -1;
    unsigned char end = 0;
    (void)!write(signalPipe_[1], &end, 1);
    if (signalWatcher_.joinable()) signalWatcher_.join();
    close(signalPipe_[0]);
    close(signalPipe_[1]);
    signalPipe_[0] = signalPipe_[1] = -1;
}

// ---- Output -----------------------------------------------------------------------------------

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
    const Placement p = PicturePlacement();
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
        Placement p = PicturePlacement();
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
    Placement p = PicturePlacement();
    SDL_Rect to{p.x, p.y, p.width, p.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    SDL_RenderPresent(renderer_);
    ++draws_;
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

Placement WindowDevice::PicturePlacement() const {
    int width = 0, height = 0;
    OutputSize(width, height);
    return PlacePicture(width, height, options_.squarePixels);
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
    Placement p = PicturePlacement();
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

// Full screen and back. Without a window manager to make it so, SDL would take the window for
// the desktop's size while it stays as it was: then nothing changes.
void WindowDevice::ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full && FullScreenRefused()) return;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    ShowAll();
}

// ---- Time, input, sound -----------------------------------------------------------------------

double WindowDevice::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - clockStart_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void WindowDevice::Wait(double deadline, bool, InputSink& sink) {
    for (;;) {
        double now = Now();
        audio_.CloseIfQuiet(now);
        // The cursor blinks on its own clock edge: the console sees no change in it.
        const bool cursorBlinks = haveFrame_ && lastFrame_.cursorVisible;
        if (cursorBlinks && CursorPhaseOn(now) != cursorPhase_) {
            cursorPhase_ = !cursorPhase_;
            Draw(lastFrame_);
        }
        double until = std::min(deadline, audio_.CloseTime());
        if (cursorBlinks) until = std::min(until, NextCursorToggle(now));
        SDL_Event event;
        int got;
        if (until <= now) {
            got = SDL_PollEvent(&event);
            ++polls_;
        } else if (until >= 1e9) {
            got = SDL_WaitEvent(&event);
            ++wakeups_;
        } else {
            // SDL counts the timeout on a millisecond clock that it reads truncated, so it may
            // end up to a millisecond early: one more, or the edge would cost a second wake-up.
            double milliseconds = std::min(std::ceil((until - now) * 1000) + 1, 1e9);
            got = SDL_WaitEventTimeout(&event, static_cast<int>(milliseconds));
            ++wakeups_;
            if (!got && Now() < until) ++earlyWakeups_;
        }
        bool delivered = false;
        for (; got; got = SDL_PollEvent(&event)) delivered |= Handle(event, sink);
        if (WindowLost()) {
            sink.Stop(0);  // destroyed by another client: as the close button
            return;
        }
        if (delivered || Now() >= deadline) return;
    }
}

// One event; true when the sink was given something.
bool WindowDevice::Handle(const SDL_Event& event, InputSink& sink) {
    if (int width = 0, height = 0; NoteWindowEvent(event, width, height) &&
                                   (width != windowWidth_ || height != windowHeight_)) {
        ShowAll();
    }
    if (event.type == signalEvent_) {
        sink.Stop(128 + event.user.code);
        return true;
    }
    switch (event.type) {
        case SDL_QUIT:
            sink.Stop(0);  // the close button: as Esc between turns
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    ShowAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    BringDesktopPointer();
                    break;
                default:
                    break;
            }
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            if (TogglesFullScreen(key.sym, key.mod)) {
                if (event.key.repeat == 0) ToggleFullScreen();
                return false;
            }
            if (Interrupts(key.sym, key.mod)) {
                sink.Stop(128 + SIGINT);
                return true;
            }
            std::string pcKey = PcKeyOfPress(key.sym, key.mod);
            if (pcKey.empty()) return false;
            sink.Key(pcKey);
            return true;
        }
        case SDL_TEXTINPUT: {
            bool capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
            std::vector<std::string> keys = PcKeysOfText(event.text.text, capsLock);
            for (const std::string& key : keys) sink.Key(key);
            return !keys.empty();
        }
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            Reupload(event.type == SDL_RENDER_DEVICE_RESET);
            return false;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return HandleMouse(event, sink);
        default:
            return false;
    }
}

bool WindowDevice::HandleMouse(const SDL_Event& event, InputSink& sink) {
    const bool motion = event.type == SDL_MOUSEMOTION;
    int x = motion ? event.motion.x : event.button.x;
    int y = motion ? event.motion.y : event.button.y;
    int row = 1, column = 1;
    PointerCell(x, y, row, column);
    if (!options_.mouse) return false;
    if (motion) {
        if (row == mouseRow_ && column == mouseColumn_) return false;
        mouseRow_ = row;
        mouseColumn_ = column;
        placementPending_ = false;  // the pointer goes where the mouse has been moved
        sink.MouseMoved(row, column);
        return true;
    }
    MouseButton button;
    switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            button = MouseButton::Left;
            break;
        case SDL_BUTTON_RIGHT:
            button = MouseButton::Right;
            break;
        case SDL_BUTTON_MIDDLE:
            button = MouseButton::Middle;
            break;
        default:
            return false;
    }
    mouseRow_ = row;
    mouseColumn_ = column;
    placementPending_ = false;
    sink.MouseButtonChanged(button, event.type == SDL_MOUSEBUTTONDOWN, row, column);
    return true;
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
    Placement p = PicturePlacement();
    bool over = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
    if (over == desktopCursorShown_) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        desktopCursorShown_ = !over;
    }
    CellAt(p, shownRows_ > 0 ? shownRows_ : 25, x, y, row, column);
}

void WindowDevice::Tone(double start, double frequency, double seconds) {
    audio_.Tone(start, frequency, seconds, Now());
}

void WindowDevice::Silence() {
    audio_.Silence(Now());
}
