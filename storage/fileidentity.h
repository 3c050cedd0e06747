#pragma once

#include <QString>

#include <sys/stat.h>
#include <utility>

// Which file a name led to when it was read: a save replaces a file only while its name still
// leads to that one, so that a file put in its place meanwhile (a link to somewhere else, another
// file) is never written over.
struct FileIdentity
{
    // The name as it was read, made absolute: a list written under another name checks nothing.
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    // A file's inode number goes to the next file made once it is removed, so a file written in
    // the place of the one read may have it: its time of last writing tells them apart.
    struct timespec modified = {};
    // False for a file that was not read, such as a new list: its save checks nothing.
    bool known = false;

    static FileIdentity of(const struct stat &status, QString path = QString())
    {
        return {std::move(path), status.st_dev, status.st_ino, status.st_mtim, true};
    }
    bool isOf(const struct stat &status) const
    {
        return status.st_dev == device && status.st_ino == inode && status.st_mtim.tv_sec == modified.tv_sec &&
               status.st_mtim.tv_nsec == modified.tv_nsec;
    }
};
