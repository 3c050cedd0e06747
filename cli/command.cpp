/*
 * Holds what the commands share: writing lines to the output and error streams, and turning
 * arguments into checked values before files are touched. Wrong arguments are thrown as CliError
 * with a message that tells the user what to give instead. historyListFile goes through
 * checkedListName, so a LIST is held to the same rules there as in the other commands.
 */
#include "cli/command.h"

#include <QJsonDocument>

#include "cli/clierror.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"

void Invocation::print(const QString &line) const
{
    // The line break is added after the filtering, so it is not subject to it.
    out.write(withoutControls(line, true).toUtf8() + '\n');
}

void Invocation::printJson(const QJsonObject &object) const
{
    // Compact JSON has no line breaks of its own, so each object takes exactly one line.
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void Invocation::warn(const QString &line) const
{
    err.write(QStringLiteral("quorvane-cli: %1\n").arg(withoutControls(line, false)).toUtf8());
}

// An empty result means the register is meant, not that something failed.
std::optional<ListFileName> historyListFile(const Invocation &invocation, bool isRegister, qsizetype listArguments,
                                            const QString &command)
{
    const QStringList &positional = invocation.arguments.positional;
    // --register takes the place of LIST: with listArguments 2, one positional argument is wanted
    // beside it, otherwise two.
    const qsizetype wanted = isRegister ? listArguments - 1 : listArguments;
    if (positional.size() != wanted)
        throw CliError((isRegister ? QStringLiteral("With --register, give no LIST; see quorvane-cli %1 --help")
                                   : QStringLiteral("Give LIST or --register; see quorvane-cli %1 --help"))
                           .arg(command));
    if (isRegister)
        return std::nullopt;
    return listFileName(checkedListName(positional.first()));
}

void requireRegister(const Invocation &invocation)
{
    if (isAbsent(invocation.workingDir.filePath(kRegisterFileName), kRegisterFileName))
        throw CliError(QStringLiteral("File not found: %1 (no list is registered in this folder yet)")
                           .arg(quoted(kRegisterFileName)));
}

ContactFormat formatOf(const Invocation &invocation, const QString &fileName)
{
    // Empty when the option was not given, and the file's name then decides: "a.CSV" is CSV,
    // anything without that ending is vCard.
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
    // The name becomes a file name in the working folder, so it must not lead out of it:
    // "work.old" passes, while ".old", "a/b" and "a..b" are refused.
    const bool outside = list.isEmpty() || list.startsWith(u'.') || list.contains(u'/') || list.contains(u'\\') ||
                         list.contains(QStringLiteral(".."));
    if (outside)
        throw CliError(QStringLiteral("Not a list name: \"%1\". A list's name is its file's name without .lst, in "
                                      "the folder itself: not empty, not beginning with a dot, and without /, \\ "
                                      "or ..")
                           .arg(oneLine(list)));
    return ListName(list);
}
