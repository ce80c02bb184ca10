// Pictures of the game drawn by the game itself: the game is run on the headless device with
// scripted keys and its screens are rendered by the window device's renderer.
//
//   pictures [--font-dir DIR] screens DIR         title.bmp, board.bmp, winner.bmp into DIR
//   pictures [--font-dir DIR] icon FILE           the computer picture of the title as an SVG icon
//   pictures [--font-dir DIR] window-icon FILE    the same picture in the window icon's sizes,
//                                                 as a C++ source of GameWindowIcons()
//   pictures [--font-dir DIR] png SIZE FILE       the same picture as a square PNG of SIZE pixels
//
// scripts/screenshots.sh turns the screens into the README's PNG files; the build makes the
// icon that `cmake --install` puts into the icon theme, and the source of the window's icon that
// the program links; the browser build the icons of the installed page.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/icon_picture.h"
#include "tools/png.h"
#include "tools/program_options.h"
#include "tools/scripted_run.h"
#include "vga/picture.h"
#include "window/window_font.h"

namespace {

// The moves of the pictured game: a diagonal for the first player, D1 E2 F3 G4, at move 11.
const char* const kMoves = "d\re\re\rf\rf\rg\rf\rg\rg\rc\r";
const char* const kWinningMove = "g\r";

// The title's two stages (space bar, S), the shareware page (space bar), A on the options menu,
// the two names; no mouse, so no mouse question.
void ToTheBoard(HeadlessDevice& device) {
    device.Type(" s a").Type("ann\rbob\r");
}

struct Picture {
    const char* file;
    std::function<void(HeadlessDevice&)> script;
};

const Picture kScreens[] = {
    {"title.bmp", [](HeadlessDevice& d) { d.Type(" "); }},
    {"board.bmp",
     [](HeadlessDevice& d) {
         ToTheBoard(d);
         d.Type(kMoves);
     }},
    {"winner.bmp",
     [](HeadlessDevice& d) {
         ToTheBoard(d);
         d.Type(kMoves).Type(kWinningMove);
     }},
};

constexpr int kCellHeight = 16;

using Pixels = std::vector<uint32_t>;
constexpr uint32_t kClear = kIconClear;

std::string Colour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string Rect(int x, int y, int width, int height, uint32_t colour) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
           Colour(colour) + "\"/>";
}

// A cell's pixels (kCellWidth x kCellHeight) as SVG rectangles: the cell in its commonest
// colour, then the runs of every other colour along each pixel row.
std::string CellRects(const Pixels& block) {
    std::map<uint32_t, int> counts;
    for (uint32_t c : block) ++counts[c];
    const uint32_t common =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    std::string out = common == kClear ? "" : Rect(0, 0, kCellWidth, kCellHeight, common);
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth;) {
            const uint32_t c = block[static_cast<size_t>(y * kCellWidth + x)];
            int end = x + 1;
            while (end < kCellWidth && block[static_cast<size_t>(y * kCellWidth + end)] == c) {
                ++end;
            }
            if (c != common && c != kClear) out += Rect(x, y, end - x, 1, c);
            x = end;
        }
    }
    return out;
}

// The picture as SVG: every cell of one colour a rectangle (runs of such cells joined), every
// other cell a use of a group drawn once per distinct look (plain SVG 1.1, which every icon
// renderer reads). The view is square, the picture
// centred in it at the monitor's aspect.
std::string IconSvg(const Pixels& p, int width, int height) {
    const int columns = width / kCellWidth, rows = height / kCellHeight;
    std::map<Pixels, int> groups;
    std::string defs, body;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns;) {
            const int x0 = column * kCellWidth, y0 = row * kCellHeight;
            Pixels block;
            for (int y = 0; y < kCellHeight; ++y) {
                const auto at = p.begin() + static_cast<long>(y0 + y) * width + x0;
                block.insert(block.end(), at, at + kCellWidth);
            }
            const bool plain =
                std::all_of(block.begin(), block.end(), [&](uint32_t c) { return c == block[0]; });
            if (plain) {
                int end = column + 1;
                while (end < columns) {
                    bool same = true;
                    for (int y = 0; y < kCellHeight && same; ++y) {
                        for (int x = 0; x < kCellWidth && same; ++x) {
                            same = p[static_cast<size_t>(y0 + y) * width + end * kCellWidth + x] ==
                                   block[0];
                        }
                    }
                    if (!same) break;
                    ++end;
                }
                if (block[0] != kClear) {
                    body += Rect(x0, y0, (end - column) * kCellWidth, kCellHeight, block[0]);
                }
                column = end;
                continue;
            }
            auto [it, added] = groups.emplace(block, static_cast<int>(groups.size()));
            const std::string id = "c" + std::to_string(it->second);
            if (added) {
                defs += "<g id=\"" + id + "\">" + CellRects(block) + "</g>\n";
            }
            body += "<use xlink:href=\"#" + id + "\" x=\"" + std::to_string(x0) + "\" y=\"" +
                    std::to_string(y0) + "\"/>";
            ++column;
        }
        body += "\n";
    }
    const double tall = height * kIconPixelAspect;
    const double side = std::max<double>(width, tall);
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- The computer picture of the MORVANTA title screen, drawn by the game. -->\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        << "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" << side << "\" height=\"" << side
        << "\" viewBox=\"0 0 " << side << " " << side << "\" shape-rendering=\"crispEdges\">\n"
        << "<defs>\n"
        << defs << "</defs>\n"
        << "<g transform=\"translate(" << (side - width) / 2 << " " << (side - tall) / 2
        << ") scale(1 " << kIconPixelAspect << ")\">\n"
        << body << "</g>\n</svg>\n";
    return svg.str();
}

bool WriteIcon(const GlyphAtlas& atlas, const std::string& path) {
    const IconPicture picture = TitleComputerPicture(atlas);
    std::ofstream out(path, std::ios::binary);
    out << IconSvg(picture.pixels, picture.width, picture.height);
    out.close();
    if (!out) {
        std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The window's icon in every size of kWindowIconSizes, as the source of GameWindowIcons()
// (window_icons.h), written beside the file and renamed into place.
bool WriteWindowIcons(const GlyphAtlas& atlas, const std::string& path) {
    const IconPicture picture = TitleComputerPicture(atlas);
    std::ostringstream source;
    source << "// Drawn by tools/pictures from the title's computer picture: do not edit.\n"
           << "#include \"window/window_icons.h\"\n\nnamespace {\n\n";
    for (int size : kWindowIconSizes) {
        source << "const uint32_t kIcon" << size << "[] = {";
        const std::vector<uint32_t> pixels = IconPixels(picture, size);
        for (size_t i = 0; i < pixels.size(); ++i) {
            char word[16];
            std::snprintf(word, sizeof word, "0x%08X,", static_cast<unsigned>(pixels[i]));
            source << (i % 8 == 0 ? "\n    " : " ") << word;
        }
        source << "\n};\n\n";
    }
    source << "}  // namespace\n\nstd::vector<WindowIconImage> GameWindowIcons() {\n    return {";
    for (int size : kWindowIconSizes) source << "{" << size << ", kIcon" << size << "}, ";
    source << "};\n}\n";
    const std::string temporary = path + ".new";
    std::ofstream out(temporary, std::ios::binary);
    out << source.str();
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The icon in a square of `size` pixels as a PNG file (the page's icons).
bool WritePngIcon(const GlyphAtlas& atlas, int size, const std::string& path) {
    const std::vector<uint32_t> pixels = IconPixels(TitleComputerPicture(atlas), size);
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (uint32_t p : pixels) {
        rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                 static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
    }
    std::ofstream out(path, std::ios::binary);
    out << PngOfRgba(rgba, size, size);
    out.close();
    if (!out) {
        std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteScreens(const GlyphAtlas& atlas, const std::string& dir) {
    for (const Picture& picture : kScreens) {
        // Blinking text shown, the text cursor lit: what the eye takes in of a screen.
        const Pixels pixels = RunToScreen(picture.script, false).Render(atlas, true, true);
        std::string error;
        if (!SavePicture(pixels.data(), dir + "/" + picture.file, error)) {
            std::fprintf(stderr, "pictures: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

const char* const kUsage =
    "Usage: pictures [--font-dir DIR] screens DIR\n"
    "       pictures [--font-dir DIR] icon FILE.svg\n"
    "       pictures [--font-dir DIR] window-icon FILE.cpp\n"
    "       pictures [--font-dir DIR] png SIZE FILE.png\n"
    "The game's own pictures, drawn on the headless device through the window's renderer:\n"
    "  screens      title.bmp, board.bmp and winner.bmp into DIR\n"
    "  icon         the title's computer picture as the SVG icon\n"
    "  window-icon  the same picture in the window icon's sizes, as a C++ source\n"
    "  png          the same picture as a square PNG of SIZE pixels (16..4096)\n"
    "  --font-dir DIR  the folder of the fonts-pc fonts (else found through fontconfig)\n"
    "  -h, --help      this help\n";

int main(int argc, char** argv) {
    std::string fontDir;
    std::vector<std::string> operands;
    const int status = ReadProgramOptions(
        argc, argv, kUsage,
        {{"--font-dir", true, [&](const std::string& v) { return fontDir = v, !v.empty(); }}},
        operands, 2, 3);
    if (status >= 0) return status;
    const std::string& what = operands[0];
    const bool png = what == "png";
    if (what != "screens" && what != "icon" && what != "window-icon" && !png) {
        std::fprintf(stderr, "pictures: unknown picture '%s'\n%s", Printable(what).c_str(), kUsage);
        return 2;
    }
    int size = 0;
    if (operands.size() != (png ? 3u : 2u) ||
        (png && (std::sscanf(operands[1].c_str(), "%d", &size) != 1 || size < 16 || size > 4096))) {
        std::fprintf(stderr, "pictures: wrong operands for '%s'\n%s", Printable(what).c_str(),
                     kUsage);
        return 2;
    }
    GlyphAtlas atlas;
    std::string error;
    if (!LoadGlyphAtlas(fontDir, atlas, error)) {
        std::fprintf(stderr, "pictures: %s\n", error.c_str());
        return 1;
    }
    bool ok;
    if (what == "screens") {
        ok = WriteScreens(atlas, operands[1]);
    } else if (what == "icon") {
        ok = WriteIcon(atlas, operands[1]);
    } else if (png) {
        ok = WritePngIcon(atlas, size, operands[2]);
    } else {
        ok = WriteWindowIcons(atlas, operands[1]);
    }
    return ok ? 0 : 1;
}
