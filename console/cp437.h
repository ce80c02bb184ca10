// Code page 437: the glyph of every code, and the way back from a typed character.
#pragma once

#include <cstdint>
#include <string>

// The Unicode glyph of a code (code 0 is shown as a blank).
char32_t Cp437Glyph(uint8_t code);

// A plain ASCII look-alike of a code, for terminals that cannot show Unicode.
char Cp437Ascii(uint8_t code);

// The code of a Unicode character, or -1 when code page 437 has none. Printable ASCII maps
// to itself; control characters have no code here (they are keys, not glyphs).
int Cp437FromUnicode(char32_t ch);

// A code's glyph as UTF-8.
std::string Cp437Utf8(uint8_t code);
