// The browser device. Everything the page does is asked for through the small functions of
// page.js (Module.web*), called here by EM_JS; the only call that suspends is WebSleep.
#include "web/web_device.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/pc_timer.h"
#include "vga/placement.h"
#include "web/narrate.h"
#include "web/web_keys.h"

// clang-format off
EM_JS(void, WebShow, (const uint32_t* rgba, int x, int y, int width, int height), {
    Module.webShow(rgba, x, y, width, height);
});
EM_ASYNC_JS(void, WebSleep, (double milliseconds), {
    await Module.webSleep(milliseconds);
});
EM_JS(int, WebTakeEvent, (int* numbers, char* text, int textSize), {
    return Module.webTakeEvent(numbers, text, textSize);
});
EM_JS(void, WebTone, (double now, double start, double frequency, double seconds), {
    Module.webTone(now, start, frequency, seconds);
});
EM_JS(void, WebSilence, (), {
    Module.webSilence();
});
EM_JS(int, WebKeep, (const char* name, const char* bytes, int length), {
    return Module.webKeep(UTF8ToString(name), bytes, length);
});
EM_JS(void, WebNarrate, (const char* text), {
    Module.webNarrate(UTF8ToString(text));
});
EM_JS(void, WebInputMode, (int mode), {
    Module.webInputMode(mode);
});
EM_JS(int, WebStorageRefused, (), {
    return Module.webStorageRefused ? 1 : 0;
});
EM_JS(int, WebRestartAsked, (), {
    return Module.webRestartAsked() ? 1 : 0;
});
EM_JS(void, WebTakeRestart, (char* text, int size), {
    stringToUTF8(Module.webTakeRestart(), text, size);
});
// The lock on the stored files that the page's other tabs take too: waits until it is held
// (held on until WebUnlockFiles).
EM_ASYNC_JS(void, WebLockFiles, (), {
    await Module.webLockFiles();
});
EM_JS(void, WebUnlockFiles, (), {
    Module.webUnlockFiles();
});
// The file in the data folder replaced by what the storage holds now (removed when it holds
// nothing).
EM_JS(void, WebFetch, (const char* name), {
    Module.webFetch(UTF8ToString(name));
});
// clang-format on

namespace {

constexpr const char* kDataFolder = "/morvanta";
constexpr const char* kKeptFiles[] = {"SOUND.DAT", "TOPSCORE.DAT"};

enum EventKind { kNoEvent = 0, kKeyEvent = 1, kMoveEvent = 2, kButtonEvent = 3 };
enum Modifier { kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8, kCapsLock = 16 };
// What the game reads while the page sleeps, for a tap on a touch screen: nothing in
// particular (time passes: a fall, tones, the computer's search), a key, a click, or a line
// through the line editor (whose cursor is the only one the PC shows).
enum InputMode { kBusy = 0, kKeys = 1, kClicks = 2, kLine = 3 };

int InputModeOf(const Frame& frame, bool idle) {
    if (!idle) return kBusy;
    if (frame.cursorVisible) return kLine;
    return frame.pointerVisible ? kClicks : kKeys;
}

DomKey KeyOf(const char* key, int modifiers) {
    DomKey press;
    press.key = key;
    press.shift = (modifiers & kShift) != 0;
    press.ctrl = (modifiers & kCtrl) != 0;
    press.alt = (modifiers & kAlt) != 0;
    press.meta = (modifiers & kMeta) != 0;
    press.capsLock = (modifiers & kCapsLock) != 0;
    return press;
}

// The file's bytes; false when it cannot be read (or is no regular file).
bool ReadWhole(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    char buffer[4096];
    for (ssize_t got; ok && (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            ok = false;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    return ok;
}

char keyText[64];

const WebDevice* shown = nullptr;  // the device whose picture the canvas holds
Narrator narrator;                 // the screen told to the page's screen reader
std::vector<uint8_t> frameDump;

}  // namespace

// What the canvas shows, for the page's tests: nine 32-bit numbers (rows, blink on, cursor
// visible, its row and column, pointer visible, its row and column, cursor phase on) and then
// each cell's code and attribute; they are rendered again outside and compared.
// Draws every cell again (the benchmark's full frame).
extern "C" EMSCRIPTEN_KEEPALIVE void WebRedrawAll() {
    if (shown != nullptr) const_cast<WebDevice*>(shown)->RedrawAll();
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebFrameDump() {
    frameDump.clear();
    if (shown == nullptr) return nullptr;
    shown->Dump(frameDump);
    return frameDump.data();
}

// The page asks, as a key goes down, what the key is: 0 the browser's, 1 the PC's, 2 the page's
// full screen. The key's name is in the buffer WebKeyText gives.
extern "C" EMSCRIPTEN_KEEPALIVE char* WebKeyText() {
    return keyText;
}
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyAction(int modifiers) {
    keyText[sizeof keyText - 1] = '\0';
    const DomKey press = KeyOf(keyText, modifiers);
    if (TogglesFullScreen(press)) return 2;
    return PcKeyOfDomKey(press).empty() ? 0 : 1;
}
// The picture's height at 4:3 for its 720 pixels' width (the page fits it to the stage).
extern "C" EMSCRIPTEN_KEEPALIVE int WebPictureShownHeight() {
    return PictureShownHeight(false);
}

WebDevice::WebDevice(const GlyphAtlas& atlas, bool mouse)
    : atlas_(atlas),
      mouse_(mouse),
      picture_(kPictureWidth * kPictureHeight, 0),
      rgba_(kPictureWidth * kPictureHeight, 0xFF000000u) {
    shown = this;
    for (const char* name : kKeptFiles) kept_.push_back(Kept{name, "", false, false});
    KeepFiles();  // what the storage held is known as kept
}

bool WebDevice::Present(const Frame& frame) {
    cursorPhase_ = CursorPhaseOn(Now());
    // The frame is kept with its own copy of the cells: the canvas keeps showing it after the
    // program has ended, whatever the PC's memory holds by then.
    shownVideo_ = *frame.video;
    lastFrame_ = frame;
    lastFrame_.video = &shownVideo_;
    haveFrame_ = true;
    Draw(lastFrame_);
    const std::string said = narrator.Look(shownVideo_);
    if (!said.empty()) WebNarrate(said.c_str());
    return true;
}

void WebDevice::Draw(const Frame& frame) {
    const int rows = frame.video->rows;
    const bool all = rows != rows_;
    if (all) {
        rows_ = rows;
        looks_.resize(static_cast<std::size_t>(rows) * kColumns);
    }
    const PixelRect changed =
        RenderChangedCells(frame, atlas_, cursorPhase_, all, looks_.data(), picture_.data());
    if (changed.width == 0) return;
    const int x = changed.x, y = changed.y, width = changed.width, tall = changed.height;
    for (int py = y; py < y + tall; ++py) {
        for (int px = x; px < x + width; ++px) {
            const uint32_t p = picture_[py * kPictureWidth + px];
            // 0x00RRGGBB to the canvas's bytes R, G, B, A (little-endian words).
            rgba_[py * kPictureWidth + px] =
                0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
        }
    }
    WebShow(rgba_.data(), x, y, width, tall);
}

void WebDevice::RedrawAll() {
    if (!haveFrame_) return;
    rows_ = 0;  // no cell known
    Draw(lastFrame_);
}

void WebDevice::Dump(std::vector<uint8_t>& out) const {
    if (!haveFrame_) return;
    const Frame& f = lastFrame_;
    const int32_t header[9] = {f.video->rows, f.blinkOn,       f.cursorVisible,
                               f.cursorRow,   f.cursorColumn,  f.pointerVisible,
                               f.pointerRow,  f.pointerColumn, cursorPhase_};
    const auto* bytes = reinterpret_cast<const uint8_t*>(header);
    out.assign(bytes, bytes + sizeof header);
    for (int row = 1; row <= f.video->rows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            out.push_back(f.video->At(row, column).code);
            out.push_back(f.video->At(row, column).attr);
        }
    }
}

double WebDevice::Now() {
    return emscripten_get_now() / 1000.0;
}

bool WebDevice::Deliver(InputSink* sink, bool& keyOrClick) {
    bool delivered = false;
    int numbers[8] = {};
    char text[64];
    for (int kind; (kind = WebTakeEvent(numbers, text, sizeof text)) != kNoEvent;) {
        if (kind == kKeyEvent) {
            const std::string key = PcKeyOfDomKey(KeyOf(text, numbers[0]));
            if (key.empty()) continue;
            keyOrClick = true;
            if (sink) sink->Key(key);
            delivered = true;
            continue;
        }
        // numbers: [button, pressed,] x, y, and the canvas's width and height on the page.
        const int* at = kind == kMoveEvent ? numbers : numbers + 2;
        int row = 1, column = 1;
        CellAt(PixelRect{0, 0, at[2], at[3]}, rows_ > 0 ? rows_ : 25, at[0], at[1], row, column);
        if (kind == kButtonEvent && numbers[1]) keyOrClick = true;
        if (!sink || !mouse_) continue;
        if (kind == kMoveEvent) {
            sink->MouseMoved(row, column);
        } else {
            const MouseButton button = numbers[0] == 0   ? MouseButton::Left
                                       : numbers[0] == 1 ? MouseButton::Middle
                                                         : MouseButton::Right;
            sink->MouseButtonChanged(button, numbers[1] != 0, row, column);
        }
        delivered = true;
    }
    return delivered;
}

void WebDevice::TellInputMode(int mode) {
    if (mode == inputMode_) return;
    inputMode_ = mode;
    WebInputMode(mode);
}

void WebDevice::Wait(double deadline, bool idle, InputSink& sink) {
    for (;;) {
        KeepFiles();
        WebUnlockFiles();
        // A new run asked for by the page: this one ends here, as a stop ends the program.
        if (RestartAsked()) {
            sink.Stop(kRestartStatus);
            return;
        }
        const double now = Now();
        // The cursor blinks on its own clock edge: the console sees no change in it.
        const bool cursorBlinks = haveFrame_ && lastFrame_.cursorVisible;
        if (cursorBlinks && CursorPhaseOn(now) != cursorPhase_) {
            cursorPhase_ = !cursorPhase_;
            Draw(lastFrame_);
        }
        bool keyOrClick = false;
        if (Deliver(&sink, keyOrClick) || now >= deadline) return;
        double until = deadline;
        if (cursorBlinks) until = std::min(until, NextCursorToggle(now));
        TellInputMode(InputModeOf(lastFrame_, idle && haveFrame_));
        // A timer only for an edge to come; none at all while nothing can happen.
        WebSleep(until >= 1e9 ? -1.0 : std::max(0.0, std::ceil((until - now) * 1000)));
        if (Now() >= deadline) {
            Deliver(&sink, keyOrClick);
            return;
        }
    }
}

void WebDevice::WaitForKeyOrClick() {
    KeepFiles();
    WebUnlockFiles();
    TellInputMode(kClicks);
    for (;;) {
        if (RestartAsked()) return;
        bool keyOrClick = false;
        Deliver(nullptr, keyOrClick);
        if (keyOrClick) return;
        WebSleep(-1.0);
    }
}

bool WebDevice::RestartAsked() const {
    return WebRestartAsked() != 0;
}

std::vector<std::string> WebDevice::TakeRestart() {
    // The page hands the new run's arguments over one a line.
    std::vector<char> text(4096, '\0');
    WebTakeRestart(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> arguments;
    std::string one;
    for (const char* at = text.data(); *at != '\0'; ++at) {
        if (*at != '\n') {
            one += *at;
            continue;
        }
        arguments.push_back(one);
        one.clear();
    }
    if (!one.empty()) arguments.push_back(one);
    return arguments;
}

void WebDevice::Tone(double start, double frequency, double seconds) {
    // A rest keeps its place on the timeline, so the page gets it too (frequency 0).
    WebTone(Now(), start, PcTimerFrequency(frequency), seconds);
}

void WebDevice::Silence() {
    WebSilence();
}

void WebDevice::KeepFiles() {
    for (Kept& file : kept_) KeepFile(file);
}

void WebDevice::KeepFile(Kept& file) {
    std::string bytes;
    const std::string path = std::string(kDataFolder) + "/" + file.name;
    const bool first = !file.looked;
    file.looked = true;
    if (!ReadWhole(path, bytes)) {
        file.exists = false;
        return;
    }
    if (file.exists && bytes == file.bytes) return;
    file.exists = true;
    file.bytes = bytes;
    if (first) return;  // what the storage held, put there by the page
    WebLockFiles();     // no other tab's save between its read and this one
    if (!WebKeep(file.name.c_str(), bytes.data(), static_cast<int>(bytes.size()))) {
        // Storage full or refused now: from here on the folder is a read-only disk.
        chmod(kDataFolder, 0555);
    }
}

// Before the game reads a kept file, and after it replaced one: its change kept, then the file
// as the storage holds it now, which another tab of the page may have saved since. The lock
// taken here is held until the game next waits, so that what the game reads, changes and
// writes back in between (a result entered into the top ten) is never another tab's loss.
void WebDevice::SyncDataFile(const std::string& name) {
    if (access(kDataFolder, W_OK) != 0) return;  // nothing is kept: the folder is all there is
    for (Kept& file : kept_) {
        if (file.name != name) continue;
        WebLockFiles();
        KeepFile(file);
        if (access(kDataFolder, W_OK) != 0) return;
        WebFetch(file.name.c_str());
        file.exists = ReadWhole(std::string(kDataFolder) + "/" + file.name, file.bytes);
    }
}

std::string PrepareDataFolder() {
    // page.js has made the folder and put in it what the storage held.
    if (WebStorageRefused()) chmod(kDataFolder, 0555);
    return kDataFolder;
}
