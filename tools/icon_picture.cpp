// The title's computer picture cropped and made clear around, and scaled for the window's icon.
#include "tools/icon_picture.h"

#include <algorithm>

#include "tools/scripted_run.h"
#include "vga/picture.h"

namespace {

constexpr int kIconTop = 2, kIconBottom = 22, kIconLeft = 16, kIconRight = 67;
constexpr int kCellHeight = 16;

// The black around the picture (black reachable from the edge through black) made clear.
void ClearOutside(IconPicture& picture) {
    const int width = picture.width, height = picture.height;
    std::vector<int> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint32_t& pixel = picture.pixels[static_cast<size_t>(y) * width + x];
        if (pixel != 0) return;
        pixel = kIconClear;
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

}  // namespace

IconPicture TitleComputerPicture(const GlyphAtlas& atlas) {
    const std::vector<uint32_t> screen =
        RunToScreen([](HeadlessDevice& d) { d.Type(" "); }, false).Render(atlas, true, false);
    IconPicture picture;
    picture.width = (kIconRight - kIconLeft + 1) * kCellWidth;
    picture.height = (kIconBottom - kIconTop + 1) * kCellHeight;
    for (int y = 0; y < picture.height; ++y) {
        const auto at = screen.begin() +
                        static_cast<long>((kIconTop - 1) * kCellHeight + y) * kPictureWidth +
                        (kIconLeft - 1) * kCellWidth;
        picture.pixels.insert(picture.pixels.end(), at, at + picture.width);
    }
    ClearOutside(picture);
    return picture;
}

std::vector<uint32_t> IconPixels(const IconPicture& picture, int size) {
    // The square the SVG shows: the picture's width across, its height times the aspect down,
    // centred in the larger of the two.
    const double tall = picture.height * kIconPixelAspect;
    const double side = std::max<double>(picture.width, tall);
    const double left = (side - picture.width) / 2, top = (side - tall) / 2;
    // Each icon pixel samples the picture 8 x 8 times: its colour the mean of the samples that
    // fall on the picture, its alpha the share of them that do. An icon larger than the picture
    // takes the picture's pixel nearest to each of its own, as the picture is shown.
    const int kSamples = size > side ? 1 : 8;
    std::vector<uint32_t> icon(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double red = 0, green = 0, blue = 0, cover = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double vx = (x + (sx + 0.5) / kSamples) * side / size - left;
                    const double vy =
                        ((y + (sy + 0.5) / kSamples) * side / size - top) / kIconPixelAspect;
                    const int px = static_cast<int>(vx), py = static_cast<int>(vy);
                    if (vx < 0 || vy < 0 || px >= picture.width || py >= picture.height) continue;
                    const uint32_t c = picture.pixels[static_cast<size_t>(py) * picture.width + px];
                    if (c == kIconClear) continue;
                    red += (c >> 16) & 0xFF, green += (c >> 8) & 0xFF, blue += c & 0xFF;
                    cover += 1;
                }
            }
            uint32_t pixel = 0;
            if (cover > 0) {
                const auto mean = [&](double sum) {
                    return static_cast<uint32_t>(sum / cover + 0.5);
                };
                const uint32_t alpha =
                    static_cast<uint32_t>(cover * 255 / (kSamples * kSamples) + 0.5);
                pixel = alpha << 24 | mean(red) << 16 | mean(green) << 8 | mean(blue);
            }
            icon[static_cast<size_t>(y) * size + x] = pixel;
        }
    }
    return icon;
}
