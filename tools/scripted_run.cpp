// The game on the headless device, run to a screen.
#include "tools/scripted_run.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/pc.h"
#include "src/morvanta.h"
#include "vga/picture.h"

// Plays the game in a temporary directory and keeps its last screen as a value: RunToScreen copies
// out frame and video memory, and Render points a copy of that frame at the saved memory to draw
// it in whichever phases are asked for.
std::vector<uint32_t> Screenshot::Render(const GlyphAtlas& atlas, bool blinkOn,
                                         bool cursorOn) const {
    Frame f = frame;
    f.video = &video;
    f.blinkOn = blinkOn;
    std::vector<uint32_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    RenderFrame(f, atlas, cursorOn, pixels.data());
    return pixels;
}

Screenshot RunToScreen(const std::function<void(HeadlessDevice&)>& script, bool mouse,
                       const DataFiles& files) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::string dir = (std::filesystem::temp_directory_path() / "morvanta-run-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure the result is an empty Screenshot with status
    // -1.
    if (mkdtemp(dir.data()) == nullptr) return {};
    std::filesystem::current_path(dir);
    for (const auto& [name, bytes] : files) std::ofstream(name, std::ios::binary) << bytes;

    HeadlessDevice device;
    device.SetMouseAvailable(mouse);
    script(device);
    ResetRun();
    AttachDevice(&device);
    Screenshot shot;
    try {
        RunGame();
    } catch (const ProgramEnd& end) {
        shot.status = end.status;
    } catch (const ScriptEnded&) {
    }
    shot.frame = CurrentFrame();
    shot.video = Video();
    // Dropped so the result holds no pointer to the game's video memory; Render sets its own.
    shot.frame.video = nullptr;
    AttachDevice(nullptr);

    // Leaves the directory before removing it; a failed removal doesn't affect the result.
    std::filesystem::current_path(before);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return shot;
}
