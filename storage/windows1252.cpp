/*
 * Converts between QString's UTF-16 and one-byte Windows-1252 texts, one code unit to one byte.
 * Both encoders share encode, which stops at the first character that has no byte; one turns that
 * into an error, the other into no value. storesText applies the same rule without a buffer.
 */
#include "storage/windows1252.h"

#include <array>

#include "storage/codepage.h"
#include "storage/storageerror.h"

namespace {

// Returns the index of the first character that cannot be encoded, or -1 when all were.
qsizetype encode(QStringView text, QByteArray &out)
{
    // After a failure the bytes from the returned index on are not filled in, so callers must drop
    // out.
    out.resize(text.size());
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<char> byte = encodedChar(text[i].unicode());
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
    // U+1F600 is two units, D83D DE00, joined here so that the message shows it whole.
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
    // Latin-1 gives each byte the code of the same value, and Windows-1252 differs from it only in
    // 0x80 to 0x9F: byte 0x80 becomes U+20AC.
    QString text = QString::fromLatin1(bytes.data(), bytes.size());
    for (QChar &c : text) {
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(decodedByte(char(c.unicode())));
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
    // One unit makes one byte, so differing lengths settle it before any character is encoded.
    if (stored.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<char> byte = encodedChar(text[i].unicode());
        if (!byte || *byte != stored[i])
            return false;
    }
    return true;
}
