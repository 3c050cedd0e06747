#include "contacts/textinput.h"

#include <QStringDecoder>

#include "contacts/inputerror.h"
#include "storage/windows1252.h"

QString inputText(QByteArrayView bytes, InputEncoding encoding, const QString &shownName, int line)
{
    if (encoding == InputEncoding::Windows1252)
        return decodeText(bytes);
    if (encoding == InputEncoding::Latin1)
        return QString::fromLatin1(bytes);
    // UTF-16 comes here as UTF-8: ImportInput converts it whole.
    // The input's own byte order mark is passed over where the input is read; one that begins a
    // value is a character of it, which Qt's decoder would drop.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw InputError(InputError::Kind::NotText,
                         atLine(shownName, line,
                                QStringLiteral("not UTF-8 text; save the file as UTF-8, or give the code page it is "
                                               "in with --encoding windows-1252 or --encoding iso-8859-1")));
    return text;
}

QString atLine(const QString &shownName, int line, const QString &what)
{
    return QStringLiteral("%1:%2: %3").arg(shownName).arg(line).arg(what);
}
