#pragma once

#include <ctime>
#include <sys/stat.h>

// A file as stat gives it, to tell whether any program changed it since: which file it is (its
// device and inode), its size, and its times of last writing and of last change to the nanosecond.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};
    struct timespec changed = {};

    static FileStamp of(const struct stat &status)
    {
        return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }
    bool operator==(const FileStamp &other) const
    {
        const auto same = [](const struct timespec &a, const struct timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};
