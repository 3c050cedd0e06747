#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Windows-1252, the one character set of the files, as the WHATWG index defines it; its five
// unassigned bytes stand for the control characters of the same value. Without Qt: the companion's
// search writes its hits in a process that does not load it. storage/windows1252.h is the same for
// QString.

// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character that a stored byte stands for.
constexpr char16_t decodedByte(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x80 && code < 0xA0 ? kWindows1252High[code - 0x80] : char16_t(code);
}

// The byte that stores c, or none when Windows-1252 cannot hold it.
constexpr std::optional<char> encodedChar(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

// Appends c as UTF-8.
void appendUtf8(std::string &out, char32_t c);

// The characters of text, UTF-8 as a command line gives them; none when a byte is no part of a
// well-formed character (an overlong form, a surrogate, past U+10FFFF), which Qt would have
// replaced, so that only what both read alike is taken.
std::optional<std::u32string> fromUtf8(std::string_view text);
