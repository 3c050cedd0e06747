#include "storage/folderlock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "storage/storageerror.h"

FolderLock::FolderLock(const QDir &workingDir, Mode mode, std::chrono::milliseconds wait)
{
    const QString folder = workingDir.absolutePath();
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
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
                                   .arg(folder)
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
