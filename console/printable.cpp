// Outside text made printable for a message.
#include "printable.h"

std::string Printable(const std::string& text, std::size_t limit) {
    std::string out;
    for (char ch : text) {
        if (out.size() >= limit) break;
        unsigned char c = static_cast<unsigned char>(ch);
        out += c < 0x20 || c == 0x7F ? '?' : ch;
    }
    return out;
}
