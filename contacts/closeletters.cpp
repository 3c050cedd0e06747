#include "contacts/closeletters.h"

#include <utility>

#include "storage/windows1252.h"

namespace {

// Letters that Unicode does not make of a plain letter and a mark, though readers take them so.
constexpr std::pair<char16_t, char> kStrokeLetters[] = {
    {u'Ł', 'L'}, {u'ł', 'l'}, {u'Đ', 'D'}, {u'đ', 'd'}, {u'Ħ', 'H'}, {u'ħ', 'h'}, {u'ı', 'i'}, {u'Ŧ', 'T'}, {u'ŧ', 't'},
};

QString closeCharacter(const QString &character)
{
    for (const auto &[letter, plain] : kStrokeLetters) {
        if (character == QChar(letter))
            return QString(QChar::fromLatin1(plain));
    }
    // Its compatibility form ("ǆ" is "dž"), or that less the combining marks, where all of that is
    // Windows-1252: a character with a mark that Windows-1252 lacks becomes its base letter.
    QString compatible = character.normalized(QString::NormalizationForm_KC);
    if (tryEncodeText(compatible))
        return compatible;
    QString base;
    for (QChar c : character.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing)
            base += c;
    }
    if (!base.isEmpty() && tryEncodeText(base))
        return base;
    return QStringLiteral("?");
}

} // namespace

QString closeWindows1252Text(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        out += tryEncodeText(character) ? character : closeCharacter(character);
    }
    return out;
}
