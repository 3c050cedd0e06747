#include "storage/filehistory.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "storage/descriptor.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/parsebytes.h"
#include "storage/regularfile.h"
#include "storage/safesave.h"
#include "storage/storageerror.h"

namespace {

// "20261225-082312.481234": sorts as the moments it names, and says when at a glance.
constexpr int kVersionStampLength = 22;
// A copy is made unnamed where the file system allows it; elsewhere it has a name of this shape
// until it is complete, and pruning removes what an ended save left.
constexpr char kCopyPrefix[] = ".copy-";

QByteArray versionStamp(const struct timespec &moment)
{
    struct tm utc;
    ::gmtime_r(&moment.tv_sec, &utc);
    // Room for any year the system could give, although only four digits are ever written.
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d.%06ld", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, long(moment.tv_nsec / 1000));
    return QByteArray(text, kVersionStampLength);
}

bool isVersionStampAt(const char *name)
{
    for (int i = 0; i < kVersionStampLength; ++i) {
        const char c = name[i];
        const bool wanted = i == 8 ? c == '-' : i == 15 ? c == '.' : (c >= '0' && c <= '9');
        if (!wanted)
            return false;
    }
    return true;
}

// A version kept now is named "0000000042-20261225-082312.481234-sync": the number of its keeping,
// one more than the highest kept before it, so that the order of the versions is the order in which
// they were kept whatever the clock said or a name claims; the moment, for a person and for the
// kept days; and what made the save that replaced it. Versions kept before numbers were given have
// the moment alone; they are older than every numbered one and go by their moments.
constexpr int kNumberLength = 10;
constexpr quint64 kLastNumber = 9999999999;
constexpr int kLongestMaker = 16;

bool isMakerLetter(char c)
{
    return (c >= 'a' && c <= 'z') || c == '-';
}

struct VersionName
{
    QByteArray name;
    quint64 number = 0; // 0: a version from before numbers
    QByteArray stamp;
    QByteArray maker;

    bool operator<(const VersionName &other) const
    {
        if (number != other.number)
            return number < other.number;
        return stamp != other.stamp ? stamp < other.stamp : name < other.name;
    }
};

std::optional<VersionName> parseVersionName(const char *name)
{
    const std::size_t length = std::strlen(name);
    if (length == std::size_t(kVersionStampLength))
        return isVersionStampAt(name) ? std::optional(VersionName{name, 0, name, {}}) : std::nullopt;
    constexpr std::size_t kNumbered = kNumberLength + 1 + kVersionStampLength;
    if (length < kNumbered || name[kNumberLength] != '-' || !isVersionStampAt(name + kNumberLength + 1))
        return std::nullopt;
    quint64 number = 0;
    for (int i = 0; i < kNumberLength; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        number = number * 10 + quint64(name[i] - '0');
    }
    QByteArray maker;
    if (length > kNumbered) {
        maker = QByteArray(name + kNumbered + 1);
        const bool letters = std::all_of(maker.begin(), maker.end(), isMakerLetter);
        if (name[kNumbered] != '-' || maker.isEmpty() || maker.size() > kLongestMaker || !letters)
            return std::nullopt;
    }
    if (number == 0)
        return std::nullopt;
    return VersionName{name, number, QByteArray(name + kNumberLength + 1, kVersionStampLength), maker};
}

QByteArray versionNameOf(quint64 number, const struct timespec &moment, const QByteArray &maker)
{
    QByteArray name = QByteArray::number(number).rightJustified(kNumberLength, '0') + '-' + versionStamp(moment);
    if (!maker.isEmpty())
        name += '-' + maker;
    return name;
}

// What made the oldest version kept is noted in an empty file of a version's name with the number
// 0, "0000000000-20261225-082312.481234-import", which is never taken for a version.
constexpr char kOriginPrefix[] = "0000000000-";

std::optional<QByteArray> originMaker(const char *name)
{
    if (std::strncmp(name, kOriginPrefix, sizeof kOriginPrefix - 1) != 0)
        return std::nullopt;
    // Read as the version numbered 1 would be, which the name's shape is otherwise.
    QByteArray numbered(name);
    numbered[kNumberLength - 1] = '1';
    const std::optional<VersionName> parsed = parseVersionName(numbered.constData());
    if (!parsed || parsed->maker.isEmpty())
        return std::nullopt;
    return parsed->maker;
}

// The moment a stamp names, in seconds since 1970.
time_t timeOfStamp(const QByteArray &stamp)
{
    const auto number = [&](int from, int length) { return stamp.mid(from, length).toInt(); };
    struct tm utc = {};
    utc.tm_year = number(0, 4) - 1900;
    utc.tm_mon = number(4, 2) - 1;
    utc.tm_mday = number(6, 2);
    utc.tm_hour = number(9, 2);
    utc.tm_min = number(11, 2);
    utc.tm_sec = number(13, 2);
    return ::timegm(&utc);
}

std::mutex g_makerMutex;
QByteArray g_maker;

QByteArray currentMaker()
{
    const std::lock_guard<std::mutex> lock(g_makerMutex);
    return g_maker;
}

std::mutex g_noticeMutex;
std::function<void(const QString &)> g_notice;
bool g_told = false;

void tellNotKept(const QString &historyName, const QString &reason)
{
    std::function<void(const QString &)> notice;
    {
        const std::lock_guard<std::mutex> lock(g_noticeMutex);
        if (g_told || !g_notice)
            return;
        g_told = true;
        notice = g_notice;
    }
    notice(QStringLiteral("Earlier versions of %1 are not being kept: %2. The file itself is saved as usual.")
               .arg(quoted(historyName), reason));
}

QString historyPathOf(const QString &historyName)
{
    return kHistoryFolderName + u'/' + historyName;
}

QString reasonOf(int error, const QString &historyName)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("the disk is full (%1)").arg(systemErrorText(error));
    return QStringLiteral("%1 cannot be written (%2)").arg(historyPathOf(historyName), systemErrorText(error));
}

// The history folder of one file, made when asked to; -1 with errno set when it cannot be opened.
// Neither step follows a link, so that the history never lands outside the folder.
int openHistory(const QByteArray &historyFolder, const QString &historyName, bool create)
{
    const QByteArray root = historyFolder + '/' + QFile::encodeName(kHistoryFolderName);
    const QByteArray name = QFile::encodeName(historyName);
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor rootFd(::open(root.constData(), kFlags));
    if (rootFd.fd() < 0 && errno == ENOENT && create) {
        if (::mkdir(root.constData(), 0700) != 0 && errno != EEXIST)
            return -1;
        rootFd.reset(::open(root.constData(), kFlags));
    }
    if (rootFd.fd() < 0)
        return -1;
    int fd = ::openat(rootFd.fd(), name.constData(), kFlags);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(rootFd.fd(), name.constData(), 0700) != 0 && errno != EEXIST)
            return -1;
        fd = ::openat(rootFd.fd(), name.constData(), kFlags);
    }
    // The versions are the lists' texts, for their owner alone, also in a history that an older
    // program made open to all; one that is not the user's own stays as it is.
    if (create && fd >= 0) {
        ::fchmod(rootFd.fd(), 0700);
        ::fchmod(fd, 0700);
    }
    return fd;
}

// Calls onEntry with the name of every entry of the history folder open as historyFd, from the
// first, whatever an earlier walk of the same descriptor left; false when it cannot be read.
template <typename OnEntry>
bool walkHistory(int historyFd, OnEntry &&onEntry)
{
    const int listed = ::dup(historyFd);
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    // A duplicated descriptor shares its place in the folder with the original.
    ::rewinddir(entries);
    while (const struct dirent *entry = ::readdir(entries))
        onEntry(entry->d_name);
    ::closedir(entries);
    return true;
}

// The version names in a history folder, oldest first; leftover copies are removed on the way when
// asked to.
std::vector<VersionName> versionNames(int historyFd, bool removeLeftovers)
{
    std::vector<VersionName> names;
    walkHistory(historyFd, [&](const char *entry) {
        if (std::optional<VersionName> name = parseVersionName(entry))
            names.push_back(std::move(*name));
        else if (removeLeftovers && std::strncmp(entry, kCopyPrefix, sizeof kCopyPrefix - 1) == 0)
            ::unlinkat(historyFd, entry, 0);
    });
    std::sort(names.begin(), names.end());
    return names;
}

// Hands the version names to visit newest first, until it returns false, holding at most
// kNamesAtOnce of them at any moment however many there are: each walk of the folder takes the
// newest of those older than the last one handed out.
constexpr std::size_t kNamesAtOnce = 1024;

void visitVersionNames(int historyFd, const std::function<bool(const VersionName &)> &visit)
{
    std::optional<VersionName> older;
    for (;;) {
        // The newest kNamesAtOnce below older, oldest on top of the heap.
        std::vector<VersionName> batch;
        const auto newerFirst = [](const VersionName &a, const VersionName &b) { return b < a; };
        walkHistory(historyFd, [&](const char *entry) {
            std::optional<VersionName> name = parseVersionName(entry);
            if (!name || (older && !(*name < *older)))
                return;
            if (batch.size() == kNamesAtOnce && !(batch.front() < *name))
                return;
            batch.push_back(std::move(*name));
            std::push_heap(batch.begin(), batch.end(), newerFirst);
            if (batch.size() > kNamesAtOnce) {
                std::pop_heap(batch.begin(), batch.end(), newerFirst);
                batch.pop_back();
            }
        });
        std::sort(batch.begin(), batch.end(), newerFirst);
        for (const VersionName &name : batch) {
            if (!visit(name))
                return;
        }
        if (batch.size() < kNamesAtOnce)
            return;
        older = batch.back();
    }
}

// The number the next version kept gets; 0 when the numbers are used up, which only a name
// planted by hand can bring about.
quint64 nextNumber(int historyFd)
{
    quint64 highest = 0;
    walkHistory(historyFd, [&](const char *entry) {
        if (const std::optional<VersionName> name = parseVersionName(entry))
            highest = std::max(highest, name->number);
    });
    return highest >= kLastNumber ? 0 : highest + 1;
}

// Gives the file at source (in sourceFd, or a /proc/self/fd path with AT_FDCWD) the next version's
// name in the history, or renames it there when linking is false; never over a name that is taken.
int nameAsVersion(int sourceFd, const char *source, int historyFd, int flags, bool linking, QByteArray *version)
{
    struct timespec moment;
    ::clock_gettime(CLOCK_REALTIME, &moment);
    const QByteArray maker = currentMaker();
    for (quint64 number = nextNumber(historyFd);; ++number) {
        if (number == 0 || number > kLastNumber) {
            errno = EOVERFLOW;
            return -1;
        }
        *version = versionNameOf(number, moment, maker);
        if (linking) {
            if (::linkat(sourceFd, source, historyFd, version->constData(), flags) == 0)
                return 0;
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // A file system without unnamed files may have no links either: the copy is renamed, never
        // over a version, which the folder lock keeps anyone else from making meanwhile.
        struct stat taken;
        if (::fstatat(historyFd, version->constData(), &taken, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return ::renameat(sourceFd, source, historyFd, version->constData());
    }
}

bool copyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(to, buffer + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (written == 0)
                    errno = ENOSPC;
                return false;
            }
            done += written;
        }
    }
}

// The named file a copy is written to where no unnamed one can be made: made by this call and no
// one else (O_EXCL), and never a link planted in its place (O_NOFOLLOW), which it removes.
int openNamedCopy(int historyFd, const QByteArray &named, mode_t mode)
{
    for (int tries = 0; tries < 3; ++tries) {
        const int fd =
            ::openat(historyFd, named.constData(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        ::unlinkat(historyFd, named.constData(), 0);
    }
    errno = EEXIST;
    return -1;
}

// A copy for where no link can be made: complete and on disk before it gets a version's name, with
// the time the file was saved, so that a kill leaves either the whole version or none.
KeepResult copyAsVersion(int historyFd, int folderFd, const QByteArray &fileName, const struct stat &expected,
                         int &error)
{
    const Descriptor source(::openat(folderFd, fileName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    // Gone, or a link now: another file stands under the name. Anything else only keeps the copy.
    if (source.fd() < 0 && errno != ENOENT && errno != ELOOP) {
        error = errno;
        return KeepResult::NotKept;
    }
    if (source.fd() < 0 || ::fstat(source.fd(), &status) != 0 || !FileIdentity::of(expected).isOf(status))
        return KeepResult::NotTheSameFile;
    QByteArray named;
    Descriptor copy(::openat(historyFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, status.st_mode & 0777));
    if (copy.fd() < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        named = kCopyPrefix + QByteArray::number(::getpid());
        copy.reset(openNamedCopy(historyFd, named, status.st_mode & 0777));
    }
    const auto failed = [&] {
        error = errno;
        if (!named.isEmpty() && copy.fd() >= 0)
            ::unlinkat(historyFd, named.constData(), 0);
        return KeepResult::NotKept;
    };
    if (copy.fd() < 0 || !copyBytes(source.fd(), copy.fd()) || ::fdatasync(copy.fd()) != 0)
        return failed();
    // The copy has the list's permissions, whatever the umask took from them.
    ::fchmod(copy.fd(), status.st_mode & 07777);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::futimens(copy.fd(), times);
    QByteArray version;
    if (named.isEmpty()) {
        const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(copy.fd());
        if (nameAsVersion(AT_FDCWD, unnamed.constData(), historyFd, AT_SYMLINK_FOLLOW, true, &version) != 0)
            return failed();
        return KeepResult::Kept;
    }
    if (nameAsVersion(historyFd, named.constData(), historyFd, 0, false, &version) != 0)
        return failed();
    return KeepResult::Kept;
}

QDateTime dateTimeOf(const struct timespec &moment)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(moment.tv_sec) * 1000 + moment.tv_nsec / 1000000, Qt::UTC);
}

// Pruning looks through every version, which takes longer the more a file has; a person saving
// often would wait for it at every save. So one program prunes one file's history at most once in
// kPruneInterval, and a history grows past its bound by no more than that interval's saves.
constexpr time_t kPruneInterval = 60;
std::mutex g_prunedMutex;
std::map<QByteArray, time_t> g_pruned;

bool prunedLately(const QByteArray &key)
{
    const time_t now = ::time(nullptr);
    const std::lock_guard<std::mutex> lock(g_prunedMutex);
    const auto [at, inserted] = g_pruned.try_emplace(key, now);
    if (!inserted && now - at->second < kPruneInterval && now >= at->second)
        return true;
    at->second = now;
    return false;
}

} // namespace

void setHistoryNotice(std::function<void(const QString &)> notice)
{
    const std::lock_guard<std::mutex> lock(g_noticeMutex);
    g_notice = std::move(notice);
    g_told = false;
}

KeepResult keepVersion(const QByteArray &historyFolder, const QString &historyName, int folderFd,
                       const QByteArray &fileName, const struct stat &expected)
{
    const Descriptor history(openHistory(historyFolder, historyName, true));
    if (history.fd() < 0) {
        tellNotKept(historyName, reasonOf(errno, historyName));
        return KeepResult::NotKept;
    }
    QByteArray version;
    if (nameAsVersion(folderFd, fileName.constData(), history.fd(), 0, true, &version) == 0) {
        // The link shows which file the name led to at this moment: the one read, or none is kept.
        struct stat linked;
        if (::fstatat(history.fd(), version.constData(), &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
            FileIdentity::of(expected).isOf(linked))
            return KeepResult::Kept;
        ::unlinkat(history.fd(), version.constData(), 0);
        return KeepResult::NotTheSameFile;
    }
    const int linkError = errno;
    if (linkError == ENOENT)
        return KeepResult::NotTheSameFile;
    if (linkError == EOVERFLOW) {
        // Only a version named by hand can bring this about.
        tellNotKept(historyName, QStringLiteral("a version in %1 has the last number a version can have; move the "
                                                "folder away to keep versions anew")
                                     .arg(historyPathOf(historyName)));
        return KeepResult::NotKept;
    }
    int copyError = 0;
    const KeepResult copied = copyAsVersion(history.fd(), folderFd, fileName, expected, copyError);
    if (copied == KeepResult::NotKept) {
        tellNotKept(historyName,
                    copyError == ENOSPC || copyError == EDQUOT || linkError == EACCES || linkError == EROFS
                        ? reasonOf(copyError ? copyError : linkError, historyName)
                        : QStringLiteral("no link can be made in %1 (%2), and a copy failed (%3)")
                              .arg(historyPathOf(historyName), systemErrorText(linkError), systemErrorText(copyError)));
    }
    return copied;
}

// Puts the note of what made the oldest version in place of any earlier one; none when maker is
// empty.
void noteOrigin(int historyFd, const QByteArray &maker)
{
    std::vector<QByteArray> earlier;
    walkHistory(historyFd, [&](const char *entry) {
        if (std::strncmp(entry, kOriginPrefix, sizeof kOriginPrefix - 1) == 0)
            earlier.emplace_back(entry);
    });
    for (const QByteArray &entry : earlier)
        ::unlinkat(historyFd, entry.constData(), 0);
    if (maker.isEmpty())
        return;
    struct timespec moment;
    ::clock_gettime(CLOCK_REALTIME, &moment);
    const Descriptor note(::openat(historyFd, versionNameOf(0, moment, maker).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

void noteFileMade(const QByteArray &historyFolder, const QString &historyName)
{
    const QByteArray maker = currentMaker();
    if (maker.isEmpty())
        return;
    const Descriptor history(openHistory(historyFolder, historyName, true));
    if (history.fd() >= 0 && versionNames(history.fd(), false).empty())
        noteOrigin(history.fd(), maker);
}

void pruneHistory(const QByteArray &historyFolder, const QString &historyName, qint64 fileSize)
{
    if (prunedLately(historyFolder + '/' + QFile::encodeName(historyName)))
        return;
    const Descriptor history(openHistory(historyFolder, historyName, false));
    if (history.fd() < 0)
        return;
    std::vector<VersionName> names = versionNames(history.fd(), true);
    // A save ended after it kept the file and before it replaced it (or before it pruned) left a
    // version that is the same file as the next one kept; only the newer name stays.
    std::reverse(names.begin(), names.end());
    std::vector<VersionName> distinct;
    FileIdentity newer;
    for (VersionName &name : names) {
        struct stat status;
        const bool known = ::fstatat(history.fd(), name.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (known && newer.known && newer.isOf(status)) {
            ::unlinkat(history.fd(), name.name.constData(), 0);
            continue;
        }
        newer = known ? FileIdentity::of(status) : FileIdentity();
        distinct.push_back(std::move(name));
    }
    std::reverse(distinct.begin(), distinct.end());
    names = std::move(distinct);
    const time_t since = ::time(nullptr) - time_t(kKeptDays) * 24 * 60 * 60;
    const std::size_t recent = std::size_t(std::count_if(
        names.begin(), names.end(), [&](const VersionName &name) { return timeOfStamp(name.stamp) >= since; }));
    std::size_t kept = std::max(std::size_t(kKeptVersions), recent);
    struct statvfs disk;
    if (::fstatvfs(history.fd(), &disk) == 0 && fileSize > 0) {
        const quint64 share = quint64(disk.f_blocks) * disk.f_frsize / kHistoryShareDivisor;
        kept = std::min<std::size_t>(kept, std::max<quint64>(1, share / quint64(fileSize)));
    }
    if (kept >= names.size())
        return;
    const std::size_t removed = names.size() - kept;
    for (std::size_t i = 0; i < removed; ++i)
        ::unlinkat(history.fd(), names[i].name.constData(), 0);
    // The save that replaced the last version removed made the oldest one kept.
    noteOrigin(history.fd(), names[removed - 1].maker);
}

void setVersionMaker(const QString &maker)
{
    QByteArray letters = maker.toLatin1();
    letters.removeIf([](char c) { return !isMakerLetter(c); });
    const std::lock_guard<std::mutex> lock(g_makerMutex);
    g_maker = letters.left(kLongestMaker);
}

void refuseOddHistory(const QDir &workingDir, const QString &fileName)
{
    const QFileInfo file(workingDir.filePath(fileName));
    const Descriptor history(openHistory(QFile::encodeName(file.absolutePath()), file.fileName(), false));
    // None kept yet is no fault.
    if (history.fd() < 0 && errno != ENOENT) {
        const int error = errno;
        const QString root = file.absolutePath() + u'/' + kHistoryFolderName;
        QString shown = historyPathOf(file.fileName());
        QString what = systemErrorText(error);
        for (const QString &step : {root, root + u'/' + file.fileName()}) {
            struct stat status;
            if (::lstat(QFile::encodeName(step).constData(), &status) == 0 && !S_ISDIR(status.st_mode)) {
                shown = step.mid(file.absolutePath().size() + 1);
                what = S_ISLNK(status.st_mode) ? QStringLiteral("it is a symbolic link, which is never followed")
                                               : QStringLiteral("it is not a folder");
                break;
            }
        }
        throw StorageError(StorageError::Kind::NotRegularFile,
                           QStringLiteral("Cannot read the history %1: %2. Move it away to keep versions anew.")
                               .arg(quoted(shown), what));
    }
}

void visitKeptVersions(const QDir &workingDir, const QString &fileName,
                       const std::function<bool(const KeptVersion &)> &visit)
{
    const QFileInfo file(workingDir.filePath(fileName));
    const Descriptor history(openHistory(QFile::encodeName(file.absolutePath()), file.fileName(), false));
    if (history.fd() < 0)
        return;
    struct stat current;
    const bool exists = ::stat(QFile::encodeName(file.filePath()).constData(), &current) == 0;
    const QDir folder(QFileInfo(file.absolutePath() + u'/' + historyPathOf(file.fileName())).absoluteFilePath());
    // The file itself, or a version that is the same file as the one after it, is what a save ended
    // between keeping the file and replacing it left; the next save clears it.
    FileIdentity newer = exists ? FileIdentity::of(current) : FileIdentity();
    visitVersionNames(history.fd(), [&](const VersionName &name) {
        struct stat status;
        if (::fstatat(history.fd(), name.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            return true;
        const bool leftover = newer.known && newer.isOf(status);
        newer = FileIdentity::of(status);
        if (leftover)
            return true;
        const QString id = QString::fromLatin1(name.name);
        return visit({id, folder.filePath(id), dateTimeOf(status.st_mtim),
                      QDateTime::fromSecsSinceEpoch(qint64(timeOfStamp(name.stamp)), Qt::UTC), qint64(status.st_size),
                      QString::fromLatin1(name.maker), status.st_mode & 07777});
    });
}

QString oldestVersionMaker(const QDir &workingDir, const QString &fileName)
{
    const QFileInfo file(workingDir.filePath(fileName));
    const Descriptor history(openHistory(QFile::encodeName(file.absolutePath()), file.fileName(), false));
    QByteArray maker;
    if (history.fd() >= 0)
        walkHistory(history.fd(), [&](const char *entry) {
            if (const std::optional<QByteArray> found = originMaker(entry))
                maker = *found;
        });
    return QString::fromLatin1(maker);
}

QList<KeptVersion> keptVersions(const QDir &workingDir, const QString &fileName)
{
    QList<KeptVersion> versions;
    visitKeptVersions(workingDir, fileName, [&](const KeptVersion &version) {
        versions.append(version);
        return true;
    });
    return versions;
}

FileBuffer readKeptVersion(const QDir &workingDir, const QString &fileName, const KeptVersion &version)
{
    const QFileInfo file(workingDir.filePath(fileName));
    const QString shownName = historyPathOf(file.fileName()) + u'/' + version.id;
    const Descriptor history(openHistory(QFile::encodeName(file.absolutePath()), file.fileName(), false));
    if (history.fd() < 0)
        throw StorageError(
            StorageError::Kind::NotFound,
            QStringLiteral("Cannot open %1: %2").arg(quoted(historyPathOf(file.fileName())), systemErrorText(errno)));
    return readFileAt(history.fd(), QFileInfo(version.path).absolutePath(), version.id, shownName);
}

KeptVersion findVersion(const QDir &workingDir, const QString &fileName, const QString &id)
{
    bool counted = false;
    const int nth = id.size() < 8 ? id.toInt(&counted) : 0;
    std::optional<KeptVersion> found;
    int seen = 0;
    visitKeptVersions(workingDir, fileName, [&](const KeptVersion &version) {
        ++seen;
        if (!found && ((counted && seen == nth) || version.id == id))
            found = version;
        return true;
    });
    if (found)
        return *found;
    throw StorageError(StorageError::Kind::NotFound,
                       QStringLiteral("No version %1 of %2 is kept (%3 are).").arg(id, fileName).arg(seen));
}

QString shownVersionName(const QString &fileName, const KeptVersion &version)
{
    return QStringLiteral("%1/%2/%3").arg(kHistoryFolderName, fileName, version.id);
}

void restoreVersion(const QDir &workingDir, const QString &fileName, bool isRegister, const KeptVersion &version)
{
    const QString shownVersion = shownVersionName(fileName, version);
    const FileBuffer bytes = readKeptVersion(workingDir, fileName, version);
    if (isRegister)
        parseRegister(bytes.view(), shownVersion);
    else
        parseListFile(bytes.view(), shownVersion);
    const QString path = workingDir.filePath(fileName);
    FileIdentity readFrom;
    if (!isAbsent(path, fileName)) {
        if (isRegister)
            readStateFile(workingDir, fileName, &readFrom);
        else
            readRegularFile(path, fileName, &readFrom);
    }
    saveFileAtomically(path, fileName, bytes.view(),
                       {readFrom, Replacing::kKeepVersion,
                        isRegister ? Replacing::kRefuseLinks : Replacing::kSaveThroughLinks, version.mode});
}
