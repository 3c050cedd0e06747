#pragma once

#include <string_view>

// How oneLine (storage/oneline.h) writes a character on one line of output: backslash, tab, CR and
// LF as \\, \t, \r, \n, every other control character, C1 ones too (a terminal takes them as ESC
// sequences), as \xHH. Without Qt, for the companion's search in a process that does not load it.

constexpr bool isControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The escape of c, written into room, or empty when c is written as it is.
std::string_view oneLineEscape(char32_t c, char (&room)[5]);
