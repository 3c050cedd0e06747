#include "storage/windows1252.h"

#include <array>

#include "storage/storageerror.h"

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

// Returns the index of the first character that cannot be encoded, or -1 when all were.
qsizetype encode(QStringView text, QByteArray &out)
{
    out.resize(text.size());
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<char> byte = encodeChar(text[i].unicode());
        if (!byte)
            return i;
        dst[i] = *byte;
    }
    return -1;
}

QString describeCharacter(QStringView text, qsizetype index)
{
    char32_t code = text[index].unicode();
    qsizetype length = 1;
    if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[index], text[index + 1]);
        length = 2;
    }
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(text.mid(index, length).toString(), QString::number(code, 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

QString decodeText(StoredText bytes)
{
    QString text = QString::fromLatin1(bytes.data(), bytes.size());
    for (QChar &c : text) {
        const char16_t code = c.unicode();
        if (code >= 0x80 && code < 0xA0)
            c = QChar(kHighControls[code - 0x80]);
    }
    return text;
}

QByteArray encodeText(QStringView text, QStringView box)
{
    QByteArray out;
    const qsizetype bad = encode(text, out);
    if (bad >= 0) {
        const QString where = box.isEmpty() ? QString() : QStringLiteral(" in the box ") + quoted(box.toString());
        throw StorageError(StorageError::Kind::NotStorable,
                           QStringLiteral("Cannot store the character %1%2: list files hold only the characters "
                                          "of Windows-1252 (Western European). Please remove or replace it.")
                               .arg(describeCharacter(text, bad), where));
    }
    return out;
}

std::optional<QByteArray> tryEncodeText(QStringView text)
{
    QByteArray out;
    if (encode(text, out) >= 0)
        return std::nullopt;
    return out;
}

bool storesText(StoredText stored, QStringView text)
{
    if (stored.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<char> byte = encodeChar(text[i].unicode());
        if (!byte || *byte != stored[i])
            return false;
    }
    return true;
}
