// The colours of the PC's 16 text attributes as its VGA shows them, 0x00RRGGBB (brown is
// 0xAA5500, not dark yellow): shared by the devices that show them exactly, the window and the
// browser (through vga/) and a terminal that shows 24-bit colour.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
