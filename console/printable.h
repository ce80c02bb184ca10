// Outside text (a terminal's name, a display's, a file's path) fit to be put in a message:
// control bytes become '?', and the text is cut at `limit` bytes.
#pragma once

#include <cstddef>
#include <string>

std::string Printable(const std::string& text, std::size_t limit = 64);
