/*
 * Puts a kept version back, either the whole file through restoreVersion or the slots of one name
 * through restoreName. runRestore first settles which file is meant and refuses options that
 * clash, then takes the folder's lock, looks up the version and branches on --name. A name that
 * the version lacks gives a warning and a status of its own, while a clash with the current list
 * is thrown as an error.
 */
#include "cli/clierror.h"
#include "cli/command.h"
#include "organizer/restorename.h"
#include "storage/filehistory.h"
#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/parsebytes.h"
#include "storage/storageerror.h"

namespace {

int runRestore(const Invocation &invocation)
{
    const bool isRegister = invocation.arguments.has(QStringLiteral("--register"));
    const std::optional<ListFileName> list = historyListFile(invocation, isRegister, 2, QStringLiteral("restore"));
    // Without a list the register's file name is used, so the history lookups below run the same
    // way for both.
    const QString fileName = list ? list->text() : kRegisterFileName;
    const QString name = invocation.arguments.value(QStringLiteral("--name"));
    // Asked of the parsed options and not of name, as an empty text would not tell --name '' from
    // a command line without --name.
    const bool oneName = invocation.arguments.values.contains(QStringLiteral("--name"));
    if (oneName && isRegister)
        throw CliError(QStringLiteral("Options --name and --register do not go together; see quorvane-cli restore "
                                      "--help"));
    // An empty name matches the free slots, which hold no name to bring back.
    if (oneName && name.isEmpty())
        throw CliError(QStringLiteral("Option --name needs a name; see quorvane-cli restore --help"));
    // Taken before the version is looked up and held until the function returns. A place such as 1
    // counts from the newest version, so a save between lookup and restore could make it mean a
    // different one.
    const FolderLock lock = FolderLock::exclusive(invocation.workingDir);
    refuseOddHistory(invocation.workingDir, fileName);
    // The version is the last argument in both forms: the second after LIST, the sole one with
    // --register.
    const KeptVersion version = findVersion(invocation.workingDir, fileName, invocation.arguments.positional.last());
    if (oneName) {
        const QString shownVersion = shownVersionName(fileName, version);
        // A name is brought back only from a version that reads as a whole list.
        const FileBuffer bytes = readKeptVersion(invocation.workingDir, fileName, version);
        // bytes is a local of its own, so the buffer outlives kept, whether or not the parsed list
        // refers into it.
        const ListFile kept = parseListFile(bytes.view(), shownVersion);
        // Reading through list relies on the earlier refusal of --name with --register, as the
        // register form has no list.
        const RestoredName restore = restoreName(invocation.workingDir, *list, name, kept);
        // Tested before broughtBack, so that a slot taken by another name ends as an error and not
        // as a name that was not found.
        if (restore.heldSlot > 0)
            throw CliError(QStringLiteral("Slot %1 of %2 now holds \"%3\", not \"%4\"; nothing was restored")
                               .arg(restore.heldSlot)
                               .arg(fileName, restore.heldName, name));
        const QList<int> &restored = restore.broughtBack;
        if (restored.isEmpty()) {
            invocation.warn(QStringLiteral("No name %1 in %2").arg(quoted(name), quoted(shownVersion)));
            return kExitNothing;
        }
        // Slots 3 and 17 are worded "into slots 3, 17", slot 3 alone "into slot 3".
        QStringList numbers;
        for (int slot : restored)
            numbers.append(QString::number(slot));
        invocation.print(QStringLiteral("%1: \"%2\" restored from version %3 into slot%4 %5")
                             .arg(fileName, name, version.id, restored.size() == 1 ? QString() : QStringLiteral("s"),
                                  numbers.join(QStringLiteral(", "))));
        return kExitDone;
    }
    restoreVersion(invocation.workingDir, fileName, isRegister, version);
    invocation.print(QStringLiteral("%1: version %2 restored").arg(fileName, version.id));
    return kExitDone;
}

} // namespace

const Command &restoreCommand()
{
    // One to two arguments cover both forms, --register VERSION and LIST VERSION. The true beside
    // --name marks an option that takes a value.
    static const Command command{
        QStringLiteral("restore"),
        QStringLiteral("LIST VERSION [--name NAME] | --register VERSION"),
        QStringLiteral("puts a kept version of a list back, or one name from it"),
        QStringLiteral("Puts VERSION of LIST.lst back as the list, in one step and under the folder's lock, as the\n"
                       "program's commands save. VERSION is as history shows it, or its place there: 1 for the\n"
                       "newest kept version. The list it replaces is kept as a version like any other, so that\n"
                       "restore LIST 1 undoes a restore. A version that is not kept or does not read as a whole\n"
                       "list is refused, and nothing changes.\n"
                       "\n"
                       "  --name NAME   bring back only the restored named NAME (whole text, case counting), with\n"
                       "                their details and aliases, into the list as it is now; each slot must\n"
                       "                be free now or hold NAME, or nothing is written\n"
                       "  --register    put back a version of Lists.dat instead\n"
                       "\n"
                       "Exit status: 0 when restored, 1 when the version holds no slot named NAME, 2 on an error."),
        {{QStringLiteral("--name"), true}, {QStringLiteral("--register"), false}},
        1,
        2,
        &runRestore,
    };
    return command;
}
