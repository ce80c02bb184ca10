// The window renderer's picture of a frame the page dumped (web/web_device.cpp WebFrameDump):
// the glyphs read from fonts-pc at run time as the window reads them, the cells drawn by the
// same renderer. Writes 720 x 400 pixels as R, G, B, A bytes, for the web tests to compare with
// the canvas. Usage: render_frame DUMP OUTPUT
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/program_options.h"
#include "vga/picture.h"
#include "window/window_font.h"

int main(int argc, char** argv) {
    std::vector<std::string> operands;
    const int status = ReadProgramOptions(
        argc, argv,
        "Usage: render_frame DUMP OUTPUT\n"
        "Draws a frame the page dumped with the window's renderer: 720 x 400 R, G, B, A bytes.\n"
        "  -h, --help  this help\n",
        {}, operands, 2, 2);
    if (status >= 0) return status;
    std::ifstream in(operands[0].c_str(), std::ios::binary);
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t h[9];
    if (dump.size() < sizeof h) {
        std::fprintf(stderr, "render_frame: the dump is too short\n");
        return 1;
    }
    std::memcpy(h, dump.data(), sizeof h);
    VideoMemory video;
    video.rows = h[0];
    if ((video.rows != 25 && video.rows != 50) ||
        dump.size() != sizeof h + static_cast<std::size_t>(video.rows) * kColumns * 2) {
        std::fprintf(stderr, "render_frame: the dump is not a frame\n");
        return 1;
    }
    for (int i = 0; i < video.rows * kColumns; ++i) {
        video.cells[i].code = static_cast<uint8_t>(dump[sizeof h + 2 * i]);
        video.cells[i].attr = static_cast<uint8_t>(dump[sizeof h + 2 * i + 1]);
    }
    Frame frame;
    frame.video = &video;
    frame.blinkOn = h[1] != 0;
    frame.cursorVisible = h[2] != 0;
    frame.cursorRow = h[3];
    frame.cursorColumn = h[4];
    frame.pointerVisible = h[5] != 0;
    frame.pointerRow = h[6];
    frame.pointerColumn = h[7];
    GlyphAtlas atlas;
    std::string error;
    if (!LoadGlyphAtlas("", atlas, error)) {
        std::fprintf(stderr, "render_frame: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> pixels(kPictureWidth * kPictureHeight);
    RenderFrame(frame, atlas, h[8] != 0, pixels.data());
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (uint32_t p : pixels) {
        rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                 static_cast<uint8_t>(p), 0xFF});
    }
    std::ofstream out(operands[1].c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(rgba.data()),
              static_cast<std::streamsize>(rgba.size()));
    return out ? 0 : 1;
}
