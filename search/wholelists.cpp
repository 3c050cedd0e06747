#include "search/wholelists.h"

#include <QFile>
#include <QHash>

#include <mutex>
#include <utility>

#include "storage/regularfile.h"

namespace {

// What the held lists may weigh together, their bytes and their texts: a hundred full lists take
// 13 MiB. A list that does not fit is read every time, as without the cache.
constexpr qint64 kHeldBytes = qint64(128) << 20;
constexpr qint64 kNanosecondsASecond = 1'000'000'000;

struct Entry
{
    FileStamp key;
    std::shared_ptr<const WholeList> list;
};

struct Held
{
    std::mutex mutex;
    // The path only finds an entry; its key decides whether the entry is still the file there.
    QHash<QString, Entry> entries;
    qint64 bytes = 0;
    bool searched = false;
};

Held &held()
{
    static Held instance;
    return instance;
}

qint64 weightOf(const WholeList &list)
{
    return list.bytes.size() + qint64(list.slotTexts.size() * sizeof(SlotTexts));
}

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * kNanosecondsASecond + time.tv_nsec;
}

std::optional<FileStamp> keyOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kLargestReadFile)
        return std::nullopt;
    return FileStamp::of(status);
}

// A file system that stamps whole seconds or coarser (FAT, ext3, some network mounts) may give
// two versions written within the same stamp the same key, and its server's clock may lag this
// one's: a time with no fraction of a second is taken for such a stamp, and the list is not held.
// (On a file system that stamps nanoseconds, one list in about 500 million is passed over so.)
bool oldEnough(const FileStamp &key)
{
    if (key.modified.tv_nsec == 0 || key.changed.tv_nsec == 0)
        return false;
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const qint64 limit = nanoseconds(now) - kNanosecondsASecond;
    return nanoseconds(key.modified) < limit && nanoseconds(key.changed) < limit;
}

void drop(Held &cache, QHash<QString, Entry>::iterator entry)
{
    if (entry->list)
        cache.bytes -= weightOf(*entry->list);
    cache.entries.erase(entry);
}

} // namespace

bool beginSearch()
{
    Held &cache = held();
    const std::lock_guard lock(cache.mutex);
    return std::exchange(cache.searched, true);
}

WholeListLookup lookUpWholeList(const QString &path)
{
    WholeListLookup lookup;
    const std::optional<FileStamp> key = keyOf(path);
    Held &cache = held();
    const std::lock_guard lock(cache.mutex);
    const auto entry = cache.entries.find(path);
    if (entry != cache.entries.end()) {
        if (key && entry->key == *key) {
            lookup.held = entry->list;
            return lookup;
        }
        drop(cache, entry);
    }
    if (key && oldEnough(*key))
        lookup.key = key;
    return lookup;
}

void rememberWholeList(const QString &path, const FileStamp &key, WholeList list)
{
    Held &cache = held();
    const std::lock_guard lock(cache.mutex);
    const auto entry = cache.entries.find(path);
    if (entry != cache.entries.end())
        drop(cache, entry);
    const qint64 weight = weightOf(list);
    if (cache.bytes + weight > kHeldBytes)
        return;
    cache.bytes += weight;
    cache.entries.insert(path, Entry{key, std::make_shared<const WholeList>(std::move(list))});
}

void forgetWholeLists()
{
    Held &cache = held();
    const std::lock_guard lock(cache.mutex);
    cache.entries.clear();
    cache.bytes = 0;
    cache.searched = false;
}

int wholeListsHeld()
{
    Held &cache = held();
    const std::lock_guard lock(cache.mutex);
    return int(cache.entries.size());
}
