// Outside text made fit for a terminal: the one way the program's messages quote it.
#include "console/printable.h"

#include <langinfo.h>

#include <cstring>

namespace {

// The length of the valid UTF-8 character at the start of `s`, or 0; `control` tells whether it
// is a C1 control.
std::size_t CharacterLength(std::string_view s, bool& control) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char first = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(k) & 0x3F);
    }
    // Overlong forms, surrogates and what lies beyond Unicode are not characters.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    control = code < 0xA0;
    return length;
}

}  // namespace

std::string PrintableFor(std::string_view text, bool utf8, std::size_t longest) {
    std::string out;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); ++shown) {
        if (shown == longest) return out + "...";
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            out += text[at++];
            continue;
        }
        bool control = true;
        const std::size_t length =
            utf8 && c >= 0x80 ? CharacterLength(text.substr(at), control) : 0;
        if (control) {
            out += '?';  // a whole C1 character, or one byte that is not part of a character
            at += length == 0 ? 1 : length;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string Printable(std::string_view text, std::size_t longest) {
    const char* codeset = nl_langinfo(CODESET);
    return PrintableFor(text, codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0, longest);
}
