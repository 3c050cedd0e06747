#pragma once

#include <array>
#include <string>
#include <string_view>

// Folding without Qt, for the companion's query in a process that does not load it; foldedText and
// FoldedFinder (search/foldedtext.h) are this for QString, and the window and every command fold
// through it too.

// The fold of a stored byte: foldedText of the Windows-1252 character it stands for, its canonical
// decomposition with the marks dropped, case-folded. Every one is a single letter but that of ß,
// "ss". Written out, as Qt's decomposition is not at hand without Qt; tst_foldedtext holds every
// byte against foldedText.
std::u16string_view byteFold(char byte);

// Finds a folded text in stored texts, case and accents ignored, byte by byte through the folds of
// their characters, without folding them into texts of their own: a mail program runs a lookup on
// every key.
class ByteFoldFinder
{
public:
    // sought is folded already.
    explicit ByteFoldFinder(std::u16string sought);

    bool isIn(std::string_view stored) const;
    bool isWhole(std::string_view stored) const;

private:
    // Whether the sought text begins at the character offset of the fold of stored's byte at; the
    // stored text's end is reached there when toEnd is given.
    bool matchesAt(std::string_view stored, std::size_t at, std::size_t offset, bool toEnd) const;

    std::u16string m_sought;
    // The bytes whose fold holds the sought text's first letter: most bytes of a stored text are
    // passed over on one look-up.
    std::array<bool, 256> m_mayBegin{};
    // The same bytes, for a long text such as a whole file, looked for one by one as memchr does.
    std::string m_beginBytes;
    // The most letters that one stored character folds to ("ss" for ß).
    std::size_t m_longestFold = 1;
};

// A phone number's digits, whatever its spaces, dashes, dots, slashes and brackets: phoneDigits in
// search/foldedtext.h.
struct PhoneNumber
{
    // Without the leading + or 00 of an international number, or the leading 0 of a national one.
    std::u16string digits;
    // Written with its country code (+41, 0041), not as dialled within the country (044).
    bool international = false;
};

// The number that text writes, or empty digits when text holds anything but digits and the marks
// numbers are written with, or fewer than three digits.
PhoneNumber phoneNumberOf(std::u16string_view text);
