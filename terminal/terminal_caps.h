// What the terminal can do, as its terminfo entry (and its name) tells, and what the terminal
// itself answers when asked at start. Colours are 24-bit where COLORTERM (truecolor, 24bit),
// the entry's count, its RGB or Tc capability or the terminal's own answer say so.
#pragma once

#include <string>
#include <string_view>

// The colour count of a terminal that shows 24-bit colour (as terminfo's direct-colour entries
// count it).
inline constexpr int kDirectColours = 1 << 24;

struct TerminalCaps {
    // 0 when it shows none; kDirectColours where the entry says it shows 24-bit colour (its
    // count, or the extended capability RGB, or tmux's Tc).
    int colours = 8;
    bool mouse = false;
    // It can place its cursor (terminfo `cup`): a terminal that cannot is refused. Assumed of a
    // terminal whose entry is not installed here.
    bool cursorAddressing = true;
    std::string enterAlternate, leaveAlternate;  // the alternate screen; "" when it has none
    std::string hideCursor = "\x1b[?25l", showCursor = "\x1b[?25h";
};

// The capabilities of the terminal `term` (the value of TERM; unknown terminals get plain
// defaults; no TERM at all, or an empty one, has no cursor addressing).
TerminalCaps ReadTerminalCaps(const char* term);

// Whether a terminal of this name reports the mouse the way xterm does.
bool XtermLikeMouse(std::string_view term);

// Whether the terminal is worth asking how many colours it has: its entry claims colours but
// fewer than 256, and it is not the Linux console (which shows 16 and would print the bytes
// of a query it does not know).
bool WorthAskingColours(std::string_view term, int colours);

// The questions and answers at start. The questions, in this order: the terminfo number
// "colors" (XTGETTCAP, a DCS string), the secondary device attributes (CSI > c, which names
// the terminal's type), then the primary device attributes (CSI c), which every terminal of
// the VT line answers, and answers last: once its reply is in, nothing more will come.
class TerminalQuery {
  public:
    static std::string Question();

    // Takes the answers out of what the terminal sent and returns the rest (keys typed in the
    // meantime), in order. The start of an answer that has not fully arrived is kept for the
    // next call.
    std::string Feed(std::string_view bytes);
    // The bytes kept back as the start of an answer, now handed on as they are.
    std::string Release();
    // How many bytes are kept back.
    size_t Holding() const { return held_.size(); }

    // The primary device attributes came back: every answer is in.
    bool Answered() const { return answered_; }
    // The terminal's "colors" (0 when it did not say) and its type from the secondary device
    // attributes (-1 when it did not say).
    int Colours() const { return colours_; }
    int TerminalType() const { return type_; }

  private:
    void Answer(std::string_view dcs);

    std::string held_;
    bool answered_ = false;
    int colours_ = 0;
    int type_ = -1;
};

// The colours to use: the terminfo entry's count, raised where the terminal shows more (COLORTERM
// "truecolor" or "24bit": kDirectColours; the terminal's own "colors", or a type known to have
// the 256-colour palette). An entry without colours stays without: that choice is the user's.
int ChooseColours(int terminfoColours, const char* colorterm, const TerminalQuery* answers);
