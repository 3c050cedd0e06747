#pragma once

#include <QDir>

#include <chrono>

// A lock on a working folder that every copy of the program honours, so that two of them never
// interleave the read, change and write of one file and lose an update. A command that changes a
// list or the register holds it exclusively from its first read to its last write; one that only
// reads may hold it shared. Held until destroyed.
//
// It is an flock(2) on the folder itself, so it leaves no file behind, not even after a crash (the
// system drops it with the process), and no name in the folder is taken from the user. Readers do
// not strictly need it: every save replaces a file in one rename, so any file opened is whole.
class FolderLock
{
public:
    enum class Mode
    {
        Shared,
        Exclusive
    };

    static constexpr std::chrono::milliseconds kDefaultWait{3000};

    // Waits up to wait for the lock; throws StorageError (kind Locked) when another process keeps
    // it longer. A folder that cannot be opened is not locked: the command then fails on its files
    // with a message that says why.
    FolderLock(const QDir &workingDir, Mode mode, std::chrono::milliseconds wait = kDefaultWait);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    static FolderLock exclusive(const QDir &workingDir) { return FolderLock(workingDir, Mode::Exclusive); }
    static FolderLock shared(const QDir &workingDir) { return FolderLock(workingDir, Mode::Shared); }

private:
    int m_fd = -1;
};
