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
 *   QUORVANE_FAULT_NO_LINK  when set, a hard link to a named file fails with EPERM everywhere, as
 *                          on a file system without them (naming an unnamed file still works)
 *   QUORVANE_KILL_AT_STEP  N: the process kills itself with SIGKILL just before its Nth step that
 *                          changes a file in QUORVANE_FAULT_FOLDER or below it (opening one to
 *                          write, writing, syncing, linking, renaming, removing), so that a test
 *                          ends a command before each of its steps in turn
 *   QUORVANE_FAULT_SWAP    a path: the first time an unnamed temporary file is opened (the first
 *                          step of a save), the file at that path is replaced, as another program
 *                          in a shared folder might do, by a symbolic link to
 *                          QUORVANE_FAULT_SWAP_LINK or else by a copy of QUORVANE_FAULT_SWAP_FILE
 *   QUORVANE_FAULT_NO_RENAME_FLAGS  when set, renameat2 with flags (RENAME_NOREPLACE) fails with
 *                          EINVAL everywhere, as on a file system that cannot rename so
 *   QUORVANE_FAULT_PAUSE   a path: the first time an unnamed temporary file is opened, the shim
 *                          makes a file there and waits until it is gone (a minute at most), so
 *                          that a test can change a folder between a program's look at a file and
 *                          its save, as another program that takes no lock may do
 *
 * write, writev, pwrite and pwrite64 are all caught, whichever of them the library uses. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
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
typedef int (*openat_fn)(int, const char *, int, ...);
typedef int (*linkat_fn)(int, const char *, int, const char *, int);
typedef int (*renameat_fn)(int, const char *, int, const char *);
typedef int (*rename_fn)(const char *, const char *);
typedef int (*unlinkat_fn)(int, const char *, int);
typedef int (*unlink_fn)(const char *);
typedef int (*renameat2_fn)(int, const char *, int, const char *, unsigned int);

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

/* Whether path, taken from the folder fd (AT_FDCWD: the current one), is in the folder or below. */
static int path_in_folder(int fd, const char *path)
{
    const char *folder = setting("QUORVANE_FAULT_FOLDER");
    const size_t length = strlen(folder);
    if (length == 0 || path == NULL)
        return 0;
    if (path[0] == '/')
        return strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
    if (fd != AT_FDCWD)
        return in_folder(fd);
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) != NULL && strncmp(cwd, folder, length) == 0 &&
           (cwd[length] == '\0' || cwd[length] == '/');
}

/* One step that changes a file of the folder: the one QUORVANE_KILL_AT_STEP names ends the
 * process before it is taken. */
static void step(int counts)
{
    static long taken;
    const long at = atol(setting("QUORVANE_KILL_AT_STEP"));
    if (!counts || at <= 0)
        return;
    if (++taken == at)
        kill(getpid(), SIGKILL);
}

static int writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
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
    step(count > 0 && in_folder(fd));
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
    step(count > 0 && in_folder(fd));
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

/* Puts another file under the swapped name, once: a link, or a copy of another file. */
static void swap_once(void)
{
    static int swapped;
    const char *path = setting("QUORVANE_FAULT_SWAP");
    if (swapped || !*path)
        return;
    swapped = 1;
    char moved[PATH_MAX];
    snprintf(moved, sizeof moved, "%s.swap", path);
    const char *link = setting("QUORVANE_FAULT_SWAP_LINK");
    if (*link) {
        if (symlink(link, moved) == 0)
            rename(moved, path);
        return;
    }
    FILE *from = fopen(setting("QUORVANE_FAULT_SWAP_FILE"), "rb");
    FILE *to = from ? fopen(moved, "wb") : NULL;
    char buffer[4096];
    size_t got;
    while (to && (got = fread(buffer, 1, sizeof buffer, from)) > 0)
        fwrite(buffer, 1, got, to);
    if (to && fclose(to) == 0)
        rename(moved, path);
    if (from)
        fclose(from);
}

/* Waits, once, while the test changes the folder. */
static void pause_once(void)
{
    static int paused;
    const char *path = setting("QUORVANE_FAULT_PAUSE");
    if (paused || !*path)
        return;
    paused = 1;
    FILE *mark = fopen(path, "w");
    if (!mark)
        return;
    fclose(mark);
    for (int waited = 0; waited < 6000 && access(path, F_OK) == 0; ++waited)
        usleep(10000);
}

/* Without unnamed temporary files, as on file systems that do not offer them. */
static int refused_tmpfile(int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return 0;
    swap_once();
    pause_once();
    if (!*setting("QUORVANE_FAULT_NO_TMPFILE"))
        return 0;
    errno = EOPNOTSUPP;
    return 1;
}

static mode_t mode_of(int flags, va_list rest)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
}

static int opened(const char *call, open_fn *real, const char *path, int flags, va_list rest)
{
    const mode_t mode = mode_of(flags, rest);
    if (!*real)
        *real = (open_fn)dlsym(RTLD_NEXT, call);
    step(writes(flags) && path_in_folder(AT_FDCWD, path));
    if (refused_tmpfile(flags))
        return -1;
    return (*real)(path, flags, mode);
}

static int opened_at(const char *call, openat_fn *real, int folder, const char *path, int flags, va_list rest)
{
    const mode_t mode = mode_of(flags, rest);
    if (!*real)
        *real = (openat_fn)dlsym(RTLD_NEXT, call);
    step(writes(flags) && path_in_folder(folder, path));
    if (refused_tmpfile(flags))
        return -1;
    return (*real)(folder, path, flags, mode);
}

int openat(int folder, const char *path, int flags, ...)
{
    static openat_fn real;
    va_list rest;
    va_start(rest, flags);
    const int fd = opened_at("openat", &real, folder, path, flags, rest);
    va_end(rest);
    return fd;
}

int openat64(int folder, const char *path, int flags, ...)
{
    static openat_fn real;
    va_list rest;
    va_start(rest, flags);
    const int fd = opened_at("openat64", &real, folder, path, flags, rest);
    va_end(rest);
    return fd;
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    static linkat_fn real;
    if (!real)
        real = (linkat_fn)dlsym(RTLD_NEXT, "linkat");
    step(path_in_folder(toFolder, to));
    if (*setting("QUORVANE_FAULT_NO_LINK") && strncmp(from, "/proc/self/fd/", 14) != 0) {
        errno = EPERM;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    static renameat2_fn real;
    if (!real)
        real = (renameat2_fn)dlsym(RTLD_NEXT, "renameat2");
    if (flags != 0 && *setting("QUORVANE_FAULT_NO_RENAME_FLAGS")) {
        errno = EINVAL;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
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
    step(in_folder(fd));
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

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    static renameat_fn real;
    if (!real)
        real = (renameat_fn)dlsym(RTLD_NEXT, "renameat");
    step(path_in_folder(toFolder, to));
    return real(fromFolder, from, toFolder, to);
}

int rename(const char *from, const char *to)
{
    static rename_fn real;
    if (!real)
        real = (rename_fn)dlsym(RTLD_NEXT, "rename");
    step(path_in_folder(AT_FDCWD, to));
    return real(from, to);
}

int unlinkat(int folder, const char *path, int flags)
{
    static unlinkat_fn real;
    if (!real)
        real = (unlinkat_fn)dlsym(RTLD_NEXT, "unlinkat");
    step(path_in_folder(folder, path));
    return real(folder, path, flags);
}

int unlink(const char *path)
{
    static unlink_fn real;
    if (!real)
        real = (unlink_fn)dlsym(RTLD_NEXT, "unlink");
    step(path_in_folder(AT_FDCWD, path));
    return real(path);
}
