/* The floor of `quorvane-cli sync --all ROOT` over lists that are all in step, as a process of its
 * own with nothing but the C library: what any program must do to tell that nothing changed.
 * It reads the register (Lists.dat in WORKDIR), and for every list it names reads the list file
 * LIST.lst and its status .LIST.lst.sync whole, lists the folder ROOT/LIST and fstatats every card
 * file in it (a name ending in .vcf that does not begin with a dot), as vdirsyncer looks at its
 * files. It prints how many lists, bytes and cards it saw, so that a floor that read nothing is
 * seen. The same work runs inside quorvane-bench too, as syncFloor (bench/syncfloor.h). */

#include "bench/syncfloor.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Kept from file to file, and from call to call. */
static char *buffer;
static size_t capacity;

/* The whole file at path into the buffer, which is kept and grown from file to file; returns
 * its size, or -1 when it cannot be read. */
static long readWhole(int folder, const char *path)
{
    const int fd = openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        close(fd);
        return -1;
    }
    const size_t size = (size_t)status.st_size;
    if (size + 1 > capacity) {
        free(buffer);
        capacity = size + 4096;
        buffer = malloc(capacity);
        if (!buffer) {
            close(fd);
            return -1;
        }
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, buffer + done, size - done);
        if (got <= 0)
            break;
        done += (size_t)got;
    }
    close(fd);
    buffer[done] = '\0';
    return (long)done;
}

static int isCard(const char *name)
{
    const size_t length = strlen(name);
    return name[0] != '.' && length > 4 && strcmp(name + length - 4, ".vcf") == 0;
}

int syncFloor(const char *workDir, const char *rootDir, struct SyncFloorCount *count)
{
    const int work = open(workDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int root = open(rootDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const long registerSize = work >= 0 && root >= 0 ? readWhole(work, "Lists.dat") : -1;
    if (registerSize < 0) {
        if (work >= 0)
            close(work);
        if (root >= 0)
            close(root);
        return -1;
    }
    /* One entry a line, each in double quotes with a quote doubled inside; an empty one is free. */
    char *entries = malloc((size_t)registerSize + 1);
    memcpy(entries, buffer, (size_t)registerSize + 1);
    long lists = 0, bytes = 0, cards = 0;
    for (char *line = entries; *line;) {
        char *end = strchr(line, '\n');
        char *next = end ? end + 1 : line + strlen(line);
        if (!end)
            end = next;
        if (end > line && end[-1] == '\r')
            --end;
        char name[600];
        size_t length = 0;
        if (end - line > 2 && line[0] == '"' && end[-1] == '"') {
            for (const char *c = line + 1; c < end - 1 && length < sizeof name - 16; ++c) {
                name[length++] = *c;
                if (*c == '"')
                    ++c;
            }
        }
        line = next;
        if (length == 0)
            continue;
        name[length] = '\0';
        char file[640];
        snprintf(file, sizeof file, "%s.lst", name);
        const long list = readWhole(work, file);
        snprintf(file, sizeof file, ".%s.lst.sync", name);
        const long status = readWhole(work, file);
        if (list < 0 || status < 0)
            continue;
        ++lists;
        bytes += list + status;
        const int folder = openat(root, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = folder >= 0 ? fdopendir(folder) : NULL;
        if (!dir)
            continue;
        const struct dirent *entry;
        while ((entry = readdir(dir))) {
            struct stat card;
            if (isCard(entry->d_name) && fstatat(folder, entry->d_name, &card, AT_SYMLINK_NOFOLLOW) == 0)
                ++cards;
        }
        closedir(dir);
    }
    count->lists = lists;
    count->bytes = bytes;
    count->cards = cards;
    free(entries);
    close(work);
    close(root);
    return 0;
}
