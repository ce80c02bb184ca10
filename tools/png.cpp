// The PNG writer of png.h. A PNG is a signature and chunks (length, type, data, CRC-32); IDAT
// holds the zlib stream of the rows, each row a filter byte (0: none) and its pixels.
#include "tools/png.h"

#include <array>
#include <map>
#include <vector>

namespace {

// Turns RGBA pixels into the bytes of a complete PNG file, held in a string. PngOfRgba counts the
// distinct colours to choose between palette and RGBA rows, builds the rows in memory, passes them
// through Zlib and wraps each part with PutChunk. Zlib finds repeats through hash chains and sends
// literals and matches through PutSymbol and PutMatch into one Bits accumulator. Output is only
// ever appended, so the order of calls is the order of bytes in the file.
uint32_t Crc32(const std::string& bytes, std::size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The polynomial is in reflected form, so bits leave at the low end and the table is
            // indexed by the low byte.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void PutWord(std::string& out, uint32_t word) {
    // Most significant byte first, as PNG wants its numbers and zlib its checksum.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((word >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutWord(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written: the CRC covers type and data but not the length.
    const std::size_t from = out.size();
    out += type;
    out += data;
    PutWord(out, Crc32(out, from));
}

// Deflate's bits, the first bit of a byte its lowest; Huffman codes go in from their top bit.
struct Bits {
    std::string bytes;
    uint32_t buffer = 0;
    int count = 0;
    void Put(uint32_t value, int length) {  // `length` bits of value, lowest first
        for (int i = 0; i < length; ++i) {
            // Between calls count stays in 0..7. Zlib's opening Put(1, 1) and Put(1, 2) leave
            // buffer 3 and count 3.
            buffer |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                bytes += static_cast<char>(buffer);
                buffer = 0;
                count = 0;
            }
        }
    }
    void PutCode(uint32_t code, int length) {  // a Huffman code, top bit first
        for (int i = length - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
    }
    // Pads the last byte with zero bits; without this call up to 7 pending bits would be missing
    // from bytes.
    void Flush() {
        if (count > 0) bytes += static_cast<char>(buffer);
        buffer = 0;
        count = 0;
    }
};

// The fixed Huffman code of a literal or length symbol (0..287).
void PutSymbol(Bits& bits, int symbol) {
    // For example, 65 goes out as 0x71 in 8 bits, 200 as 0x1C8 in 9, and 256 as seven zero bits.
    if (symbol < 144) {
        bits.PutCode(0x30 + symbol, 8);
    } else if (symbol < 256) {
        bits.PutCode(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        bits.PutCode(symbol - 256, 7);
    } else {
        bits.PutCode(0xC0 + symbol - 280, 8);
    }
}

constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void PutMatch(Bits& bits, int length, int distance) {
    // Needs length 3..258 and distance 1..32768, or the downward searches misbehave. Length 20 at
    // distance 100 gives l = 12, so symbol 269 with 1 in 2 extra bits, then d = 13 with 3 in 5
    // extra bits.
    int l = 28;
    while (kLengthBase[l] > length) --l;
    PutSymbol(bits, 257 + l);
    bits.Put(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    bits.PutCode(static_cast<uint32_t>(d), 5);
    bits.Put(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// The zlib stream of `data`: one fixed-Huffman block, each place taking the longest match (at
// least 3 bytes) among the last places that began with the same three bytes, else a literal.
std::string Zlib(const std::string& data) {
    Bits bits;
    bits.Put(1, 1);  // the last block
    bits.Put(1, 2);  // fixed Huffman codes
    const std::size_t n = data.size();
    // Deflate can't reach back further than 32768 bytes; kTries bounds the work on long chains, at
    // the price of sometimes missing a longer, older match.
    constexpr int kWindow = 32768, kTries = 128;
    // head holds the newest place for each hash, previous the next older place with the same hash;
    // -1 ends a chain.
    std::vector<int> head(1 << 16, -1), previous(n, -1);
    auto hash = [&](std::size_t at) {
        const auto byte = [&](std::size_t k) {
            return static_cast<uint32_t>(static_cast<uint8_t>(data[k]));
        };
        // Different triples can share a hash, so the byte comparison below decides what really
        // matches.
        return ((byte(at) << 10) ^ (byte(at + 1) << 5) ^ byte(at + 2)) & 0xFFFF;
    };
    auto remember = [&](std::size_t at) {
        if (at + 2 >= n) return;
        const uint32_t h = hash(at);
        // The old head must be saved before it is replaced, or the chain would point at itself.
        previous[at] = head[h];
        head[h] = static_cast<int>(at);
    };
    for (std::size_t at = 0; at < n;) {
        int best = 0, bestDistance = 0;
        if (at + 2 < n) {
            int tries = kTries;
            for (int from = head[hash(at)]; from >= 0 && tries-- > 0; from = previous[from]) {
                const int distance = static_cast<int>(at) - from;
                // Places on a chain only get older, so the rest are too far as well.
                if (distance > kWindow) break;
                int length = 0;
                // The match may run past `at` into itself: "aaaaa" becomes one literal and a match
                // of length 4 at distance 1.
                while (length < 258 && at + length < n &&
                       data[at + length] == data[from + length]) {
                    ++length;
                }
                // Strictly longer, so the nearest of equal matches wins and needs no more distance
                // bits than the others.
                if (length > best) best = length, bestDistance = distance;
                if (best == 258) break;
            }
        }
        if (best >= 3) {
            PutMatch(bits, best, bestDistance);
            // Places inside the match are entered too, so later matches can start there.
            for (int k = 0; k < best; ++k) remember(at + k);
            at += static_cast<std::size_t>(best);
        } else {
            // The cast keeps bytes from 0x80 up from becoming negative symbols where char is
            // signed.
            PutSymbol(bits, static_cast<uint8_t>(data[at]));
            remember(at);
            ++at;
        }
    }
    PutSymbol(bits, 256);
    bits.Flush();
    // Adler-32 of the uncompressed data; both sums stay below 65521 and so fit in 16 bits each.
    uint32_t a = 1, b = 0;
    for (char c : data) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    std::string out = "\x78\x01";
    out += bits.bytes;
    PutWord(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string PngOfRgba(const std::vector<uint8_t>& rgba, int width, int height) {
    // A picture of at most 256 colours goes as a palette and one byte a pixel.
    const auto colourAt = [&](std::size_t i) {
        return (uint32_t{rgba[i]} << 24) | (uint32_t{rgba[i + 1]} << 16) |
               (uint32_t{rgba[i + 2]} << 8) | rgba[i + 3];
    };
    std::map<uint32_t, int> colours;
    // Stops at the 257th colour, so the map is complete only when the palette is used.
    for (std::size_t i = 0; i + 3 < rgba.size() && colours.size() <= 256; i += 4) {
        // Indices follow first appearance; a colour already present keeps its index.
        colours.emplace(colourAt(i), static_cast<int>(colours.size()));
    }
    const bool palette = colours.size() <= 256;
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0';
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            if (palette) {
                rows += static_cast<char>(colours[colourAt(at)]);
            } else {
                rows.append(reinterpret_cast<const char*>(&rgba[at]), 4);
            }
        }
    }
    std::string header;
    PutWord(header, static_cast<uint32_t>(width));
    PutWord(header, static_cast<uint32_t>(height));
    // 8 bits, a palette or RGBA, deflate, no filter, no interlace.
    header += std::string(palette ? "\x08\x03\x00\x00\x00" : "\x08\x06\x00\x00\x00", 5);
    std::string out = "\x89PNG\r\n\x1a\n";
    PutChunk(out, "IHDR", header);
    if (palette) {
        std::string entries(colours.size() * 3, '\0'), alphas(colours.size(), '\0');
        // The map iterates by colour value, so each entry is placed by its index.
        for (const auto& [c, index] : colours) {
            for (int k = 0; k < 3; ++k)
                entries[index * 3 + k] = static_cast<char>(c >> (24 - 8 * k));
            alphas[index] = static_cast<char>(c & 0xFF);
        }
        // PNG requires PLTE before tRNS, and both before IDAT.
        PutChunk(out, "PLTE", entries);
        PutChunk(out, "tRNS", alphas);
    }
    PutChunk(out, "IDAT", Zlib(rows));
    PutChunk(out, "IEND", "");
    return out;
}
