// Pictures of the game drawn by the game itself: the game is run on the headless device with
// scripted keys and its screens are rendered by the window device's renderer.
//
//   pictures [--font-dir DIR] screens DIR   title.bmp, board.bmp, winner.bmp into DIR
//   pictures [--font-dir DIR] icon FILE     the computer picture of the title as an SVG icon
//   pictures [--font-dir DIR] png SIZE FILE the same picture as a square PNG of SIZE pixels
//
// scripts/screenshots.sh turns the screens into the README's PNG files; the build makes the
// icon that `cmake --install` puts into the icon theme, and the browser build the icons of the
// installed page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "png.h"
#include "scripted_run.h"
#include "window_render.h"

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

// The title's computer picture: rows 2..22, columns 16..67 of the 80 x 25 screen.
constexpr int kIconTop = 2, kIconBottom = 22, kIconLeft = 16, kIconRight = 67;
constexpr int kCellHeight = 16;
// The monitor's pixels are 1.35 times as tall as wide (720 x 400 shown at 4:3).
constexpr double kPixelAspect = 1.35;

using Pixels = std::vector<uint32_t>;
constexpr uint32_t kClear = 0xFF000000;  // no pixel: the background of the icon shows

// The black around the picture (black reachable from the edge through black) made clear.
void ClearOutside(Pixels& p, int width, int height) {
    std::vector<int> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint32_t& pixel = p[static_cast<size_t>(y) * width + x];
        if (pixel != 0) return;
        pixel = kClear;
        todo.push_back(y * width + x);
    };
    for (int x = 0; x < width; ++x) visit(x, 0), visit(x, height - 1);
    for (int y = 0; y < height; ++y) visit(0, y), visit(width - 1, y);
    while (!todo.empty()) {
        const int at = todo.back();
        todo.pop_back();
        const int x = at % width, y = at / width;
        visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
    }
}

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
    const double tall = height * kPixelAspect;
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
        << ") scale(1 " << kPixelAspect << ")\">\n"
        << body << "</g>\n</svg>\n";
    return svg.str();
}

constexpr int kIconWidth = (kIconRight - kIconLeft + 1) * kCellWidth;
constexpr int kIconHeight = (kIconBottom - kIconTop + 1) * kCellHeight;

// The computer picture of the title, the black around it clear.
Pixels IconPicture(const GlyphAtlas& atlas) {
    const Pixels screen = RunToScreen(kScreens[0].script, false).Render(atlas, true, false);
    Pixels crop;
    for (int y = 0; y < kIconHeight; ++y) {
        const auto at = screen.begin() +
                        static_cast<long>((kIconTop - 1) * kCellHeight + y) * kPictureWidth +
                        (kIconLeft - 1) * kCellWidth;
        crop.insert(crop.end(), at, at + kIconWidth);
    }
    ClearOutside(crop, kIconWidth, kIconHeight);
    return crop;
}

// The picture in a square of `size` pixels, centred at the monitor's aspect as the SVG has it.
// Larger than the picture, each pixel of the square is the picture's pixel nearest to it (as the
// picture is shown, and as the SVG is drawn); smaller, the mean of the picture's pixels under
// it, weighted by how much of them it covers. Clear pixels and the square beyond the picture
// are transparent.
std::vector<uint8_t> SquareRgba(const Pixels& p, int size) {
    const double tall = kIconHeight * kPixelAspect;
    const double side = std::max<double>(kIconWidth, tall);
    const double step = side / size;  // the square's pixel in the view's units
    const double left = (side - kIconWidth) / 2, top = (side - tall) / 2;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    for (int ty = 0; ty < size; ++ty) {
        const double y0 = (ty * step - top) / kPixelAspect,
                     y1 = ((ty + 1) * step - top) / kPixelAspect;
        for (int tx = 0; tx < size; ++tx) {
            const double x0 = tx * step - left, x1 = (tx + 1) * step - left;
            uint8_t* out = &rgba[(static_cast<std::size_t>(ty) * size + tx) * 4];
            if (step <= 1) {
                const int x = static_cast<int>(std::floor((x0 + x1) / 2));
                const int y = static_cast<int>(std::floor((y0 + y1) / 2));
                if (x < 0 || y < 0 || x >= kIconWidth || y >= kIconHeight) continue;
                const uint32_t c = p[static_cast<std::size_t>(y) * kIconWidth + x];
                if (c == kClear) continue;
                out[0] = (c >> 16) & 0xFF, out[1] = (c >> 8) & 0xFF, out[2] = c & 0xFF;
                out[3] = 0xFF;
                continue;
            }
            double sum[3] = {0, 0, 0}, cover = 0;
            for (int y = std::max(0, static_cast<int>(y0)); y < kIconHeight && y < y1; ++y) {
                const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                for (int x = std::max(0, static_cast<int>(x0)); x < kIconWidth && x < x1; ++x) {
                    const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    const uint32_t c = p[static_cast<std::size_t>(y) * kIconWidth + x];
                    if (w <= 0 || c == kClear) continue;
                    sum[0] += w * ((c >> 16) & 0xFF), sum[1] += w * ((c >> 8) & 0xFF);
                    sum[2] += w * (c & 0xFF), cover += w;
                }
            }
            if (cover <= 0) continue;
            for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(sum[k] / cover + 0.5);
            out[3] =
                static_cast<uint8_t>(std::min(255.0, 255 * cover / ((x1 - x0) * (y1 - y0)) + 0.5));
        }
    }
    return rgba;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
        std::fprintf(stderr, "pictures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WritePngIcon(const GlyphAtlas& atlas, int size, const std::string& path) {
    return WriteFile(path, PngOfRgba(SquareRgba(IconPicture(atlas), size), size, size));
}

bool WriteIcon(const GlyphAtlas& atlas, const std::string& path) {
    const Pixels crop = IconPicture(atlas);
    std::ofstream out(path, std::ios::binary);
    out << IconSvg(crop, kIconWidth, kIconHeight);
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

int main(int argc, char** argv) {
    std::string fontDir;
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--font-dir") == 0) {
        fontDir = argv[i + 1];
        i += 2;
    }
    const bool png = argc - i == 3 && std::strcmp(argv[i], "png") == 0;
    const int size = png ? std::atoi(argv[i + 1]) : 0;
    if (png ? size < 16 || size > 4096
            : argc - i != 2 ||
                  (std::strcmp(argv[i], "screens") != 0 && std::strcmp(argv[i], "icon") != 0)) {
        std::fprintf(stderr,
                     "Usage: pictures [--font-dir DIR] screens DIR\n"
                     "       pictures [--font-dir DIR] icon FILE.svg\n"
                     "       pictures [--font-dir DIR] png SIZE FILE.png   (SIZE 16..4096)\n");
        return 2;
    }
    GlyphAtlas atlas;
    std::string error;
    if (!LoadGlyphAtlas(fontDir, atlas, error)) {
        std::fprintf(stderr, "pictures: %s\n", error.c_str());
        return 1;
    }
    const bool ok = png                                    ? WritePngIcon(atlas, size, argv[i + 2])
                    : std::strcmp(argv[i], "screens") == 0 ? WriteScreens(atlas, argv[i + 1])
                                                           : WriteIcon(atlas, argv[i + 1]);
    return ok ? 0 : 1;
}
