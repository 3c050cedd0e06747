/*
 * Compares stored bytes with an already folded text by expanding each byte to its fold on the fly,
 * and reduces typed phone numbers to comparable digits. The finder's constructor works out which
 * bytes can begin a match; isIn uses that to choose starting points and isWhole starts at the
 * first byte, both leaving the letter-by-letter work to matchesAt. Because ß folds to two letters,
 * a position is a byte plus an offset into its fold.
 */
#include "search/foldcore.h"

#include <algorithm>

namespace {

// The first letter of every byte's fold, from byte 0 on.
constexpr char16_t kFirstLetters[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D,
    0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B,
    0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065,
    0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073,
    0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x007F, 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0073, 0x2039,
    0x0153, 0x008D, 0x007A, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0073, 0x203A, 0x0153, 0x009D, 0x007A, 0x0079, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x03BC,
    0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x0061, 0x0061, 0x0061, 0x0061,
    0x0061, 0x0061, 0x00E6, 0x0063, 0x0065, 0x0065, 0x0065, 0x0065, 0x0069, 0x0069, 0x0069, 0x0069, 0x00F0, 0x006E,
    0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x00D7, 0x00F8, 0x0075, 0x0075, 0x0075, 0x0075, 0x0079, 0x00FE, 0x0073,
    0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x00E6, 0x0063, 0x0065, 0x0065, 0x0065, 0x0065, 0x0069, 0x0069,
    0x0069, 0x0069, 0x00F0, 0x006E, 0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x00F7, 0x00F8, 0x0075, 0x0075, 0x0075,
    0x0075, 0x0079, 0x00FE, 0x0079,
};

// Kept as a char so that it equals a stored byte whether char is signed or not.
constexpr char kSharpS = char(0xDF);

} // namespace

// The view points at static data, so it outlives the call. The cast to unsigned char keeps bytes
// above 0x7F from becoming negative indexes.
std::u16string_view byteFold(char byte)
{
    if (byte == kSharpS)
        return u"ss";
    return std::u16string_view(&kFirstLetters[static_cast<unsigned char>(byte)], 1);
}

ByteFoldFinder::ByteFoldFinder(std::u16string sought) : m_sought(std::move(sought))
{
    // An empty sought text leaves the tables empty, and both searches answer false for it.
    if (m_sought.empty())
        return;
    for (int byte = 0; byte < 256; ++byte) {
        const std::u16string_view fold = byteFold(char(byte));
        // The whole fold is looked through, not just its start, since a match may begin at the
        // second letter of "ss".
        m_mayBegin[std::size_t(byte)] = fold.find(m_sought.front()) != std::u16string_view::npos;
        if (m_mayBegin[std::size_t(byte)])
            m_beginBytes += char(byte);
        m_longestFold = std::max(m_longestFold, fold.size());
    }
}

// Walks both texts together, with next counting the sought letters matched. For "strasse" in
// "Straße", the ß supplies both letters s before the walk moves on to the e, so seven letters are
// matched over six bytes.
bool ByteFoldFinder::matchesAt(std::string_view stored, std::size_t at, std::size_t offset, bool toEnd) const
{
    std::size_t next = 0;
    while (next < m_sought.size()) {
        if (at == stored.size())
            return false;
        const std::u16string_view fold = byteFold(stored[at]);
        for (; offset < fold.size() && next < m_sought.size(); ++offset, ++next) {
            if (fold[offset] != m_sought[next])
                return false;
        }
        // The sought text may end inside a fold of several letters ("s" in the "ss" of ß).
        if (offset < fold.size())
            return !toEnd;
        ++at;
        offset = 0;
    }
    return !toEnd || at == stored.size();
}

// The length test bounds what the bytes can fold to: with two letters at most per byte, three
// bytes give at most six and cannot hold "strasse", while four bytes are still searched.
bool ByteFoldFinder::isIn(std::string_view stored) const
{
    // Most aliases are free, and many shorter than what is typed.
    if (m_sought.empty() || stored.size() * m_longestFold < m_sought.size())
        return false;
    const char16_t first = m_sought.front();
    const auto beginsAt = [&](std::size_t at) {
        const std::u16string_view fold = byteFold(stored[at]);
        // Each letter of the fold is tried as a start: "se" is found in "ße" only from offset 1,
        // as offset 0 meets a second s where e is sought.
        for (std::size_t offset = 0; offset < fold.size(); ++offset) {
            if (fold[offset] == first && matchesAt(stored, at, offset, false))
                return true;
        }
        return false;
    };
    // A long text is searched for each byte that may begin the sought text in turn, where the
    // library's search for one byte passes over many bytes at a time.
    if (stored.size() > 256) {
        // Matches are not met in text order here, which is harmless because only their existence
        // is asked.
        for (const char begin : m_beginBytes) {
            for (std::size_t at = stored.find(begin); at != std::string_view::npos; at = stored.find(begin, at + 1)) {
                if (beginsAt(at))
                    return true;
            }
        }
        return false;
    }
    for (std::size_t at = 0; at < stored.size(); ++at) {
        if (m_mayBegin[static_cast<unsigned char>(stored[at])] && beginsAt(at))
            return true;
    }
    return false;
}

// Without the test for an empty sought text, matchesAt would report it as equal to an empty stored
// text.
bool ByteFoldFinder::isWhole(std::string_view stored) const
{
    return !m_sought.empty() && matchesAt(stored, 0, 0, true);
}

// "+41 44 555" and "0041 44 555" both give 4144555 as international, and "044 555" gives 44555 as
// national. A plus sign counts once and only before the first digit, though a bracket may precede
// it; elsewhere it makes the whole text no number.
PhoneNumber phoneNumberOf(std::u16string_view text)
{
    PhoneNumber number;
    bool plus = false;
    for (const char16_t c : text) {
        if (c >= u'0' && c <= u'9')
            number.digits += c;
        else if (c == u'+' && number.digits.empty() && !plus)
            plus = true;
        else if (std::u16string_view(u" -./()[]").find(c) == std::u16string_view::npos)
            return {};
    }
    // Digits are counted with their prefix still on, so "044" passes and leaves 44.
    if (number.digits.size() < 3)
        return {};
    // The 00 test must come before the one for a single 0, which would match it too. A plus sign
    // never entered digits, so it leaves nothing to erase.
    if (plus || number.digits.starts_with(u"00")) {
        number.international = true;
        if (!plus)
            number.digits.erase(0, 2);
    } else if (number.digits.starts_with(u'0')) {
        number.digits.erase(0, 1);
    }
    return number;
}
