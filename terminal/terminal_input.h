// Decoding of the bytes a terminal sends into PC keys and mouse events.
//
// Keys come out in PC form: one CP437 character, or "\0" + scan code for the keys without a
// character. Mouse positions are terminal cells (row, column), both from 1, before the offset
// of a centred screen is taken off. Nothing here touches the tty, so it can be fed by tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"

struct InputEvent {
    enum class Kind { Key, MouseMoved, MouseButton, Interrupt };
    Kind kind = Kind::Key;
    std::string key;  // Kind::Key: the PC key
    int row = 0, column = 0;
    MouseButton button = MouseButton::Left;
    bool pressed = false;
};

class InputDecoder {
  public:
    // `utf8`: the terminal sends UTF-8; otherwise bytes above 127 are characters of the locale's
    // single-byte character set.
    explicit InputDecoder(bool utf8) : utf8_(utf8) {}

    // Decodes what can be decoded of the bytes seen so far; an incomplete sequence at the end
    // is kept for the next call.
    void Feed(std::string_view bytes, std::vector<InputEvent>& out);

    // Bytes of an unfinished sequence are waiting (a lone Esc looks like that), or the rest of
    // a sequence too long to keep is being skipped.
    bool Pending() const { return !buffer_.empty() || skipping_; }

    // Nothing more came within the Esc delay: the waiting bytes are keys as they stand, and a
    // sequence being skipped has ended.
    void Flush(std::vector<InputEvent>& out);

  private:
    // Decodes one item at the front of `s`; returns the bytes used, 0 when `s` is an unfinished
    // sequence (only when !final).
    size_t DecodeOne(std::string_view s, bool final, std::vector<InputEvent>& out);
    size_t DecodeEscape(std::string_view s, bool final, std::vector<InputEvent>& out);
    size_t DecodeCsi(std::string_view s, std::vector<InputEvent>& out);
    size_t DecodeX10Mouse(std::string_view s, std::vector<InputEvent>& out);
    size_t DecodeText(std::string_view s, bool final, std::vector<InputEvent>& out);
    size_t SkipSequence(std::string_view s);
    void Mouse(int code, int column, int row, bool release, std::vector<InputEvent>& out);

    bool utf8_;
    std::string buffer_;
    // The start of a control sequence longer than any key or report was dropped: its remaining
    // parameter bytes and its final byte are dropped too, in whatever read they arrive.
    bool skipping_ = false;
    bool buttonsDown_[3] = {false, false, false};
};
