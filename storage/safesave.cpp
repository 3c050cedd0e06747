#include "storage/safesave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "storage/descriptor.h"
#include "storage/filehistory.h"
#include "storage/filestamp.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"

namespace {

// The new bytes are written to an unnamed file in the target's folder, which gets a name of the
// shape ".NAME.saving-XXXXXX" only for the moment before it replaces the old file. A process ended
// in that moment leaves it behind, complete; the next save of the same file removes it. (QSaveFile
// leaves "NAME.XXXXXX" in that moment, a shape a person's own files may have, so it is not used.)
constexpr int kSuffixLength = 6;
static_assert(kTemporaryNameExtra == qsizetype(sizeof ".") - 1 + qsizetype(sizeof ".saving-") - 1 + kSuffixLength);

QString temporaryPrefix(const QString &fileName)
{
    return QStringLiteral(".") + fileName + QStringLiteral(".saving-");
}

bool isTemporaryOf(const char *entry, const QByteArray &prefix)
{
    if (std::strncmp(entry, prefix.constData(), std::size_t(prefix.size())) != 0)
        return false;
    const char *suffix = entry + prefix.size();
    int letters = 0;
    for (; suffix[letters] != '\0'; ++letters) {
        const char c = suffix[letters];
        if (letters == kSuffixLength || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return letters == kSuffixLength;
}

// A folder as a save of one file last left it. While it stays so, no entry came or went, so no
// save of that file can have left anything behind since, and the folder need not be looked through
// for it again. The stamp is kept per file: a look for one file's leftovers says nothing of another's.
std::mutex g_stampsMutex;
std::map<QByteArray, FileStamp> g_stamps;

QByteArray stampKey(const QByteArray &folder, const QString &fileName)
{
    return folder + '/' + QFile::encodeName(fileName);
}

bool unchangedSinceLastSave(const QByteArray &key, const struct stat &status)
{
    const std::lock_guard<std::mutex> lock(g_stampsMutex);
    const auto it = g_stamps.find(key);
    return it != g_stamps.end() && it->second == FileStamp::of(status);
}

void rememberSavedFolder(const QByteArray &key, const struct stat &status)
{
    const std::lock_guard<std::mutex> lock(g_stampsMutex);
    g_stamps.insert_or_assign(key, FileStamp::of(status));
}

// Looks through the folder only when it changed since this program's last save of the file in it,
// by name alone (no entry is looked at more closely, nothing is sorted). The folder is the one open
// as folderFd, whose path is folder.
void removeLeftovers(int folderFd, const QByteArray &folder, const QString &fileName)
{
    struct stat status;
    if (::fstat(folderFd, &status) == 0 && unchangedSinceLastSave(stampKey(folder, fileName), status))
        return;
    // Opened anew, as a listing through a copy of folderFd would move the offset they share.
    const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    const QByteArray prefix = QFile::encodeName(temporaryPrefix(fileName));
    while (const struct dirent *entry = ::readdir(entries)) {
        if (entry->d_name[0] == '.' && isTemporaryOf(entry->d_name, prefix))
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
    ::closedir(entries);
}

StorageError::Kind kindOfWriteError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return StorageError::Kind::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return StorageError::Kind::NotWritable;
    default:
        return StorageError::Kind::WriteFailed;
    }
}

// A refusal names what refuses: the file system when it is mounted read-only, which no change of
// permissions would mend; the folder when the new file or its name cannot go into it.
QString refusalText(const QString &shownName, const QString &folder, int error)
{
    switch (error) {
    case EROFS:
        return QStringLiteral("Cannot save %1: the file system that holds it is read-only.").arg(quoted(shownName));
    case EACCES:
    case EPERM:
        return QStringLiteral("Cannot save %1: the folder %2 is not writable.").arg(quoted(shownName), quoted(folder));
    default:
        return QStringLiteral("Cannot save %1: %2").arg(quoted(shownName), systemErrorText(error));
    }
}

// One save in progress: its descriptor and, once it has one, the temporary name, both given up
// when the save ends without having replaced the file.
class PendingSave
{
public:
    PendingSave(QString shownName, QString folder, int folderFd)
        : m_shownName(std::move(shownName)), m_folder(std::move(folder)), m_folderFd(folderFd)
    {
    }
    ~PendingSave()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temporary.isEmpty())
            ::unlinkat(m_folderFd, m_temporary.constData(), 0);
    }
    PendingSave(const PendingSave &) = delete;
    PendingSave &operator=(const PendingSave &) = delete;

    [[noreturn]] void failWith(int error) const
    {
        // Each step that can be refused permission makes or names a file in the folder.
        throw StorageError(kindOfWriteError(error), refusalText(m_shownName, m_folder, error));
    }
    [[noreturn]] void failWithErrno() const { failWith(errno); }

    // Opens the file the bytes go to, unnamed where the file system allows it; it takes the
    // permissions of the file it replaces, if any.
    void open(const QString &fileName, const struct stat *replaced, mode_t mode)
    {
        m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
            // No unnamed files here: the file has its temporary name from the start.
            do {
                m_temporary = newTemporaryName(fileName);
                m_fd = ::openat(m_folderFd, m_temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            } while (m_fd < 0 && errno == EEXIST);
        }
        if (m_fd < 0) {
            const int error = errno;
            m_temporary.clear();
            failWith(error);
        }
        if (mode != 0 && ::fchmod(m_fd, mode & 07777) != 0)
            failWithErrno();
        if (mode == 0 && replaced && ::fchmod(m_fd, replaced->st_mode & 07777) != 0)
            failWithErrno();
    }

    void write(QByteArrayView bytes)
    {
        const char *data = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                failWithErrno();
            if (written == 0)
                failWith(ENOSPC);
            data += written;
            left -= written;
        }
        if (::fdatasync(m_fd) != 0)
            failWithErrno();
    }

    // Gives the written file its temporary name beside the target, if it has none yet, and closes it.
    void name(const QString &fileName)
    {
        const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(m_fd);
        while (m_temporary.isEmpty()) {
            const QByteArray candidate = newTemporaryName(fileName);
            if (::linkat(AT_FDCWD, unnamed.constData(), m_folderFd, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                m_temporary = candidate;
            else if (errno != EEXIST)
                failWithErrno();
        }
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            failWithErrno();
    }

    // Moves the named file over the target.
    void replace(const QByteArray &target)
    {
        if (::renameat(m_folderFd, m_temporary.constData(), m_folderFd, target.constData()) != 0)
            failWithErrno();
        m_temporary.clear();
    }

    // Gives the named file the target's name only while nothing at all stands there, not even a
    // link that leads nowhere; false, with nothing written, when something does.
    bool placeNew(const QByteArray &target)
    {
        if (::renameat2(m_folderFd, m_temporary.constData(), m_folderFd, target.constData(), RENAME_NOREPLACE) == 0) {
            m_temporary.clear();
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            failWithErrno();
        // A file system that cannot rename so (some network and FUSE ones): a second link fails
        // in the same way, and the temporary name then goes.
        if (::linkat(m_folderFd, m_temporary.constData(), m_folderFd, target.constData(), 0) != 0) {
            if (errno == EEXIST)
                return false;
            if (errno != EPERM && errno != EOPNOTSUPP)
                failWithErrno();
            // Nor links: the name is looked at right before the rename, which leaves a moment's
            // window where no lock is taken.
            struct stat status;
            if (::fstatat(m_folderFd, target.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
                return false;
            replace(target);
            return true;
        }
        ::unlinkat(m_folderFd, m_temporary.constData(), 0);
        m_temporary.clear();
        return true;
    }

    // The named file's own status, before it takes the target's name.
    struct stat namedStatus() const
    {
        struct stat status;
        if (::fstatat(m_folderFd, m_temporary.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            failWithErrno();
        return status;
    }

private:
    static QByteArray newTemporaryName(const QString &fileName)
    {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        QByteArray name = QFile::encodeName(temporaryPrefix(fileName));
        for (int i = 0; i < kSuffixLength; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        return name;
    }

    QString m_shownName;
    QString m_folder;
    int m_folderFd;
    int m_fd = -1;
    QByteArray m_temporary;
};

void syncFolder(int folderFd, const QByteArray &folder, const QString &fileName, const QString &shownName)
{
    // Some file systems cannot sync a folder; the file itself is already on disk then. The history
    // folder is not synced of its own: its link is in the same journal as the rename (ext4 commits
    // them together), and a version lost to a power cut is the file the rename had replaced.
    const bool failed = ::fsync(folderFd) != 0 && errno != EINVAL && errno != EROFS;
    const QString reason = failed ? systemErrorText(errno) : QString();
    struct stat status;
    if (!failed && ::fstat(folderFd, &status) == 0)
        rememberSavedFolder(stampKey(folder, fileName), status);
    if (failed)
        throw StorageError(
            StorageError::Kind::WriteFailed,
            QStringLiteral("Saved %1, but its folder could not be synced: %2").arg(quoted(shownName), reason));
}

[[noreturn]] void throwReplaced(const QString &shownName, bool removed)
{
    throw StorageError(
        StorageError::Kind::Replaced,
        removed
            ? QStringLiteral("%1 was removed or renamed while it was being saved; nothing was "
                             "written.")
                  .arg(quoted(shownName))
            : QStringLiteral("%1 was replaced while it was being saved; nothing was written.").arg(quoted(shownName)));
}

} // namespace

void saveFileAtomically(const QString &path, const QString &shownName, QByteArrayView bytes, const Replacing &replacing)
{
    // One look at the file answers every question below; a symbolic link takes more, as saving
    // through it keeps the link and replaces the file it points to.
    QString resolved = path;
    struct stat status;
    bool exists = ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode) && replacing.links == Replacing::kRefuseLinks)
        throwLinkRefused(shownName);
    if (exists && S_ISLNK(status.st_mode)) {
        QFileInfo info(path);
        for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
            info.setFile(info.symLinkTarget());
        resolved = info.filePath();
        exists = ::stat(QFile::encodeName(resolved).constData(), &status) == 0;
    }
    // A list read under one name and saved under another replaces nothing it read.
    FileIdentity readFrom = replacing.readFrom;
    readFrom.known = readFrom.known && readFrom.path == QFileInfo(path).absoluteFilePath();
    if (readFrom.known && (!exists || !readFrom.isOf(status)))
        throwReplaced(shownName, !exists);
    if (exists && S_ISDIR(status.st_mode))
        throw StorageError(
            StorageError::Kind::NotRegularFile,
            QStringLiteral("Cannot save %1: a folder of that name is in the way.").arg(quoted(shownName)));
    // A pipe, device or socket is never replaced by a list.
    if (exists && !S_ISREG(status.st_mode))
        throw StorageError(StorageError::Kind::NotRegularFile,
                           QStringLiteral("Not a regular file: %1").arg(quoted(shownName)));
    const QFileInfo info(resolved);
    const QString target = info.absoluteFilePath();
    const QString folderPath = info.absolutePath();
    const QByteArray folderName = QFile::encodeName(folderPath);
    struct stat folderStatus;
    if (!exists && (::stat(folderName.constData(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)))
        throw StorageError(
            StorageError::Kind::FolderNotFound,
            QStringLiteral("Cannot save %1: the folder %2 does not exist.").arg(quoted(shownName), quoted(folderPath)));
    // Replacing goes through the folder, which would let a read-only file be saved; it stays unsaved,
    // also for root, who could write to it but is kept from it as from any read-only file.
    if (exists) {
        const bool refused = ::access(QFile::encodeName(target).constData(), W_OK) != 0;
        if (refused && errno == EROFS)
            throw StorageError(StorageError::Kind::NotWritable, refusalText(shownName, folderPath, EROFS));
        if (refused || !(status.st_mode & 0222))
            throw StorageError(StorageError::Kind::NotWritable,
                               QStringLiteral("Cannot save %1: the file is read-only.").arg(quoted(shownName)));
    }

    // The folder a save works in, open for as long as the save takes: every step after the name
    // was resolved goes through it, so that none of them follows a link put in meanwhile.
    const Descriptor folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    PendingSave save(shownName, folderPath, folder.fd());
    if (folder.fd() < 0)
        save.failWithErrno();
    // The last step of the name, taken without following a link, must still be the file looked at.
    const QByteArray fileName = QFile::encodeName(info.fileName());
    struct stat last;
    if (exists && (::fstatat(folder.fd(), fileName.constData(), &last, AT_SYMLINK_NOFOLLOW) != 0 ||
                   !FileIdentity::of(status).isOf(last)))
        throwReplaced(shownName, false);

    removeLeftovers(folder.fd(), folderName, info.fileName());
    // A file that is replaced keeps its permissions; a new one gets the usual ones.
    save.open(info.fileName(), exists ? &status : nullptr, replacing.mode);
    save.write(bytes);
    save.name(info.fileName());
    const QFileInfo given(path);
    const QByteArray historyFolder = QFile::encodeName(given.absolutePath());
    const bool keeping = exists && replacing.keeping == Replacing::kKeepVersion;
    if (keeping) {
        if (keepVersion(historyFolder, given.fileName(), folder.fd(), fileName, status) == KeepResult::NotTheSameFile)
            throwReplaced(shownName, false);
    } else if (readFrom.known && (::fstatat(folder.fd(), fileName.constData(), &last, AT_SYMLINK_NOFOLLOW) != 0 ||
                                  !readFrom.isOf(last))) {
        throwReplaced(shownName, false);
    }
    save.replace(fileName);
    syncFolder(folder.fd(), folderName, info.fileName(), shownName);
    if (replacing.keeping == Replacing::kKeepVersion && !exists)
        noteFileMade(historyFolder, given.fileName());
    if (replacing.keeping == Replacing::kKeepVersion)
        pruneHistory(historyFolder, given.fileName(), bytes.size());
}

FolderSave saveFileInFolder(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                            QByteArrayView bytes, const std::function<bool(const struct stat *)> &stillAsRead,
                            struct stat *saved)
{
    const QByteArray name = QFile::encodeName(fileName);
    PendingSave save(shownName, folderPath, folderFd);
    struct stat status;
    const auto look = [&]() -> const struct stat *
    {
        if (::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            return &status;
        if (errno != ENOENT)
            save.failWithErrno();
        return nullptr;
    };
    const struct stat *found = look();
    if (!stillAsRead(found))
        return FolderSave::Changed;
    // Whatever stillAsRead allows, only a regular file is ever replaced.
    if (found && !S_ISREG(found->st_mode))
        throw StorageError(StorageError::Kind::NotRegularFile,
                           QStringLiteral("Not a regular file: %1").arg(quoted(shownName)));
    if (found && !(found->st_mode & 0222))
        throw StorageError(StorageError::Kind::NotWritable,
                           QStringLiteral("Cannot save %1: the file is read-only.").arg(quoted(shownName)));
    const bool replacing = found != nullptr;
    const struct stat replaced = status;
    const QByteArray folderName = QFile::encodeName(folderPath);
    removeLeftovers(folderFd, folderName, fileName);
    save.open(fileName, replacing ? &replaced : nullptr, 0);
    save.write(bytes);
    save.name(fileName);
    const struct stat written = save.namedStatus();
    if (!replacing) {
        if (!save.placeNew(name))
            return FolderSave::Changed;
    } else {
        // Looked at again once the new file is on disk, the slow part, right before it takes the
        // name: what another program put there meanwhile is left to it.
        if (!stillAsRead(look()))
            return FolderSave::Changed;
        save.replace(name);
    }
    syncFolder(folderFd, folderName, fileName, shownName);
    if (saved) {
        // The file under the name is the one written unless another program replaced it already.
        const struct stat *now = look();
        if (now && now->st_dev == written.st_dev && now->st_ino == written.st_ino)
            *saved = *now;
        else
            *saved = {};
    }
    return FolderSave::Saved;
}

void writeOutputFile(const QString &output, QByteArrayView bytes)
{
    const QFileInfo target(output);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile device(output);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            device.write(bytes.data(), bytes.size()) != bytes.size())
            throw StorageError(StorageError::Kind::WriteFailed,
                               QStringLiteral("Cannot write %1: %2").arg(output, device.errorString()));
        return;
    }
    saveFileAtomically(QDir::current().absoluteFilePath(output), output, bytes);
}
