// A PNG file of RGBA pixels, written without a library: a palette where the picture has at most
// 256 colours, the pixel rows in one zlib stream, a fixed-Huffman deflate block of the longest
// earlier matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgba`: width x height pixels, four bytes each (red, green, blue, alpha), row by row.
std::string PngOfRgba(const std::vector<uint8_t>& rgba, int width, int height);
