// Fuzz target of the terminal input decoder: the bytes are decoded as one read, then split in
// two at every point, then one byte a read; every way must give the same keys and reports.
// The first byte picks the character set (bit 0: UTF-8) and is not decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_input.h"

namespace {

// Every event written out in full, so that two ways compare as text.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        out += std::to_string(static_cast<int>(e.kind));
        out += ':';
        out += e.key;
        out += ':' + std::to_string(e.row) + ',' + std::to_string(e.column) + ',' +
               std::to_string(static_cast<int>(e.button)) + ',' + (e.pressed ? '1' : '0') + '\n';
    }
    return out;
}

std::string Decode(std::string_view bytes, bool utf8, const std::vector<size_t>& splits) {
    InputDecoder decoder(utf8);
    std::vector<InputEvent> events;
    size_t from = 0;
    for (size_t to : splits) {
        decoder.Feed(bytes.substr(from, to - from), events);
        from = to;
    }
    decoder.Feed(bytes.substr(from), events);
    decoder.Flush(events);
    if (decoder.Pending()) std::abort();  // a flush leaves nothing waiting
    return Describe(events);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1024) return 0;  // every split point of a longer input costs too much
    const bool utf8 = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string whole = Decode(bytes, utf8, {});
    for (size_t at = 1; at < bytes.size(); ++at) {
        if (Decode(bytes, utf8, {at}) != whole) std::abort();
    }
    std::vector<size_t> every;
    for (size_t at = 1; at < bytes.size(); ++at) every.push_back(at);
    if (Decode(bytes, utf8, every) != whole) std::abort();
    return 0;
}
