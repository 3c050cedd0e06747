/*
 * Finds who sent a mail message from the raw bytes of its headers. mailSender takes the From:
 * value from fromHeader, splits it into a display name and an address, and throws InputError when
 * the header or a usable address is lacking. A name before angle brackets loses its quotes in
 * unquoted; either form of name then goes through decodedHeaderText, which gives encoded words to
 * decodedWord and the bytes around them to headerBytes.
 */
#include "contacts/mailsender.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

#include "contacts/inputerror.h"
#include "storage/windows1252.h"

namespace {

// Header bytes outside encoded words: UTF-8 as RFC 6532 allows, else the Windows-1252 that older
// mail programs wrote.
QString headerBytes(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // One sequence that is not UTF-8 turns the whole run to Windows-1252, so a run is never read
    // as a mix of the two.
    return utf8.hasError() ? decodeText(bytes) : text;
}

QString decodedWord(const QByteArray &charset, char encoding, QByteArray payload)
{
    QByteArray bytes;
    if (encoding == 'B' || encoding == 'b') {
        // The flag makes a stray character an error; by default Qt would skip it and decode the
        // rest.
        const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw InputError(
                QStringLiteral("The sender's encoded word \"=?%1?%2?%3?=\" is not base64")
                    .arg(QString::fromLatin1(charset), QString(QLatin1Char(encoding)), QString::fromLatin1(payload)));
        bytes = *decoded;
    } else {
        // Q: "_" stands for a space, "=XX" for a byte.
        payload.replace('_', ' ');
        // Underscores are replaced before this, so that an encoded one survives: "Ann_B=5FC" gives
        // "Ann B_C".
        bytes = QByteArray::fromPercentEncoding(payload, '=');
    }
    // RFC 2231 lets a language follow the charset: "utf-8*de".
    const qsizetype language = charset.indexOf('*');
    const QByteArray name = (language < 0 ? charset : charset.first(language)).toLower();
    if (name == "windows-1252" || name == "cp1252" || name == "us-ascii")
        return decodeText(bytes);
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        throw InputError(QStringLiteral("The sender's name is written in %1, which cannot be read here: "
                                        "utf-8, utf-16, utf-32, iso-8859-1 and windows-1252 can")
                             .arg(QString::fromLatin1(charset)));
    // The type must be QString, not auto: the conversion to it runs the decoder, and hasError
    // below tells nothing before that.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw InputError(
            QStringLiteral("The sender's name is not %1 as its header says").arg(QString::fromLatin1(charset)));
    return text;
}

} // namespace

// By hand, as Qt has no reader of mail headers.
QString decodedHeaderText(const QByteArray &text)
{
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=)"));
    // Latin-1 makes one character of each byte, so the match positions in latin also hold in text.
    const QString latin = QString::fromLatin1(text);
    QString decoded;
    qsizetype from = 0;
    bool afterWord = false;
    for (const QRegularExpressionMatch &match : word.globalMatch(latin)) {
        const QString between = latin.sliced(from, match.capturedStart() - from);
        // White space is dropped only between two words; before the first word or beside plain
        // text it stays.
        if (!(afterWord && between.trimmed().isEmpty()))
            decoded += headerBytes(text.sliced(from, match.capturedStart() - from));
        decoded += decodedWord(match.captured(1).toLatin1(), char(match.captured(2).front().unicode()),
                               match.captured(3).toLatin1());
        from = match.capturedEnd();
        afterWord = true;
    }
    // Without any encoded word, from is still 0 and this is the whole text.
    return decoded + headerBytes(text.sliced(from));
}

namespace {

// The From: header's value, its continuation lines joined.
std::optional<QByteArray> fromHeader(const QByteArray &header)
{
    QList<QByteArray> fields;
    for (QByteArray line : header.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The first empty line ends the headers, so a "From:" in the body is not taken. It also
        // lets front() below rely on a character.
        if (line.isEmpty())
            break;
        if ((line.front() == ' ' || line.front() == '\t') && !fields.isEmpty())
            fields.last() += line;
        else
            fields.append(line);
    }
    for (const QByteArray &field : std::as_const(fields)) {
        if (field.size() >= 5 && field.first(5).toLower() == "from:")
            return field.sliced(5);
    }
    return std::nullopt;
}

// A quoted display name without its quotes and backslashes.
QByteArray unquoted(QByteArray name)
{
    name = name.trimmed();
    if (name.size() < 2 || name.front() != '"' || name.back() != '"')
        return name;
    QByteArray plain;
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        // A backslash right before the closing quote has nothing to escape and is kept.
        if (name[i] == '\\' && i + 2 < name.size())
            ++i;
        plain += name[i];
    }
    return plain;
}

} // namespace

MailSender mailSender(const QByteArray &header)
{
    const std::optional<QByteArray> from = fromHeader(header);
    if (!from)
        throw InputError(QStringLiteral("The message has no From: header: give a whole message, headers first"));
    MailSender sender;
    // The last "<" is taken, so one inside a quoted name does no harm. Without any, open is -1 and
    // the other form is tried, whatever close is.
    const qsizetype open = from->lastIndexOf('<');
    const qsizetype close = from->indexOf('>', open);
    if (open >= 0 && close > open) {
        sender.address = headerBytes(from->sliced(open + 1, close - open - 1)).trimmed();
        // Quotes go before decoding, so those that an encoded word itself holds stay in the name.
        sender.name = decodedHeaderText(unquoted(from->first(open)));
    } else {
        // "ann@example.org (Ann Stone)", as older programs write it.
        const qsizetype comment = from->indexOf('(');
        const qsizetype end = from->lastIndexOf(')');
        sender.address = headerBytes(comment >= 0 ? from->first(comment) : *from).trimmed();
        if (comment >= 0 && end > comment)
            sender.name = decodedHeaderText(from->sliced(comment + 1, end - comment - 1));
    }
    sender.name = sender.name.simplified();
    if (!sender.address.contains(u'@') || sender.address.contains(u' '))
        throw InputError(
            QStringLiteral("The message's From: header holds no address: %1").arg(headerBytes(from->trimmed())));
    return sender;
}
