#include "cli/textinput.h"

#include <QStringDecoder>

#include "cli/clierror.h"

namespace {

bool isUtf8(QByteArrayView bytes, QString *text = nullptr)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return false;
    if (text)
        *text = std::move(decoded);
    return true;
}

} // namespace

QString decodeInput(QByteArrayView bytes, const QString &shownName)
{
    QByteArrayView view = bytes;
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QString text;
    if (isUtf8(view, &text))
        return text;
    int line = 1;
    for (QByteArrayView rest = view; !rest.isEmpty(); ++line) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView current = end < 0 ? rest : rest.first(end + 1);
        if (!isUtf8(current))
            break;
        rest = rest.sliced(current.size());
    }
    throw CliError(atLine(shownName, line, QStringLiteral("not UTF-8 text; save the file as UTF-8 and try again")));
}

QString atLine(const QString &shownName, int line, const QString &what)
{
    return QStringLiteral("%1:%2: %3").arg(shownName).arg(line).arg(what);
}
