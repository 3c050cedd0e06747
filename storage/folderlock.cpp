#include "storage/folderlock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "storage/descriptor.h"
#include "storage/storageerror.h"

namespace {

// A folder whose path is longer than the system takes in one call (PATH_MAX), opened one step at a
// time from where the path starts; -1 with errno set when a step fails.
int openStepByStep(const QByteArray &path)
{
    Descriptor at(::open(path.startsWith('/') ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QByteArray &step : path.split('/')) {
        if (at.fd() < 0)
            return -1;
        if (step.isEmpty())
            continue;
        at.reset(::openat(at.fd(), step.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    const int fd = at.fd();
    at.release();
    return fd;
}

} // namespace

FolderLock::FolderLock(const QDir &workingDir, Mode mode, std::chrono::milliseconds wait)
{
    // The path as given: its absolute form may be longer than the system takes, or not known at all
    // in a folder deeper than that (getcwd fails there).
    const QString folder = workingDir.path().isEmpty() ? QStringLiteral(".") : workingDir.path();
    const QByteArray encoded = QFile::encodeName(folder);
    m_fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0 && errno == ENAMETOOLONG) {
        m_fd = openStepByStep(encoded);
        // A command never goes on unlocked because the path is long.
        if (m_fd < 0)
            throw StorageError(StorageError::Kind::NotWritable,
                               QStringLiteral("Cannot lock the folder %1: %2. Nothing was changed.")
                                   .arg(quoted(folder), systemErrorText(errno)));
    }
    if (m_fd < 0)
        return;
    const QString absolute = workingDir.absolutePath();
    const QString shown = absolute.isEmpty() || absolute.size() < folder.size() ? folder : absolute;
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Commands are short, so the lock is tried often at first and a little less often later.
    std::chrono::milliseconds pause{1};
    while (::flock(m_fd, operation) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // A file system without locks: the command goes on unlocked rather than not at all.
            ::close(std::exchange(m_fd, -1));
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(std::exchange(m_fd, -1));
            throw StorageError(StorageError::Kind::Locked,
                               QStringLiteral("The folder %1 is busy: another copy of Quorvane has been working on "
                                              "it for %2 seconds. Nothing was changed; try again in a moment.")
                                   .arg(quoted(shown))
                                   .arg(std::chrono::duration<double>(wait).count()));
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
