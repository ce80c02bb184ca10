// Outside text (a path, an environment value, an argument, a display's name) as the program's
// messages quote it: fit for a terminal, whatever bytes it holds (controls, C1 controls and
// broken UTF-8 as '?'). Used by main, console/ and the devices.
#pragma once

#include <string>
#include <string_view>

// `text` with every control byte (C0, DEL), C1 control and byte that is not part of a valid
// UTF-8 character shown as '?'. Valid UTF-8 is kept only when the locale's character set is
// UTF-8; otherwise every byte above 0x7F is a '?' too. At most `longest` characters are kept,
// "..." marking a cut.
std::string Printable(std::string_view text, std::size_t longest = std::string_view::npos);

// The same for a given character set (true: UTF-8), whatever the locale.
std::string PrintableFor(std::string_view text, bool utf8,
                         std::size_t longest = std::string_view::npos);
