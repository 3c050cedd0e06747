/*
 * Decodes input bytes strictly as UTF-8 and builds the file and line prefix that error messages
 * share.
 */
#include "cli/textinput.h"

#include <QStringDecoder>

#include "cli/clierror.h"

QString utf8Text(QByteArrayView bytes, const QString &shownName, int line)
{
    // Stateless makes a character cut off at the end of the bytes an error, rather than something
    // kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw CliError(atLine(shownName, line, QStringLiteral("not UTF-8 text; save the file as UTF-8 and try again")));
    return text;
}

QString atLine(const QString &shownName, int line, const QString &what)
{
    return QStringLiteral("%1:%2: %3").arg(shownName).arg(line).arg(what);
}
