// The placement arithmetic of the VGA picture in a window (the page uses its pixel -> cell too).
#include "vga/placement.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/screen.h"

int PictureShownHeight(bool squarePixels) {
    return squarePixels ? kPictureHeight : kPictureWidth * 3 / 4;
}

WindowSize OpeningSize(int desktopWidth, int desktopHeight, bool squarePixels) {
    const int shownHeight = PictureShownHeight(squarePixels);
    const int scale = std::min(desktopWidth / kPictureWidth, desktopHeight / shownHeight);
    if (scale >= 1) return {kPictureWidth * scale, shownHeight * scale};
    // Below one picture pixel a window pixel: the largest rectangle of the aspect that fits.
    const PixelRect fit =
        PlacePicture(std::max(desktopWidth, kLeastWindowSize.width),
                     std::max(desktopHeight, kLeastWindowSize.height), squarePixels);
    return {std::max(fit.width, kLeastWindowSize.width),
            std::max(fit.height, kLeastWindowSize.height)};
}

PixelRect PlacePicture(int windowWidth, int windowHeight, bool squarePixels) {
    const long aspectWidth = kPictureWidth, aspectHeight = PictureShownHeight(squarePixels);
    PixelRect p;
    if (windowWidth <= 0 || windowHeight <= 0) return p;
    if (windowWidth * aspectHeight <= windowHeight * aspectWidth) {
        p.width = windowWidth;  // bars above and below
        p.height = static_cast<int>((windowWidth * aspectHeight + aspectWidth / 2) / aspectWidth);
    } else {
        p.height = windowHeight;  // bars left and right
        p.width = static_cast<int>((windowHeight * aspectWidth + aspectHeight / 2) / aspectHeight);
    }
    p.width = std::max(1, std::min(p.width, windowWidth));
    p.height = std::max(1, std::min(p.height, windowHeight));
    p.x = (windowWidth - p.width) / 2;
    p.y = (windowHeight - p.height) / 2;
    return p;
}

void CellAt(const PixelRect& placement, int rows, int x, int y, int& row, int& column) {
    if (placement.width <= 0 || placement.height <= 0) {
        row = column = 1;
        return;
    }
    // The picture pixel under (x, y), kept inside the picture.
    long px = (static_cast<long>(x - placement.x) * kPictureWidth) / placement.width;
    long py = (static_cast<long>(y - placement.y) * kPictureHeight) / placement.height;
    if (x < placement.x) px = 0;
    if (y < placement.y) py = 0;
    px = std::clamp(px, 0L, static_cast<long>(kPictureWidth - 1));
    py = std::clamp(py, 0L, static_cast<long>(kPictureHeight - 1));
    column = static_cast<int>(px / kCellWidth) + 1;
    row = static_cast<int>(py / CellHeight(rows)) + 1;
}

namespace {

// The picture pixel (along one axis of `full` pixels) under the centre of pixel `shown` of a
// placement `size` pixels long.
int SourceOf(int shown, int size, int full) {
    return static_cast<int>((2L * shown + 1) * full / (2L * size));
}

// The first pixel of the placement that shows picture pixel `source` or one after it.
int FirstShowing(int source, int size, int full) {
    int low = 0, high = size;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (SourceOf(middle, size, full) < source) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace

PixelRect ScalePicture(const PixelRect& placement, const uint32_t* picture, PixelRect from,
                       uint32_t* window, int pitch) {
    if (placement.width <= 0 || placement.height <= 0 || from.width <= 0 || from.height <= 0) {
        return {};
    }
    const int left = FirstShowing(from.x, placement.width, kPictureWidth);
    const int right = FirstShowing(from.x + from.width, placement.width, kPictureWidth);
    const int top = FirstShowing(from.y, placement.height, kPictureHeight);
    const int bottom = FirstShowing(from.y + from.height, placement.height, kPictureHeight);
    if (left >= right || top >= bottom) return {};
    std::vector<int> columns(static_cast<size_t>(right - left));
    for (int x = left; x < right; ++x) {
        columns[x - left] = SourceOf(x, placement.width, kPictureWidth);
    }
    int previous = -1;
    const uint32_t* previousRow = nullptr;
    for (int y = top; y < bottom; ++y) {
        const int source = SourceOf(y, placement.height, kPictureHeight);
        uint32_t* out = window + static_cast<long>(placement.y + y) * pitch + placement.x + left;
        if (source == previous) {
            std::memcpy(out, previousRow, columns.size() * sizeof(uint32_t));
        } else {
            const uint32_t* in = picture + static_cast<long>(source) * kPictureWidth;
            for (size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]];
        }
        previous = source;
        previousRow = out;
    }
    return {placement.x + left, placement.y + top, right - left, bottom - top};
}
