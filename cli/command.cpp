#include "cli/command.h"

#include <QJsonDocument>

#include "cli/clierror.h"

void Invocation::print(const QString &line) const
{
    out.write(line.toUtf8() + '\n');
}

void Invocation::printJson(const QJsonObject &object) const
{
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void Invocation::warn(const QString &line) const
{
    err.write(QStringLiteral("quorvane-cli: %1\n").arg(line).toUtf8());
}

QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

ContactFormat formatOf(const Invocation &invocation, const QString &fileName)
{
    const QString format = invocation.arguments.value(QStringLiteral("--format"));
    if (format == u"vcard")
        return ContactFormat::VCard;
    if (format == u"csv")
        return ContactFormat::Csv;
    if (!format.isEmpty())
        throw CliError(QStringLiteral("Unknown format %1: give --format vcard or --format csv").arg(format));
    return fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? ContactFormat::Csv : ContactFormat::VCard;
}
