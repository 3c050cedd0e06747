#include "cli/command.h"

#include <QJsonDocument>

#include "cli/clierror.h"
#include "storage/listfile.h"
#include "storage/listregister.h"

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

QString historyFileName(const Invocation &invocation, bool isRegister, qsizetype listArguments, const QString &command)
{
    const QStringList &positional = invocation.arguments.positional;
    const qsizetype wanted = isRegister ? listArguments - 1 : listArguments;
    if (positional.size() != wanted)
        throw CliError((isRegister ? QStringLiteral("With --register, give no LIST; see quorvane-cli %1 --help")
                                   : QStringLiteral("Give LIST or --register; see quorvane-cli %1 --help"))
                           .arg(command));
    return isRegister ? kRegisterFileName : listFileName(positional.first());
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
