// SDL keyboard events as the PC keys the terminal device also delivers: one CP437 character,
// or "\0" + scan code for the keys without a character.
//
// Characters come from SDL's text input (so keyboard layouts, dead keys and compose work);
// the keys that type no text come from the key presses. Alt+Enter and F11 toggle full screen;
// Ctrl+C ends the program as SIGINT does.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// The PC key of a key press, "" when it types text (that arrives as text input) or means
// nothing to the PC. `mod` is the SDL modifier state of the press.
std::string PcKeyOfPress(SDL_Keycode key, uint16_t mod);

// The PC keys of typed text (UTF-8); characters without a CP437 code are dropped. With the
// host's Caps Lock on, letters have their case turned back: Caps Lock is the emulated PC's.
std::vector<std::string> PcKeysOfText(const char* utf8, bool hostCapsLock);

// Alt+Enter and F11: the window goes to full screen or back.
bool TogglesFullScreen(SDL_Keycode key, uint16_t mod);

// Ctrl+C: the program is interrupted, as Ctrl-C in the terminal.
bool Interrupts(SDL_Keycode key, uint16_t mod);
