/*
 * Reads whole folders into memory, judges a folder against two known states, and runs a list
 * command as a process. A test reads the folder before a save and after a complete one, then
 * passes both to filesNeitherOldNorNew with the folder it found; an empty result means that each
 * file is wholly in one of the two states.
 */
#include "tests/reliability/folderfiles.h"

#include <QProcess>
#include <QSet>

#include "tests/reliability/fixture.h"

FolderFiles readFolderFiles(const QDir &folder)
{
    FolderFiles files;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, fileBytes(folder.filePath(name)));
    return files;
}

QString filesNeitherOldNorNew(const FolderFiles &before, const FolderFiles &saved, const FolderFiles &after)
{
    QSet<QString> names;
    for (const FolderFiles *files : {&before, &saved, &after}) {
        for (auto file = files->keyBegin(); file != files->keyEnd(); ++file)
            names.insert(*file);
    }
    QStringList wrong;
    for (const QString &name : names) {
        // The marker tells a missing file from an empty one, so a file may be absent only if it
        // was absent before or after the full save.
        const auto state = [&](const FolderFiles &files) { return files.value(name, QByteArray("(absent)")); };
        if (state(after) != state(before) && state(after) != state(saved))
            wrong.append(QStringLiteral("%1: %2 bytes, neither the old %3 nor the new %4")
                             .arg(name)
                             .arg(after.value(name).size())
                             .arg(before.value(name).size())
                             .arg(saved.value(name).size()));
    }
    return wrong.join(u'\n');
}

CommandResult runListCommand(const QDir &folder, const QStringList &arguments, const QProcessEnvironment &environment,
                             const QStringList &prefix, const QString &program, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // The prefix comes first: with setpriv and its options there, setpriv is what starts and
    // program becomes one of its arguments.
    const QStringList command = prefix + QStringList{program, folder.path()} + arguments;
    process.start(command.first(), command.mid(1));
    CommandResult result;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        result.error = QStringLiteral("did not end normally: ") + process.readAllStandardError();
        return result;
    }
    result.exitCode = process.exitCode();
    result.error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return result;
}
