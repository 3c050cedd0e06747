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

// Each read asks for the padding too: a read that ends short of it at exactly the measured size has
// met the end of the file, so a file that has not changed since it was measured takes one read and
// no call more. Any other file is read until read() gives nothing, as some file systems give
// files out a page at a time.
FileBuffer readToEnd(int fd, qint64 expectedSize, qint64 largest, const QString &shownName)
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
            throw StorageError(
                Kind::TooLarge,
                QStringLiteral("File too large: %1 (more than %2)").arg(quoted(shownName), sizeText(largest)));
        char past[FileBuffer::kPadding];
        const qsizetype pastSize = filled - bytes.size();
        std::memcpy(past, bytes.data() + bytes.size(), std::size_t(pastSize));
        const qsizetype kept = bytes.size();
        bytes.resize(filled + qsizetype(64) * 1024);
        std::memcpy(bytes.data() + kept, past, std::size_t(pastSize));
    }
    // Cut to what was read, which also zeroes the padding again.
    bytes.resize(filled);
    return bytes;
}

// The whole of the file open as fd, which path names, refused unless it is a regular file of at most
// largest bytes: the size is looked at before anything is read.
FileBuffer readOpened(int fd, const QString &path, const QString &shownName, qint64 largest, FileIdentity *readFrom)
{
    const Descriptor file(fd);
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throw StorageError(Kind::ReadFailed,
                           QStringLiteral("Cannot read %1: %2").arg(quoted(shownName), systemErrorText(errno)));
    if (S_ISDIR(status.st_mode))
        throw StorageError(Kind::NotRegularFile, QStringLiteral("Not a file but a folder: %1").arg(quoted(shownName)));
    if (!S_ISREG(status.st_mode))
        throw StorageError(Kind::NotRegularFile, QStringLiteral("Not a regular file: %1").arg(quoted(shownName)));
    if (status.st_size > largest)
        throw StorageError(Kind::TooLarge, QStringLiteral("File too large: %1 (%2 MiB; files of at most %3 are read)")
                                               .arg(quoted(shownName))
                                               .arg(status.st_size >> 20)
                                               .arg(sizeText(largest)));
    if (readFrom)
        *readFrom = FileIdentity::of(status, QFileInfo(path).absoluteFilePath());
    try {
        return readToEnd(fd, status.st_size, largest, shownName);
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwOpenError(path, shownName, errno);
    return readOpened(fd, path, shownName, kLargestReadFile, readFrom);
}

FileBuffer readRegularFileIn(int folderFd, const QString &folderPath, const QString &fileName, const QString &shownName,
                             qint64 largest)
{
    const QString path = QDir(folderPath).filePath(fileName);
    const int fd =
        ::openat(folderFd, QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP)
        throw StorageError(
            Kind::NotRegularFile,
            QStringLiteral("Not a file but a symbolic link: %1; it is not followed").arg(quoted(shownName)));
    if (fd < 0)
        throwOpenError(path, shownName, errno);
    return readOpened(fd, path, shownName, largest, nullptr);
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
