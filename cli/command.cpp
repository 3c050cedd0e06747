#include "cli/command.h"

#include <QJsonDocument>

#include <algorithm>

#include "cli/clierror.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"

namespace {

bool isControl(QChar c)
{
    // C1 ones too: a terminal takes them as ESC sequences.
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
}

QString hexEscape(QChar c)
{
    return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
}

} // namespace

QString withoutControls(const QString &line, bool keepTabs)
{
    // The usual line, with nothing to escape, is handed back as it is, without a copy.
    if (std::none_of(line.begin(), line.end(),
                     [keepTabs](QChar c) { return isControl(c) && !(keepTabs && c == u'\t'); }))
        return line;
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += keepTabs ? QString(c) : QStringLiteral("\\t");
        else if (isControl(c))
            out += hexEscape(c);
        else
            out += c;
    }
    return out;
}

void Invocation::print(const QString &line) const
{
    out.write(withoutControls(line, true).toUtf8() + '\n');
}

void Invocation::printJson(const QJsonObject &object) const
{
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void Invocation::warn(const QString &line) const
{
    err.write(QStringLiteral("quorvane-cli: %1\n").arg(withoutControls(line, false)).toUtf8());
}

QString historyFileName(const Invocation &invocation, bool isRegister, qsizetype listArguments, const QString &command)
{
    const QStringList &positional = invocation.arguments.positional;
    const qsizetype wanted = isRegister ? listArguments - 1 : listArguments;
    if (positional.size() != wanted)
        throw CliError((isRegister ? QStringLiteral("With --register, give no LIST; see quorvane-cli %1 --help")
                                   : QStringLiteral("Give LIST or --register; see quorvane-cli %1 --help"))
                           .arg(command));
    return isRegister ? kRegisterFileName : listFileName(checkedListName(positional.first())).text();
}

void requireRegister(const Invocation &invocation)
{
    if (isAbsent(invocation.workingDir.filePath(kRegisterFileName), kRegisterFileName))
        throw CliError(QStringLiteral("File not found: %1 (no list is registered in this folder yet)")
                           .arg(quoted(kRegisterFileName)));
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
            // Other control characters, C1 ones too, would drive a terminal.
            if (isControl(c))
                out += hexEscape(c);
            else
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

ListName checkedListName(const QString &list)
{
    const bool outside = list.isEmpty() || list.startsWith(u'.') || list.contains(u'/') || list.contains(u'\\') ||
                         list.contains(QStringLiteral(".."));
    if (outside)
        throw CliError(QStringLiteral("Not a list name: \"%1\". A list's name is its file's name without .lst, in "
                                      "the folder itself: not empty, not beginning with a dot, and without /, \\ "
                                      "or ..")
                           .arg(oneLine(list)));
    return ListName(list);
}
