#pragma once

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Every file of a folder by name, hidden ones included, with its bytes.
using FolderFiles = QMap<QString, QByteArray>;
FolderFiles readFolderFiles(const QDir &folder);

// Every file under root and its subfolders by path, hidden ones included, with its bytes.
FolderFiles readTreeFiles(const QString &root);

// What an entry of a folder is, beyond its bytes (none but a file's): a change of any of it is a
// change. The time of the last change of its inode also tells a file renamed into place, or given
// another owner or link, from the same file left alone.
struct FileState
{
    QByteArray bytes;
    mode_t mode = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileState &) const = default;
};

// Every entry under root and its subfolders by path, links and folders too (not followed), with
// its state, to show that nothing was written, nor a mode or a time changed; paths that contain
// skipped are left out.
QMap<QString, FileState> readTreeStates(const QString &root, const QString &skipped = QString());

// Files that are in after but neither as in before nor as in saved (an absent file counts as a
// state of its own), one line each for a test's message; empty when every file is old or new.
QString filesNeitherOldNorNew(const FolderFiles &before, const FolderFiles &saved, const FolderFiles &after);

// The environment that preloads the fault shim (writefault.c) with these of its settings.
QProcessEnvironment shimEnvironment(const QMap<QString, QString> &settings);

// A tmpfs of the given size ("256k") mounted on a folder for as long as this lives; mounting needs
// root, and where it cannot be done nothing is mounted.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QString &size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

struct CommandResult
{
    int exitCode = -1;
    QString error;
    QString output;
};

// Runs the listcommand program (or a copy of it) on folder with arguments, in environment, after
// prefix (a command that runs it as another user), and waits for it up to timeoutMs; one that
// takes longer is killed and reported as not having ended normally.
CommandResult runListCommand(const QDir &folder, const QStringList &arguments,
                             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                             const QStringList &prefix = {}, const QString &program = QStringLiteral(LISTCOMMAND),
                             int timeoutMs = 30000);
