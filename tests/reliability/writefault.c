/* Preloaded into a process to make its writes and syncs fail for the files of one folder, the way
 * a full or failing disk does. Configured by the environment:
 *
 *   QUORVANE_FAULT_FOLDER  absolute path of the folder whose files (and the folder itself) fail
 *   QUORVANE_FAULT_CALL    write        the write that reaches byte QUORVANE_FAULT_OFFSET of a
 *                                       file fails whole, and every later one
 *                          short-write  that write stores the bytes up to the offset and returns
 *                                       a short count; every later one fails
 *                          fsync, fdatasync  every such call fails
 *                          nonblocking-read  a read of a file in the folder fails with EAGAIN
 *                                       while the file's O_NONBLOCK is set, as on a file system
 *                                       that passes the flag on to regular files (FUSE, some
 *                                       network mounts)
 *   QUORVANE_FAULT_OFFSET  the byte offset, for the two write faults
 *   QUORVANE_FAULT_ERRNO   the error number the failing calls set
 *   QUORVANE_FAULT_NO_TMPFILE  when set, opening an unnamed temporary file (O_TMPFILE) fails with
 *                          EOPNOTSUPP everywhere, as on a file system without them
 *
 * write, writev, pwrite and pwrite64 are all caught, whichever of them the library uses. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

typedef ssize_t (*read_fn)(int, void *, size_t);
typedef ssize_t (*write_fn)(int, const void *, size_t);
typedef ssize_t (*writev_fn)(int, const struct iovec *, int);
typedef ssize_t (*pwrite_fn)(int, const void *, size_t, off_t);
typedef int (*sync_fn)(int);
typedef int (*open_fn)(const char *, int, ...);

static const char *setting(const char *name)
{
    const char *value = getenv(name);
    return value ? value : "";
}

static int fault_errno(void)
{
    return atoi(setting("QUORVANE_FAULT_ERRNO"));
}

static int call_is(const char *call)
{
    return strcmp(setting("QUORVANE_FAULT_CALL"), call) == 0;
}

/* Whether fd is the folder or a file in it; an unnamed temporary file there reads as
 * "FOLDER/#123 (deleted)" and counts too. */
static int in_folder(int fd)
{
    const char *folder = setting("QUORVANE_FAULT_FOLDER");
    const size_t length = strlen(folder);
    char link[64];
    char target[PATH_MAX];
    if (length == 0)
        return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = readlink(link, target, sizeof target - 1);
    if (size < 0)
        return 0;
    target[size] = '\0';
    return strncmp(target, folder, length) == 0 && (target[length] == '\0' || target[length] == '/');
}

/* How many of count bytes at position (-1: the file's current one) may be written: count when no
 * fault applies, fewer for the short write, -1 (errno set) when the call fails. */
static ssize_t allowed(int fd, off_t position, size_t count)
{
    const int shortWrite = call_is("short-write");
    if (!(shortWrite || call_is("write")) || count == 0 || !in_folder(fd))
        return (ssize_t)count;
    if (position < 0)
        position = lseek(fd, 0, SEEK_CUR);
    const off_t offset = atoll(setting("QUORVANE_FAULT_OFFSET"));
    if (position + (off_t)count <= offset)
        return (ssize_t)count;
    if (shortWrite && position < offset)
        return (ssize_t)(offset - position);
    errno = fault_errno();
    return -1;
}

ssize_t write(int fd, const void *data, size_t count)
{
    static write_fn real;
    if (!real)
        real = (write_fn)dlsym(RTLD_NEXT, "write");
    const ssize_t granted = allowed(fd, -1, count);
    return granted < 0 ? -1 : real(fd, data, (size_t)granted);
}

ssize_t read(int fd, void *into, size_t count)
{
    static read_fn real;
    if (!real)
        real = (read_fn)dlsym(RTLD_NEXT, "read");
    if (call_is("nonblocking-read") && (fcntl(fd, F_GETFL) & O_NONBLOCK) && in_folder(fd)) {
        errno = EAGAIN;
        return -1;
    }
    return real(fd, into, count);
}

static ssize_t positioned_write(const char *call, pwrite_fn *real, int fd, const void *data, size_t count,
                                off_t position)
{
    if (!*real)
        *real = (pwrite_fn)dlsym(RTLD_NEXT, call);
    const ssize_t granted = allowed(fd, position, count);
    return granted < 0 ? -1 : (*real)(fd, data, (size_t)granted, position);
}

ssize_t pwrite(int fd, const void *data, size_t count, off_t position)
{
    static pwrite_fn real;
    return positioned_write("pwrite", &real, fd, data, count, position);
}

ssize_t pwrite64(int fd, const void *data, size_t count, off_t position)
{
    static pwrite_fn real;
    return positioned_write("pwrite64", &real, fd, data, count, position);
}

/* Without unnamed temporary files, as on file systems that do not offer them. */
static int opened(const char *call, open_fn *real, const char *path, int flags, va_list rest)
{
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
    if (!*real)
        *real = (open_fn)dlsym(RTLD_NEXT, call);
    if ((flags & O_TMPFILE) == O_TMPFILE && *setting("QUORVANE_FAULT_NO_TMPFILE")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return (*real)(path, flags, mode);
}

int open(const char *path, int flags, ...)
{
    static open_fn real;
    va_list rest;
    va_start(rest, flags);
    const int fd = opened("open", &real, path, flags, rest);
    va_end(rest);
    return fd;
}

int open64(const char *path, int flags, ...)
{
    static open_fn real;
    va_list rest;
    va_start(rest, flags);
    const int fd = opened("open64", &real, path, flags, rest);
    va_end(rest);
    return fd;
}

/* A vector is written one piece after another, so that a fault falls at the same byte as it
 * would for a plain write. */
ssize_t writev(int fd, const struct iovec *pieces, int pieceCount)
{
    ssize_t total = 0;
    for (int i = 0; i < pieceCount; ++i) {
        const ssize_t written = write(fd, pieces[i].iov_base, pieces[i].iov_len);
        if (written < 0)
            return total > 0 ? total : -1;
        total += written;
        if ((size_t)written < pieces[i].iov_len)
            break;
    }
    return total;
}

static int failing_sync(const char *call, int fd, sync_fn *real)
{
    if (!*real)
        *real = (sync_fn)dlsym(RTLD_NEXT, call);
    if (call_is(call) && in_folder(fd)) {
        errno = fault_errno();
        return -1;
    }
    return (*real)(fd);
}

int fsync(int fd)
{
    static sync_fn real;
    return failing_sync("fsync", fd, &real);
}

int fdatasync(int fd)
{
    static sync_fn real;
    return failing_sync("fdatasync", fd, &real);
}
