#include "storage/safesave.h"

#include "storage/storageerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void SyncFolder(const QString &folder, const QString &shownName)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder; the file itself is already on disk then.
    const bool failed = ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS;
    const QString reason = failed ? SystemError() : QString();
    ::close(fd);
    if (failed)
        throw StorageError(QStringLiteral("Saved %1, but its folder could not be synced: %2").arg(shownName, reason));
}

} // namespace

void SaveFileAtomically(const QString &path, const QString &shownName, QByteArrayView bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw StorageError(QStringLiteral("Cannot save %1: a folder of that name is in the way.").arg(shownName));
    if (!info.dir().exists())
        throw StorageError(QStringLiteral("Cannot save %1: the folder does not exist.").arg(shownName));
    // QSaveFile would replace a read-only file through its folder; a read-only file stays unsaved,
    // also for root, who could write to it but is kept from it as from any read-only file.
    constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & kAnyWrite)))
        throw StorageError(QStringLiteral("Cannot save %1: the file is read-only.").arg(shownName));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw StorageError(QStringLiteral("Cannot save %1: %2").arg(shownName, file.errorString()));

    // Qt 6.4's commit() can report success after a failed final write on a full disk, so every
    // step is checked here, and the data is synced before the rename makes it the file.
    const auto fail = [&](const QString &reason) {
        file.cancelWriting();
        throw StorageError(QStringLiteral("Cannot save %1: %2").arg(shownName, reason));
    };
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        fail(file.errorString());
    if (!file.flush())
        fail(file.errorString());
    if (::fdatasync(file.handle()) != 0)
        fail(SystemError());
    if (!file.commit())
        throw StorageError(QStringLiteral("Cannot save %1: %2").arg(shownName, file.errorString()));
    SyncFolder(info.absolutePath(), shownName);
}
