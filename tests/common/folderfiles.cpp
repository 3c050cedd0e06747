/*
 * Pictures the files of a folder before and after a command, and runs helper programs under
 * conditions a test chooses. A test reads one map of names or paths, lets the command work, reads
 * another and compares the two. The remaining code sets the conditions: an environment with a
 * preloaded shim, a small mounted disk, and a process run whose result comes back as a value.
 */
#include "tests/common/folderfiles.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/listbuilder.h"

FolderFiles readFolderFiles(const QDir &folder)
{
    FolderFiles files;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, fileBytes(folder.filePath(name)));
    return files;
}

FolderFiles readTreeFiles(const QString &root)
{
    FolderFiles files;
    // Linked folders are not entered, since the iterator is not told to follow links. The keys
    // begin with root, so maps of two different roots never match key for key.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, fileBytes(path));
    }
    return files;
}

QMap<QString, FileState> readTreeStates(const QString &root, const QString &skipped)
{
    QMap<QString, FileState> states;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // An empty string is contained in every path, so without the first test the default
        // argument would skip everything.
        if (!skipped.isEmpty() && path.contains(skipped))
            continue;
        struct stat status;
        // lstat describes a link itself, not its target. An entry that vanished since it was
        // listed is left out.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        // Only regular files are opened, as reading a pipe could block. Times become whole
        // nanoseconds: 2 s and 5 ns give 2000000005.
        states[path] = {S_ISREG(status.st_mode) ? fileBytes(path) : QByteArray(), status.st_mode,
                        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                        qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
    }
    return states;
}

QString filesNeitherOldNorNew(const FolderFiles &before, const FolderFiles &saved, const FolderFiles &after)
{
    // Names come from all three maps, so a file that the command removed is checked too.
    QSet<QString> names;
    for (const FolderFiles *files : {&before, &saved, &after}) {
        for (auto file = files->keyBegin(); file != files->keyEnd(); ++file)
            names.insert(*file);
    }
    QStringList wrong;
    for (const QString &name : names) {
        // The default keeps a missing file apart from an empty one. With a file absent before, 100
        // bytes in saved and 40 in after, the line reads "40 bytes, neither the old 0 nor the new
        // 100".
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

QProcessEnvironment shimEnvironment(const QMap<QString, QString> &settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WRITEFAULT));
    // A sanitized helper wants its runtime first; the shim goes ahead of it on purpose.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    // These go in last, so a setting named LD_PRELOAD or ASAN_OPTIONS replaces the value made
    // above.
    for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting)
        environment.insert(setting.key(), *setting);
    return environment;
}

// The user is checked first, so mount is not even started without root.
SmallDisk::SmallDisk(const QString &folder, const QString &size)
    : m_folder(folder),
      m_mounted(::geteuid() == 0 &&
                QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder}) == 0)
{
}

SmallDisk::~SmallDisk()
{
    // Unmounts only what the constructor mounted; the folder itself stays.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_folder});
}

CommandResult runListCommand(const QDir &folder, const QStringList &arguments, const QProcessEnvironment &environment,
                             const QStringList &prefix, const QString &program, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Whatever comes first is the program started: prefix {env, X=1} runs env with X=1, program,
    // the folder and the arguments.
    const QStringList command = prefix + QStringList{program, folder.path()} + arguments;
    process.start(command.first(), command.mid(1));
    CommandResult result;
    // A program that could not be started ends here as well, with exitCode still -1.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        result.error = QStringLiteral("did not end normally: ") + process.readAllStandardError();
        return result;
    }
    result.exitCode = process.exitCode();
    result.error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return result;
}
