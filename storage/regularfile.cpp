#include "storage/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/descriptor.h"
#include "storage/storageerror.h"

namespace {

using Kind = StorageError::Kind;

// A file that is not there, told apart from a working folder that is gone: that happens when the
// folder is moved or deleted while the program runs, and no file name would help then. (A name
// with a folder in it that is not there is a file not found.)
[[noreturn]] void throwMissing(const QString &path, const QString &shownName)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!shownName.contains(QLatin1Char('/')) && !QFileInfo::exists(folder))
        throw StorageError(Kind::FolderNotFound,
                           QStringLiteral("Folder not found: %1 was moved, renamed or deleted, so %2 cannot be read.")
                               .arg(quoted(folder), quoted(shownName)));
    throw StorageError(Kind::NotFound, QStringLiteral("File not found: %1").arg(quoted(shownName)));
}

[[noreturn]] void throwOpenError(const QString &path, const QString &shownName, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throwMissing(path, shownName);
    case EACCES:
    case EPERM:
        throw StorageError(
            Kind::PermissionDenied,
            QStringLiteral("Permission denied: %1 (the file or its folder may not be read)").arg(quoted(shownName)));
    case ENXIO:
        // What opening a socket, or a device without its driver, gives.
        throw StorageError(Kind::NotRegularFile, QStringLiteral("Not a regular file: %1").arg(quoted(shownName)));
    default:
        throw StorageError(Kind::ReadFailed,
                           QStringLiteral("Cannot open %1: %2").arg(quoted(shownName), systemErrorText(error)));
    }
}

QString sizeText(qint64 bytes)
{
    return bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0 ? QStringLiteral("%1 GiB").arg(bytes >> 30)
                                                                        : QStringLiteral("%1 MiB").arg(bytes >> 20);
}

ssize_t readSome(int fd, char *into, qsizetype room, const QString &shownName)
{
    bool cleared = false;
    for (;;) {
        const ssize_t got = ::read(fd, into, size_t(room));
        if (got >= 0)
            return got;
        const int error = errno;
        if (error == EINTR)
            continue;
        // The file was opened with O_NONBLOCK, which local file systems ignore for a regular file;
        // some (FUSE, network mounts) pass it on. Clearing it only when a read is refused saves a
        // call on every other file. The file's status flags are known to be just that one.
        if (error == EAGAIN && !cleared) {
            cleared = true;
            if (::fcntl(fd, F_SETFL, 0) == 0)
                continue;
        }
        throw StorageError(Kind::ReadFailed,
                           QStringLiteral("Cannot read %1: %2").arg(quoted(shownName), systemErrorText(errno)));
    }
}

[[noreturn]] void throwTooLarge(const QString &shownName, qint64 size, qint64 largest)
{
    if (largest % (qint64(1) << 20) == 0)
        throw StorageError(Kind::TooLarge, QStringLiteral("File too large: %1 (%2 MiB; files of at most %3 are read)")
                                               .arg(quoted(shownName))
                                               .arg(size >> 20)
                                               .arg(sizeText(largest)));
    const QString sizeText =
        size >= (1 << 20) ? QStringLiteral("%1 MiB").arg(size >> 20) : QStringLiteral("%1 bytes").arg(size);
    throw StorageError(Kind::TooLarge,
                       QStringLiteral("File too large: %1 (%2, more than the %3 bytes that such a file can hold)")
                           .arg(quoted(shownName), sizeText)
                           .arg(largest));
}

// Each read asks for the padding too: a read that ends short of it at exactly the measured size has
// met the end of the file, so a file that has not changed since it was measured takes one read and
// no call more. Any other file is read until read() gives nothing, as some file systems give
// files out a page at a time.
FileBuffer readToEnd(int fd, qint64 expectedSize, const QString &shownName, qint64 largest)
{
    FileBuffer bytes = FileBuffer::withSize(qsizetype(expectedSize));
    qsizetype filled = 0;
    for (;;) {
        const qsizetype room = bytes.size() - filled + FileBuffer::kPadding;
        const ssize_t got = readSome(fd, bytes.data() + filled, room, shownName);
        filled += got;
        if (filled <= bytes.size()) {
            if (got == 0 || (got < room && filled == expectedSize))
                break;
            continue;
        }
        // The file grew; it is read on, within the same bound. What went into the padding is kept
        // aside while the bytes move.
        if (filled > largest)
            throwTooLarge(shownName, filled, largest);
        char past[FileBuffer::kPadding];
        const qsizetype pastSize = filled - bytes.size();
        std::memcpy(past, bytes.data() + bytes.size(), std::size_t(pastSize));
        const qsizetype before = bytes.size();
        bytes.resize(filled + qsizetype(64) * 1024);
        std::memcpy(bytes.data() + before, past, std::size_t(pastSize));
    }
    // Cut to what was read, which also zeroes the padding again.
    bytes.resize(filled);
    return bytes;
}

} // namespace

namespace {

FileBuffer readOpened(const Descriptor &file, const QString &path, const QString &shownName, FileIdentity *readFrom,
                      qint64 largest = kLargestReadFile)
{
    const int fd = file.fd();
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throw StorageError(Kind::ReadFailed,
                           QStringLiteral("Cannot read %1: %2").arg(quoted(shownName), systemErrorText(errno)));
    if (S_ISDIR(status.st_mode))
        throw StorageError(Kind::NotRegularFile, QStringLiteral("Not a file but a folder: %1").arg(quoted(shownName)));
    if (!S_ISREG(status.st_mode))
        throw StorageError(Kind::NotRegularFile, QStringLiteral("Not a regular file: %1").arg(quoted(shownName)));
    if (status.st_size > largest)
        throwTooLarge(shownName, status.st_size, largest);
    if (readFrom)
        *readFrom = FileIdentity::of(status, QFileInfo(path).absoluteFilePath());
    try {
        return readToEnd(fd, status.st_size, shownName, largest);
    } catch (const std::bad_alloc &) {
        throw StorageError(
            Kind::OutOfMemory,
            QStringLiteral("Not enough memory to read %1 (%2 MiB)").arg(quoted(shownName)).arg(status.st_size >> 20));
    }
}

} // namespace

FileBuffer readRegularFile(const QString &path, const QString &shownName, FileIdentity *readFrom)
{
    // Without O_NONBLOCK, opening a pipe waits for a writer, for ever.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0)
        throwOpenError(path, shownName, errno);
    return readOpened(file, path, shownName, readFrom);
}

FileBuffer readRegularFileThrough(int folderFd, const QString &path, const QString &fileName)
{
    const Descriptor file(
        ::openat(folderFd, QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0)
        throwOpenError(path, fileName, errno);
    return readOpened(file, path, fileName, nullptr);
}

void throwLinkRefused(const QString &shownName)
{
    throw StorageError(
        Kind::NotRegularFile,
        QStringLiteral("Not a regular file: %1 is a symbolic link. A file the program keeps for itself is never "
                       "read or written through one, so that a folder from elsewhere cannot reach "
                       "outside itself; put the file itself in its place, or remove the link.")
            .arg(quoted(shownName)));
}

namespace {

[[noreturn]] void throwLinkNotFollowed(const QString &shownName)
{
    throw StorageError(Kind::NotRegularFile,
                       QStringLiteral("Not a file but a symbolic link: %1; it is not followed").arg(quoted(shownName)));
}

// fileName in the folder open as folderFd, read without following a link on its last step; a link
// there is refused by refuseLink.
FileBuffer readWithoutLink(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                           FileIdentity *readFrom, qint64 largest, void (*refuseLink)(const QString &))
{
    const QString path = QDir(folderPath).filePath(fileName);
    const Descriptor file(
        ::openat(folderFd, QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd() < 0) {
        const int error = errno;
        struct stat status;
        if (error == ELOOP &&
            ::fstatat(folderFd, QFile::encodeName(fileName).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(status.st_mode))
            refuseLink(shownName);
        throwOpenError(path, shownName, error);
    }
    return readOpened(file, path, shownName, readFrom, largest);
}

} // namespace

FileBuffer readFileAt(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                      FileIdentity *readFrom, qint64 largest)
{
    return readWithoutLink(folderFd, folderPath, fileName, shownName, readFrom, largest, throwLinkRefused);
}

FileBuffer readRegularFileIn(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                             qint64 largest)
{
    return readWithoutLink(folderFd, folderPath, fileName, shownName, nullptr, largest, throwLinkNotFollowed);
}

FileBuffer readStateFile(const QDir &folder, const QString &fileName, FileIdentity *readFrom, qint64 largest)
{
    const Descriptor folderFd(::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.fd() < 0)
        throwOpenError(folder.filePath(fileName), fileName, errno);
    return readFileAt(folderFd.fd(), folder.path(), fileName, fileName, readFrom, largest);
}

bool isAbsent(const QString &path, const QString &shownName)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
        return false;
    const int error = errno;
    if (error != ENOENT)
        throwOpenError(path, shownName, error);
    if (!QFileInfo::exists(QFileInfo(path).absolutePath()))
        throwMissing(path, shownName);
    return true;
}
