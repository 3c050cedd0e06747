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

QString foldedText(StoredText text)
{
    QString folded;
    folded.reserve(text.size());
    for (char byte : text) {
        // Most stored letters are ASCII, whose fold is their lower case: no table look-up, no copy.
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80)
            folded += QChar(code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code);
        else
            folded += QStringView(byteFold(byte));
    }
    return folded;
}

FoldedFinder::FoldedFinder(QStringView sought) : m_finder(foldedText(sought).toStdU16String()) {}

PhoneDigits phoneDigits(QStringView text)
{
    const PhoneNumber number = phoneNumberOf(std::u16string_view(text.utf16(), std::size_t(text.size())));
    return {QString::fromStdU16String(number.digits), number.international};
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
