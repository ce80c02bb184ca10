// Terminal bytes to PC keys and mouse events: control characters, the escape sequences of
// xterm-like and Linux-console terminals, SGR (and old X10) mouse reports, UTF-8 text.
#include "terminal/terminal_input.h"

#include <cwchar>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace {

constexpr char kEsc = '\x1b';

// The longest control sequence worth waiting for; anything longer is noise. The limit is on
// the bytes themselves, never on how many have arrived, so that a sequence is kept or dropped
// the same way however the reads split it.
constexpr size_t kMaxSequence = 40;

InputEvent KeyEvent(std::string key) {
    InputEvent e;
    e.key = std::move(key);
    return e;
}

InputEvent ScanKey(int scan) {
    return KeyEvent(ExtendedKey(scan));
}

// The key of a final byte after CSI or SS3 (cursor keys, Home, End, F1-F4), 0 if none.
int LetterKey(char final) {
    switch (final) {
        case 'A':
            return kUp;
        case 'B':
            return kDown;
        case 'C':
            return kRight;
        case 'D':
            return kLeft;
        case 'H':
            return kHome;
        case 'F':
            return kEnd;
        case 'P':
            return kF1;
        case 'Q':
            return kF1 + 1;
        case 'R':
            return kF1 + 2;
        case 'S':
            return kF1 + 3;
        case 'Z':
            return kBackTab;
        default:
            return 0;
    }
}

// The key of "CSI n ~", 0 if none.
int TildeKey(int n) {
    switch (n) {
        case 1:
        case 7:
            return kHome;
        case 2:
            return kInsert;
        case 3:
            return kDelete;
        case 4:
        case 8:
            return kEnd;
        case 5:
            return kPageUp;
        case 6:
            return kPageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return kF1 + (n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return kF1 + 5 + (n - 17);
        case 23:
            return kF11;
        case 24:
            return kF12;
        default:
            return 0;
    }
}

// Splits "12;34;5" into numbers (an empty field is 0).
std::vector<int> Parameters(std::string_view text) {
    std::vector<int> values(1, 0);
    for (char c : text) {
        if (c == ';' || c == ':') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9') {
            int& v = values.back();
            if (v < 100000) v = v * 10 + (c - '0');
        }
    }
    return values;
}

// The length of a UTF-8 sequence from its first byte, 0 when it cannot start one.
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

void InputDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
    buffer_.append(bytes);
    size_t at = 0;
    while (at < buffer_.size()) {
        size_t used = DecodeOne(std::string_view(buffer_).substr(at), false, out);
        if (used == 0) break;
        at += used;
    }
    buffer_.erase(0, at);
}

void InputDecoder::Flush(std::vector<InputEvent>& out) {
    skipping_ = false;
    size_t at = 0;
    while (at < buffer_.size()) at += DecodeOne(std::string_view(buffer_).substr(at), true, out);
    buffer_.clear();
}

size_t InputDecoder::DecodeOne(std::string_view s, bool final, std::vector<InputEvent>& out) {
    if (skipping_) {
        if (size_t used = SkipSequence(s); used != 0) return used;
    }
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == kEsc) return DecodeEscape(s, final, out);
    if (c >= 0x80) return DecodeText(s, final, out);
    InputEvent e;
    switch (c) {
        case 0x03:
            e.kind = InputEvent::Kind::Interrupt;
            break;  // Ctrl-C with ISIG off
        case '\r':
        case '\n':
            e.key = "\r";
            break;
        case 0x08:
        case 0x7F:
            e.key = "\b";
            break;
        case 0x00:
            return 1;  // Ctrl-Space: no PC character
        default:
            e.key = std::string(1, static_cast<char>(c));
            break;
    }
    out.push_back(e);
    return 1;
}

size_t InputDecoder::DecodeEscape(std::string_view s, bool final, std::vector<InputEvent>& out) {
    if (s.size() >= 2 && s[1] == '[') {
        size_t used = DecodeCsi(s, out);
        if (used != 0 || !final) return used;
    } else if (s.size() >= 2 && s[1] == 'O') {
        if (s.size() >= 3) {
            if (s[2] == 'M') {
                out.push_back(KeyEvent("\r"));  // keypad Enter
            } else if (int scan = LetterKey(s[2]); scan != 0) {
                out.push_back(ScanKey(scan));
            }
            return 3;
        }
        if (!final) return 0;
    } else if (s.size() < 2 && !final) {
        return 0;  // a lone Esc, or the start of a sequence still arriving
    }
    // Esc on its own (or before a key that is not part of a sequence: Alt+key).
    out.push_back(KeyEvent("\x1b"));
    return 1;
}

size_t InputDecoder::DecodeCsi(std::string_view s, std::vector<InputEvent>& out) {
    // Linux console F1-F5: ESC [ [ A..E.
    if (s.size() >= 3 && s[2] == '[') {
        if (s.size() < 4) return 0;
        if (s[3] >= 'A' && s[3] <= 'E') out.push_back(ScanKey(kF1 + (s[3] - 'A')));
        return 4;
    }
    if (s.size() >= 3 && s[2] == 'M') return DecodeX10Mouse(s, out);
    size_t i = 2;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) {
        if (++i >= kMaxSequence) {
            skipping_ = true;  // too long to be a key or a report: the rest goes too
            return i;
        }
    }
    if (i >= s.size()) return 0;  // unfinished
    char last = s[i];
    size_t used = i + 1;
    if (last < 0x40 || last > 0x7E) return i;  // malformed: drop it up to the odd byte
    std::string_view body = s.substr(2, i - 2);
    if (!body.empty() && body[0] == '<' && (last == 'M' || last == 'm')) {
        std::vector<int> p = Parameters(body.substr(1));
        if (p.size() >= 3) Mouse(p[0], p[1], p[2], last == 'm', out);
        return used;
    }
    if (!body.empty() && (body[0] < '0' || body[0] > ';')) return used;  // a private report
    std::vector<int> p = Parameters(body);
    int scan = last == '~' ? TildeKey(p[0]) : LetterKey(last);
    if (scan != 0) out.push_back(ScanKey(scan));
    return used;
}

// The rest of an over-long sequence: parameter bytes up to and with the final byte. Returns
// the bytes dropped; 0 when `s` starts with a byte that cannot belong to the sequence (that
// byte is then decoded as it stands, as after a malformed sequence).
size_t InputDecoder::SkipSequence(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
    if (i == s.size()) return i;  // still inside it; the final byte is yet to come
    skipping_ = false;
    if (s[i] >= 0x40 && s[i] <= 0x7E) ++i;
    return i;
}

size_t InputDecoder::DecodeX10Mouse(std::string_view s, std::vector<InputEvent>& out) {
    if (s.size() < 6) return 0;
    int code = static_cast<unsigned char>(s[3]) - 32;
    int column = static_cast<unsigned char>(s[4]) - 32;
    int row = static_cast<unsigned char>(s[5]) - 32;
    Mouse(code, column, row, (code & 3) == 3 && (code & 96) == 0, out);
    return 6;
}

// One mouse report: `code` is the report's button byte (low two bits the button, 32 motion,
// 64 wheel, 128 extra buttons; 4, 8, 16 the modifier keys).
void InputDecoder::Mouse(int code, int column, int row, bool release,
                         std::vector<InputEvent>& out) {
    if (code & (64 | 128)) return;  // wheel and extra buttons are not presses
    InputEvent e;
    e.row = row;
    e.column = column;
    if (code & 32) {
        e.kind = InputEvent::Kind::MouseMoved;
        out.push_back(e);
        return;
    }
    static constexpr MouseButton kButtons[3] = {MouseButton::Left, MouseButton::Middle,
                                                MouseButton::Right};
    e.kind = InputEvent::Kind::MouseButton;
    int low = code & 3;
    if (low == 3) {
        // An X10 release does not say which button: every button that is down comes up.
        for (int b = 0; b < 3; ++b) {
            if (!buttonsDown_[b]) continue;
            buttonsDown_[b] = false;
            e.button = kButtons[b];
            out.push_back(e);
        }
        return;
    }
    buttonsDown_[low] = !release;
    e.button = kButtons[low];
    e.pressed = !release;
    out.push_back(e);
}

size_t InputDecoder::DecodeText(std::string_view s, bool final, std::vector<InputEvent>& out) {
    unsigned char lead = static_cast<unsigned char>(s[0]);
    char32_t ch = 0;
    size_t used = 1;
    if (utf8_) {
        size_t length = Utf8Length(lead);
        if (length == 0) return 1;  // not a character: dropped
        if (s.size() < length) return final ? 1 : 0;
        ch = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char b = static_cast<unsigned char>(s[k]);
            if ((b & 0xC0) != 0x80) return k;  // broken sequence: drop what came before
            ch = (ch << 6) | (b & 0x3F);
        }
        used = length;
    } else {
        wint_t w = btowc(lead);
        if (w == WEOF) return 1;
        ch = static_cast<char32_t>(w);
    }
    int code = Cp437FromUnicode(ch);
    if (code >= 0) out.push_back(KeyEvent(std::string(1, static_cast<char>(code))));
    return used;
}
