#include "search/foldedtext.h"

#include <algorithm>
#include <array>

#include "storage/windows1252.h"

QString foldedText(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            folded += c;
    }
    // Qt folds case one letter for one, where Unicode's full folding writes the sharp s as "ss",
    // as a German user types Straße on a keyboard without it.
    return folded.toCaseFolded().replace(u'ß', QStringLiteral("ss"));
}

namespace {

// The fold of each Windows-1252 character.
const std::array<QString, 256> &byteFolds()
{
    static const std::array<QString, 256> folds = [] {
        std::array<QString, 256> table;
        for (int byte = 0; byte < 256; ++byte) {
            const char one = char(byte);
            table[std::size_t(byte)] = foldedText(QStringView(decodeText(StoredText(&one, 1))));
        }
        return table;
    }();
    return folds;
}

void appendFolded(QString &folded, StoredText text)
{
    const std::array<QString, 256> &folds = byteFolds();
    for (char byte : text) {
        // Most stored letters are ASCII, whose fold is their lower case: no table look-up, no copy.
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80)
            folded += QChar(code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code);
        else
            folded += folds[code];
    }
}

} // namespace

QString foldedText(StoredText text)
{
    QString folded;
    folded.reserve(text.size());
    appendFolded(folded, text);
    return folded;
}

FoldedFinder::FoldedFinder(QStringView sought) : m_sought(foldedText(sought)), m_folds(byteFolds())
{
    if (m_sought.isEmpty())
        return;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        m_mayBegin[byte] = m_folds[byte].contains(m_sought.front());
        if (m_mayBegin[byte])
            m_beginBytes += char(byte);
        m_longestFold = std::max(m_longestFold, m_folds[byte].size());
    }
}

bool FoldedFinder::matchesAt(StoredText stored, qsizetype at, qsizetype offset, bool toEnd) const
{
    qsizetype next = 0;
    while (next < m_sought.size()) {
        if (at == stored.size())
            return false;
        const QString &fold = m_folds[static_cast<unsigned char>(stored[at])];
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

bool FoldedFinder::isIn(StoredText stored) const
{
    // Most aliases are free, and many shorter than what is typed.
    if (m_sought.isEmpty() || stored.size() * m_longestFold < m_sought.size())
        return false;
    const QChar first = m_sought.front();
    const auto beginsAt = [&](qsizetype at) {
        const QString &fold = m_folds[static_cast<unsigned char>(stored[at])];
        for (qsizetype offset = 0; offset < fold.size(); ++offset) {
            if (fold[offset] == first && matchesAt(stored, at, offset, false))
                return true;
        }
        return false;
    };
    // A long text is searched for each byte that may begin the sought text in turn, where the
    // library's search for one byte passes over many bytes at a time.
    if (stored.size() > 256) {
        for (char begin : m_beginBytes) {
            for (qsizetype at = stored.indexOf(begin); at >= 0; at = stored.indexOf(begin, at + 1)) {
                if (beginsAt(at))
                    return true;
            }
        }
        return false;
    }
    for (qsizetype at = 0; at < stored.size(); ++at) {
        if (m_mayBegin[static_cast<unsigned char>(stored[at])] && beginsAt(at))
            return true;
    }
    return false;
}

bool FoldedFinder::isWhole(StoredText stored) const
{
    return !m_sought.isEmpty() && matchesAt(stored, 0, 0, true);
}

PhoneDigits phoneDigits(QStringView text)
{
    PhoneDigits number;
    bool plus = false;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 0x80)
            number.digits += c;
        else if (c == u'+' && number.digits.isEmpty() && !plus)
            plus = true;
        else if (!QStringView(u" -./()[]").contains(c))
            return {};
    }
    if (number.digits.size() < 3)
        return {};
    if (plus || number.digits.startsWith(QStringLiteral("00"))) {
        number.international = true;
        if (!plus)
            number.digits.remove(0, 2);
    } else if (number.digits.startsWith(u'0')) {
        number.digits.remove(0, 1);
    }
    return number;
}

bool phoneHolds(const PhoneDigits &stored, const PhoneDigits &sought)
{
    if (stored.digits.isEmpty() || sought.digits.isEmpty())
        return false;
    if (stored.digits.contains(sought.digits))
        return true;
    // A national number is whole only from its own first digit: it matches the end of an
    // international one, never a part of it. Six digits keep a short one from matching any number.
    return !stored.international && sought.international && stored.digits.size() >= 6 &&
           sought.digits.endsWith(stored.digits);
}
