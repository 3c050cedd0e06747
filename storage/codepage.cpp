/*
 * Converts characters to and from UTF-8 and spells some of them as backslash escapes; the
 * functions share no state.
 */
#include "storage/codepage.h"

#include "storage/escapes.h"

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: its top four bits, then two groups of six.
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::optional<std::u32string> fromUtf8(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            characters += char32_t(lead);
            ++at;
            continue;
        }
        // 0 refuses bytes 0x80 to 0xC1: continuation bytes, and C0 and C1, which could only begin
        // overlong forms.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || at + std::size_t(length) > text.size())
            return std::nullopt;
        // Keeps the lead's own bits: the mask is 0x1F, 0x0F or 0x07 for length 2, 3 or 4.
        char32_t c = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + std::size_t(i)]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        // Indexed by length, the least value needing that many bytes: E0 80 80 gives 0, below
        // 0x800, and is refused.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            return std::nullopt;
        characters += c;
        at += std::size_t(length);
    }
    return characters;
}

// An empty result means c needs no escape. The view may point into room, which must outlive it.
std::string_view oneLineEscape(char32_t c, char (&room)[5])
{
    switch (c) {
    case U'\\':
        return "\\\\";
    case U'\t':
        return "\\t";
    case U'\r':
        return "\\r";
    case U'\n':
        return "\\n";
    default:
        break;
    }
    if (!isControlCharacter(c))
        return {};
    constexpr char kDigits[] = "0123456789abcdef";
    room[0] = '\\';
    room[1] = 'x';
    // Two digits spell the low byte alone: 0x1B gives 1b.
    room[2] = kDigits[c >> 4 & 0xF];
    room[3] = kDigits[c & 0xF];
    return std::string_view(room, 4);
}
