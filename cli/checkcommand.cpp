#include "cli/command.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

int runCheck(const Invocation &invocation)
{
    bool damaged = false;
    const auto report = [&](const QString &file, const QString &what) {
        invocation.print(file + QStringLiteral(": ") + what);
    };
    QStringList lists = invocation.arguments.positional;
    const bool named = !lists.isEmpty();
    try {
        if (isAbsent(invocation.workingDir.filePath(kRegisterFileName), kRegisterFileName)) {
            report(kRegisterFileName, QStringLiteral("not there: no list is registered yet"));
        } else {
            const ListRegister listRegister = ReadRegister(invocation.workingDir);
            report(kRegisterFileName, QStringLiteral("whole"));
            for (StoredText entry : listRegister.Entries) {
                if (!named && !entry.isEmpty() && !lists.contains(decodeText(entry)))
                    lists.append(decodeText(entry));
            }
        }
    } catch (const StorageError &error) {
        report(kRegisterFileName, error.message());
        damaged = true;
    }
    for (const QString &list : std::as_const(lists)) {
        const QString fileName = listFileName(list);
        try {
            ReadListFile(invocation.workingDir, fileName);
            report(fileName, QStringLiteral("whole"));
        } catch (const StorageError &error) {
            report(fileName, error.message());
            damaged = true;
        }
    }
    return damaged ? kExitNothing : kExitDone;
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
                       "damaged file stops. Nothing is written.\n"
                       "\n"
                       "Exit status: 0 when every file is whole, 1 when one is missing or damaged, 2 on a wrong\n"
                       "command line."),
        {},
        0,
        -1,
        &runCheck,
    };
    return command;
}
