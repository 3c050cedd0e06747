/*
 * Reads the register and then each list, and prints a line of findings for each instead of
 * stopping at the first bad one. The lists come from the command line or, when none is named, from
 * the register, so the register has to be read first. Storage errors are caught for each file and
 * turned into a line and an exit status that the later steps can only raise.
 */
#include "cli/command.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"

namespace {

int runCheck(const Invocation &invocation)
{
    int status = kExitDone;
    const auto report = [&](const QString &file, const QString &what) {
        invocation.print(oneLine(file) + QStringLiteral(": ") + what);
    };
    // All names are checked before anything is printed, so a wrong one ends the command without a
    // partial report.
    QList<ListName> lists;
    for (const QString &list : invocation.arguments.positional)
        lists.append(checkedListName(list));
    // Taken now, because lists may be filled from the register below and would then no longer tell
    // the two cases apart.
    const bool named = !lists.isEmpty();
    QList<ListName> registered;
    bool registerRead = false;
    try {
        if (isAbsent(invocation.workingDir.filePath(kRegisterFileName), kRegisterFileName)) {
            report(kRegisterFileName, QStringLiteral("not there: no list is registered in this folder yet"));
            // The check goes on from here: lists named on the command line are still read without
            // a register.
            status = kExitError;
        } else {
            const ListRegister listRegister = ReadRegister(invocation.workingDir);
            report(kRegisterFileName, QStringLiteral("whole"));
            registerRead = true;
            const RegisteredLists entries = registeredLists(listRegister);
            for (const PassedOverEntry &entry : entries.passedOver) {
                report(entry.entry, entry.why);
                status = std::max(status, int(kExitNothing));
            }
            registered = entries.lists;
            if (!named)
                lists = registered;
        }
    } catch (const StorageError &error) {
        report(kRegisterFileName, error.message());
        // A register that is there but cannot be read at all is an error, as for grep; one that
        // is damaged is a finding.
        status = error.kind() == StorageError::Kind::Damaged || error.kind() == StorageError::Kind::PastEnd
                     ? kExitNothing
                     : kExitError;
    }
    // Empty when no list was named and the register could not be read, so the status set above
    // stands.
    for (const ListName &list : std::as_const(lists)) {
        const ListFileName fileName = listFileName(list);
        try {
            // The result is dropped: a list counts as whole when reading it throws no
            // StorageError.
            ReadListFile(invocation.workingDir, fileName);
            report(fileName.text(), QStringLiteral("whole"));
        } catch (const StorageError &error) {
            report(fileName.text(), error.message());
            // The maximum keeps a worse status: after a missing register (2), a damaged list (1)
            // leaves 2.
            status = std::max(status, int(kExitNothing));
        }
    }
    // Without a register that was read, registered is empty and says nothing about which files
    // belong to it. These lines are for information and leave the status alone.
    if (!named && registerRead) {
        for (const ListFileName &file : unregisteredLists(invocation.workingDir, registered))
            report(file.text(), QStringLiteral("not registered: the search does not visit it"));
    }
    return status;
}

} // namespace

const Command &checkCommand()
{
    static const Command command{
        QStringLiteral("check"),
        QStringLiteral("[LIST ...]"),
        QStringLiteral("says whether Lists.dat and the lists are whole"),
        QStringLiteral("Reads Lists.dat and every list it registers, or the lists named (LIST.lst), and writes\n"
                       "one line for each file: \"whole\", or why it cannot be read, with the line and item where a\n"
                       "damaged file stops. Without LIST it also names every list file of the folder that\n"
                       "Lists.dat does not register, which the search does not visit. Nothing is written.\n"
                       "\n"
                       "Exit status: 0 when every file is whole, 1 when a list is missing or a file is damaged,\n"
                       "2 when Lists.dat is not there (a folder where no list was made yet) or cannot be read,\n"
                       "or on a wrong command line."),
        {},
        0,
        -1,
        &runCheck,
    };
    return command;
}
