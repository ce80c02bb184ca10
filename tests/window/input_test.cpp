// Keys, text and mouse events pushed into SDL's queue come out of the window device's wait as
// PC keys and mouse driver positions; the close button and signals end the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <functional>

#include "tests/support/test_names.h"
#include "tests/support/window_fixture.h"

namespace {

// Tests what the window device hands on for keys, text, mouse and signals. Each test opens a
// window, empties SDL's queue, pushes made-up events (or raises a signal), lets device->Wait take
// them in and compares the strings a RecordingSink collected, in order. Keys come out as "key" and
// hex bytes, mouse events as row,column counted from 1, and the end of the program as "stop" and
// its status. The window must be open and the queue flushed before the pushes, or events from the
// opening would mix with the test's own.
void PushKey(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// The event starts zeroed and the last byte is never written, so the text stays terminated even
// when it is too long and gets cut.
void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

// The position is in window pixels, counted from the window's corner and not the picture's, so it
// can lie in a bar.
void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// The type and the state field are set to agree, so the event reads the same by either of them.
void PushButton(uint8_t button, bool pressed, int x, int y) {
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// One row of the tables below. push runs only once the window is open and the queue empty.
// hostModifiers goes into SDL's global modifier state, unlike PushKey's mod, which travels inside
// the event itself.
struct InputCase {
    std::string name;
    std::function<void()> push;
    std::vector<std::string> expected;
    uint16_t hostModifiers = KMOD_NONE;
};

class WindowInputTest : public WindowTest, public ::testing::WithParamInterface<InputCase> {};

// The window opens at 720 x 540 (4:3, scale 1): cells are 9 x 21.6 pixels on 25 rows.
TEST_P(WindowInputTest, ComesOutInPcForm) {
    const InputCase& c = GetParam();
    WindowOptions options;
    options.scale = 1;
    Open(options);
    // Text events carry no modifiers, so a caps lock case can only show through SDL's global
    // state, set here before the push.
    SDL_SetModState(static_cast<SDL_Keymod>(c.hostModifiers));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    c.push();
    RecordingSink sink;
    // The deadline is already reached, so the wait takes in what is queued without sleeping for
    // more.
    device->Wait(device->Now(), false, sink);
    // The modifier state is global to SDL; left set, it would leak into the next case.
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(sink.items, c.expected);
}

using Items = std::vector<std::string>;

// A plain key is one byte, its character's code. A key without a character is 00 followed by its
// scan code. In "Aé€ü" the euro sign has no code in code page 437 and vanishes, leaving 41, 82 and
// 81. With caps lock on, "Ab1" comes out as "aB1" (61, 42, 31): letters swap case, the digit does
// not. Ctrl+C ends with 130, which is 128 + 2, SIGINT's number.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowInputTest,
    ::testing::Values(
        InputCase{"typed letter", [] { PushText("a"); }, Items{"key 61"}},
        InputCase{"typed text in code page 437, the rest dropped", [] { PushText("Aé€ü"); },
                  Items{"key 41", "key 82", "key 81"}},
        InputCase{"host caps lock undone", [] { PushText("Ab1"); },
                  Items{"key 61", "key 42", "key 31"}, KMOD_CAPS},
        InputCase{"letter key itself types through text", [] { PushKey(SDLK_a); }, Items{}},
        InputCase{"enter", [] { PushKey(SDLK_RETURN); }, Items{"key 0D"}},
        InputCase{"keypad enter", [] { PushKey(SDLK_KP_ENTER); }, Items{"key 0D"}},
        InputCase{"backspace", [] { PushKey(SDLK_BACKSPACE); }, Items{"key 08"}},
        InputCase{"tab and shift tab",
                  [] {
                      PushKey(SDLK_TAB);
                      PushKey(SDLK_TAB, KMOD_LSHIFT);
                  },
                  Items{"key 09", "key 00 0F"}},
        InputCase{"esc", [] { PushKey(SDLK_ESCAPE); }, Items{"key 1B"}},
        InputCase{"arrows",
                  [] {
                      for (SDL_Keycode k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) PushKey(k);
                  },
                  Items{"key 00 48", "key 00 50", "key 00 4B", "key 00 4D"}},
        InputCase{
            "home end page keys insert delete",
            [] {
                for (SDL_Keycode k :
                     {SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_INSERT, SDLK_DELETE}) {
                    PushKey(k);
                }
            },
            Items{"key 00 47", "key 00 4F", "key 00 49", "key 00 51", "key 00 52", "key 00 53"}},
        InputCase{"function keys",
                  [] {
                      // F1 to F10 run on from 3B, so F10 is 3B + 9 = 44. F12 lies outside that
                      // run, at 86.
                      PushKey(SDLK_F1);
                      PushKey(SDLK_F10);
                      PushKey(SDLK_F12);
                  },
                  Items{"key 00 3B", "key 00 44", "key 00 86"}},
        InputCase{"keypad without num lock moves",
                  [] {
                      // Without KMOD_NUM in the event, keypad 8 gives the same bytes as the up
                      // arrow and the period those of delete.
                      PushKey(SDLK_KP_8);
                      PushKey(SDLK_KP_PERIOD);
                  },
                  Items{"key 00 48", "key 00 53"}},
        InputCase{"keypad with num lock types through text", [] { PushKey(SDLK_KP_8, KMOD_NUM); },
                  Items{}},
        InputCase{"ctrl letter is its control code", [] { PushKey(SDLK_a, KMOD_LCTRL); },
                  Items{"key 01"}},
        InputCase{"ctrl c interrupts", [] { PushKey(SDLK_c, KMOD_LCTRL); }, Items{"stop 130"}},
        InputCase{"alt enter and f11 are the window's",
                  [] {
                      // The device uses both keys itself to toggle full screen, so the sink must
                      // stay empty.
                      PushKey(SDLK_RETURN, KMOD_LALT);
                      PushKey(SDLK_F11);
                  },
                  Items{}},
        InputCase{"close button ends as esc between turns",
                  [] {
                      SDL_Event e{};
                      e.type = SDL_QUIT;
                      SDL_PushEvent(&e);
                  },
                  Items{"stop 0"}}),
    CaseName());

// Columns are x / 9 and rows y / 21.6, rounded down, plus 1. Pixel (40, 30) gives 4.4 and 1.39, so
// row 2, column 5; the last pixel (719, 539) gives 79.9 and 24.95, so row 25, column 80.
INSTANTIATE_TEST_SUITE_P(
    Mouse, WindowInputTest,
    ::testing::Values(InputCase{"motion to the corners",
                                [] {
                                    PushMotion(0, 0);
                                    PushMotion(719, 539);
                                },
                                Items{"move 1,1", "move 25,80"}},
                      InputCase{"motion inside one cell is one move",
                                [] {
                                    // The second point, (44, 40), gives 4.89 and 1.85: still row
                                    // 2, column 5, so it adds no second move.
                                    PushMotion(40, 30);
                                    PushMotion(44, 40);
                                },
                                Items{"move 2,5"}},
                      InputCase{"left press and release",
                                [] {
                                    PushButton(SDL_BUTTON_LEFT, true, 40, 30);
                                    PushButton(SDL_BUTTON_LEFT, false, 40, 30);
                                },
                                Items{"press left 2,5", "release left 2,5"}},
                      InputCase{"right and middle",
                                [] {
                                    PushButton(SDL_BUTTON_RIGHT, true, 719, 0);
                                    PushButton(SDL_BUTTON_MIDDLE, false, 0, 539);
                                },
                                Items{"press right 1,80", "release middle 25,1"}},
                      InputCase{"other buttons mean nothing",
                                [] { PushButton(SDL_BUTTON_X1, true, 5, 5); }, Items{}}),
    CaseName());

// With the window wider than the picture, the bars are taken off and positions in them clamp.
TEST_F(WindowTest, MouseInTheBarsClampsToTheScreenEdge) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    SDL_SetWindowSize(device->Window(), 1000, 540);
    RecordingSink sink;
    // The window system answers a resize later, so this wait gets 50 ms instead of a deadline
    // already reached.
    device->Wait(device->Now() + 0.05, false, sink);  // the resize arrives
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The positions expected below hold only for this placement: the bars are (1000 - 720) / 2 =
    // 140 pixels wide.
    ASSERT_EQ(device->PicturePlacement(), (PixelRect{140, 0, 720, 540}));
    // Drops whatever the resize wait may have recorded, so the comparison sees only the three
    // events below.
    sink.items.clear();
    PushMotion(10, 270);
    // Less the bar, x is 149 - 140 = 9, the first pixel of column 2, and 22 / 21.6 is just inside
    // row 2. The motion before it, at x = 10, lies left of the picture and clamps to column 1; the
    // one after, at 995, clamps to column 80.
    PushButton(SDL_BUTTON_LEFT, true, 149, 22);
    PushMotion(995, 539);
    device->Wait(device->Now(), false, sink);
    EXPECT_EQ(sink.items, (Items{"move 13,1", "press left 2,2", "move 25,80"}));
}

// A signal wakes the wait and ends the program with 128 + its number.
TEST_F(WindowTest, SignalEndsTheWaitWithItsStatus) {
    WindowOptions options;
    options.scale = 1;
    Open(options);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // raise returns only after the handler has run, so the signal comes before the wait starts and
    // must be remembered until then. SIGTERM is 15, hence 143.
    raise(SIGTERM);
    RecordingSink sink;
    device->Wait(device->Now() + 5, true, sink);
    EXPECT_EQ(sink.items, (Items{"stop 143"}));
}

// With the mouse not wanted nothing of it reaches the PC.
TEST_F(WindowTest, MouseNotWantedIsNeverRead) {
    WindowOptions options;
    options.scale = 1;
    options.mouse = false;
    Open(options);
    EXPECT_FALSE(device->HasMouse());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PushMotion(100, 100);
    PushButton(SDL_BUTTON_LEFT, true, 100, 100);
    // The letter, queued behind the mouse events, proves that the wait got past them: an empty
    // sink alone could also mean that nothing was read.
    PushText("x");
    RecordingSink sink;
    device->Wait(device->Now(), false, sink);
    EXPECT_EQ(sink.items, (Items{"key 78"}));
}

}  // namespace
