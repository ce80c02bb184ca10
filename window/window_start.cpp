// The window's start and end: SDL's video on the driver the environment names, the window and
// its renderer (or its own pixels), its place, icon and class; and all of it closed again.
// SDL's video driver is chosen from DISPLAY and WAYLAND_DISPLAY; the window's class is the
// desktop entry's name (SDL_VIDEO_X11_WMCLASS), its icon the sizes main hands it
// (window_icons.h). Also the message box of a failure (ShowFailureBox).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/printable.h"
#include "console/quiet_stderr.h"
#include "vga/placement.h"
#include "window/window.h"
#include "window/window_font.h"
#include "window/window_x11.h"

namespace {

// Room left for the window's title bar when the opening size is chosen.
constexpr int kTitleBarAllowance = 48;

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

// Names SDL's video driver for the display the environment names, and the window's class. False,
// with the reason, when no display is named.
bool NameVideoDriver(std::string& named, std::string& error) {
    named = NamedDriver();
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
    return true;
}

// Starts SDL's video on the driver named ("": SDL's choice).
bool InitVideo(const std::string& named) {
    // X11's start says nothing of its own (and an X error that ends the program must be
    // heard); Wayland's library complains of no XDG_RUNTIME_DIR.
    std::optional<QuietStderr> quiet;
    if (named != "x11") quiet.emplace();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// SDL falls back on drivers that show nothing; they serve only when asked for by name.
bool ShowsNothing(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && (asked == nullptr || std::strcmp(asked, driver) != 0) &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The opening place: centred on the desktop's usable area with room for a title bar.
SDL_Rect OpeningPlace(const WindowOptions& options) {
    const int shownHeight = PictureShownHeight(options.squarePixels);
    SDL_Rect usable{0, 0, kPictureWidth, shownHeight + kTitleBarAllowance};
    SDL_GetDisplayUsableBounds(0, &usable);
    WindowSize size{kPictureWidth * options.scale, shownHeight * options.scale};
    if (options.scale <= 0) {
        size = OpeningSize(usable.w, usable.h - kTitleBarAllowance, options.squarePixels);
    }
    return SDL_Rect{usable.x + (usable.w - size.width) / 2,
                    usable.y + std::max(0, usable.h - size.height - kTitleBarAllowance) / 2,
                    size.width, size.height};
}

// How the picture reaches the window on this video driver, unless the options say.
WindowDrawing DrawingOn(const char* driver, WindowDrawing asked) {
    if (asked != WindowDrawing::Automatic) return asked;
    const bool ownPixels = driver != nullptr && (std::strcmp(driver, "x11") == 0 ||
                                                 std::strcmp(driver, "offscreen") == 0);
    return ownPixels ? WindowDrawing::Surface : WindowDrawing::Renderer;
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

WindowDevice::~WindowDevice() {
    Restore();
}

bool WindowDevice::Start(std::string& error) {
    if (window_ != nullptr) return true;
    PrepareSdl();
    if (!LoadGlyphAtlas(options_.fontDir, atlas_, error)) return false;
    if (!StartVideo(error)) return false;
    const WindowDrawing drawing = DrawingOn(SDL_GetCurrentVideoDriver(), options_.drawing);
    if (!OpenWindow(OpeningPlace(options_), drawing) || !StartSignals()) {
        error = std::string("cannot open a window: ") + Printable(SDL_GetError());
        Restore();
        return false;
    }
    FinishOpening();
    return true;
}

// SDL's settings before any of it starts, and the audio made ready.
void WindowDevice::PrepareSdl() {
    SDL_SetHint(SDL_HINT_APP_NAME, "MORVANTA");  // as the sound server lists the program
    audio_.Init();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals end the game as in the terminal
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

// SDL's video on the driver the environment names, with the watch of the X server in place.
// False, with the reason, when there is no display to show a window on.
bool WindowDevice::StartVideo(std::string& error) {
    std::string named;
    if (!NameVideoDriver(named, error)) return false;
    StartWindowWatch();
    if (!InitVideo(named)) {
        error = NoWindowOn(named);
        return false;
    }
    videoStarted_ = true;
    if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
        error = NoWindowOn(named);
        Restore();
        return false;
    }
    return true;
}

// Opens the window at `place`, drawn as asked.
bool WindowDevice::OpenWindow(const SDL_Rect& place, WindowDrawing drawing) {
    // A window whose pixels are not plain 0x00RRGGBB words is drawn through the renderer.
    bool open = TryOpenWindow(place, drawing);
    if (!open && drawing == WindowDrawing::Surface) {
        CloseWindow();
        open = TryOpenWindow(place, WindowDrawing::Renderer);
    }
    return open;
}

// One try at the window drawn as asked: false when it, or what draws it, cannot be had.
bool WindowDevice::TryOpenWindow(const SDL_Rect& place, WindowDrawing drawing) {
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

// The open window made the game's: watched, its icon and least size given, text input on, and
// the picture shown.
void WindowDevice::FinishOpening() {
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
