#include "sync/syncstep.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "storage/descriptor.h"
#include "sync/syncstatus.h"
#include "sync/vdir.h"

namespace {

const QByteArray kStep = "step\t";
const QByteArray kVdirField = "vdir\t";
constexpr qsizetype kSealDigits = 16;
constexpr int kStampNumbers = 7;

// A 64-bit hash of the bytes, the same on every machine and in every version: four lanes of eight
// bytes each take a word multiplied in and rotated (as xxHash's rounds do), then the lanes and the
// length are mixed and finished with splitmix64's avalanche. Written here as Qt has no stable hash
// this fast: the seal covers a status of about 90 kB on every sync, where SHA-1 or a CRC a byte at
// a time would cost more than the rest of a passed-over list.
quint64 hashed(QByteArrayView bytes, quint64 seed)
{
    constexpr quint64 kOne = 0x9e3779b185ebca87ull;
    constexpr quint64 kTwo = 0xc2b2ae3d27d4eb4full;
    const auto round = [](quint64 lane, quint64 word) { return std::rotl(lane + word * kTwo, 31) * kOne; };
    const auto finish = [](quint64 z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    std::array<quint64, 4> lanes{seed + kOne + kTwo, seed + kTwo, seed, seed - kOne};
    const char *data = bytes.data();
    const std::size_t size = std::size_t(bytes.size());
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            quint64 word;
            std::memcpy(&word, data + at + 8 * lane, 8);
            lanes[lane] = round(lanes[lane], word);
        }
    }
    quint64 h = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, data + at, 8);
        h = round(h, word);
    }
    quint64 last = 0;
    std::memcpy(&last, data + at, size - at);
    return finish(round(h, last ^ (quint64(size) << 56)) ^ size);
}

// The seal of a status whose step fields stand between before and after.
QByteArray sealOf(QByteArrayView before, QByteArrayView fields, QByteArrayView after)
{
    char text[kSealDigits + 1];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(hashed(after, hashed(fields, hashed(before, 0)))));
    return QByteArray(text, kSealDigits);
}

QByteArray stampText(const FileStamp &stamp)
{
    char text[160];
    const int length = std::snprintf(text, sizeof text, "%llu:%llu:%lld:%lld:%ld:%lld:%ld",
                                     static_cast<unsigned long long>(stamp.device),
                                     static_cast<unsigned long long>(stamp.inode), static_cast<long long>(stamp.size),
                                     static_cast<long long>(stamp.modified.tv_sec), long(stamp.modified.tv_nsec),
                                     static_cast<long long>(stamp.changed.tv_sec), long(stamp.changed.tv_nsec));
    return QByteArray(text, length);
}

std::optional<FileStamp> parsedStamp(QByteArrayView text)
{
    std::array<long long, kStampNumbers> numbers{};
    const char *at = text.data();
    const char *end = text.data() + text.size();
    for (int i = 0; i < kStampNumbers; ++i) {
        if (i > 0) {
            if (at == end || *at != ':')
                return std::nullopt;
            ++at;
        }
        // The device and the inode are unsigned; read as their bits.
        if (i < 2) {
            unsigned long long value = 0;
            const auto [next, error] = std::from_chars(at, end, value);
            if (error != std::errc())
                return std::nullopt;
            numbers[std::size_t(i)] = static_cast<long long>(value);
            at = next;
        } else {
            const auto [next, error] = std::from_chars(at, end, numbers[std::size_t(i)]);
            if (error != std::errc())
                return std::nullopt;
            at = next;
        }
    }
    if (at != end)
        return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<dev_t>(numbers[0]);
    stamp.inode = static_cast<ino_t>(numbers[1]);
    stamp.size = static_cast<off_t>(numbers[2]);
    stamp.modified = {time_t(numbers[3]), long(numbers[4])};
    stamp.changed = {time_t(numbers[5]), long(numbers[6])};
    return stamp;
}

// Where the step stands in a status: on its second line, the vdir's, after the path, from the tab
// at `at` to the line's end at `end`; `at` is -1 where there is none, and `end` -1 where the
// status has no such line.
struct StepPlace
{
    qsizetype at = -1;
    qsizetype end = -1;
};

StepPlace stepPlace(QByteArrayView status)
{
    StepPlace place;
    const qsizetype line = status.indexOf('\n') + 1;
    if (line == 0 || !status.sliced(line).startsWith(kVdirField))
        return place;
    place.end = status.indexOf('\n', line);
    if (place.end < 0)
        return {};
    // The path is written with its tabs escaped: the next tab ends it.
    const qsizetype tab = status.first(place.end).indexOf('\t', line + kVdirField.size());
    if (tab >= 0 && status.sliced(tab + 1).startsWith(kStep))
        place.at = tab;
    return place;
}

// Calls each with every field of a line split at its tabs, until it returns false.
template <typename Each>
bool eachField(QByteArrayView line, Each each)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype tab = line.indexOf('\t', from);
        if (!each(line.sliced(from, (tab < 0 ? line.size() : tab) - from)))
            return false;
        if (tab < 0)
            return true;
        from = tab + 1;
    }
}

} // namespace

bool settled(const FileStamp &stamp, const struct timespec &coarseNow)
{
    const struct timespec &changed = stamp.changed;
    return changed.tv_nsec != 0 && (changed.tv_sec < coarseNow.tv_sec ||
                                    (changed.tv_sec == coarseNow.tv_sec && changed.tv_nsec < coarseNow.tv_nsec));
}

QByteArray statusWithoutStep(QByteArrayView status)
{
    const StepPlace place = stepPlace(status);
    if (place.at < 0)
        return status.toByteArray();
    QByteArray out = status.first(place.at).toByteArray();
    out.append(status.sliced(place.end));
    return out;
}

QByteArray statusWithStep(QByteArrayView status, const FileStamp &list, const QString &vdir, QList<StampedCard> cards)
{
    const StepPlace place = stepPlace(status);
    if (place.end < 0 || place.at >= 0)
        return status.toByteArray();
    std::sort(cards.begin(), cards.end(), [](const StampedCard &a, const StampedCard &b) { return a.name < b.name; });
    QByteArray fields =
        stampText(list) + '\t' + escapedField(QFile::encodeName(vdir)) + '\t' + QByteArray::number(cards.size());
    for (const StampedCard &card : std::as_const(cards))
        fields += '\t' + escapedField(card.name) + '\t' + stampText(card.stamp);
    const QByteArrayView before = status.first(place.end);
    const QByteArrayView after = status.sliced(place.end);
    QByteArray out = before.toByteArray() + '\t' + kStep + sealOf(before, fields, after) + '\t' + fields;
    out.append(after);
    return out;
}

std::optional<QList<StampedCard>> stampedCards(int folder)
{
    QList<StampedCard> cards;
    if (!eachCardEntry(folder, [&](const char *name, const struct stat &status) {
            cards.append({S_ISREG(status.st_mode) ? QByteArray(name) : QByteArray(), FileStamp::of(status)});
        }))
        return std::nullopt;
    return cards;
}

bool passesOver(QByteArrayView status, const QString &listPath, const QString &pendingPath, const QString &vdir)
{
    const StepPlace place = stepPlace(status);
    if (place.at < 0)
        return false;
    const qsizetype from = place.at + 1 + kStep.size();
    const QByteArrayView line = status.sliced(from, place.end - from);
    if (line.size() < kSealDigits + 1 || line[kSealDigits] != '\t')
        return false;
    const QByteArrayView fields = line.sliced(kSealDigits + 1);
    if (line.first(kSealDigits) != sealOf(status.first(place.at), fields, status.sliced(place.end)))
        return false;
    struct stat file;
    if (::lstat(QFile::encodeName(pendingPath).constData(), &file) == 0 || errno != ENOENT)
        return false;

    // The list's stamp, the vdir, the count, then each card's name and stamp, sorted by name.
    std::optional<FileStamp> list;
    QByteArrayView folderField;
    qsizetype count = -1;
    struct Recorded
    {
        QByteArray name;
        FileStamp stamp;
    };
    QList<Recorded> recorded;
    qsizetype index = 0;
    const bool read = eachField(fields, [&](QByteArrayView field) {
        if (index == 0) {
            list = parsedStamp(field);
        } else if (index == 1) {
            folderField = field;
        } else if (index == 2) {
            bool number = false;
            count = field.toLongLong(&number);
            if (!number || count < 0)
                return false;
            recorded.reserve(count);
        } else if (index % 2 == 1) {
            recorded.append(
                {field.contains('%') ? QByteArray::fromPercentEncoding(field.toByteArray()) : field.toByteArray(), {}});
        } else if (const std::optional<FileStamp> stamp = parsedStamp(field)) {
            recorded.last().stamp = *stamp;
        } else {
            return false;
        }
        ++index;
        return true;
    });
    if (!read || !list || recorded.size() != count || index != 3 + 2 * count ||
        folderField != escapedField(QFile::encodeName(vdir)))
        return false;
    if (::stat(QFile::encodeName(listPath).constData(), &file) != 0 || !(FileStamp::of(file) == *list))
        return false;

    const Descriptor folder(::open(QFile::encodeName(vdir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() < 0)
        return false;
    const std::optional<QList<StampedCard>> cards = stampedCards(folder.fd());
    if (!cards || cards->size() != recorded.size())
        return false;
    // Names in a folder are distinct, so as many found as recorded, each with its stamp, is all.
    return std::all_of(cards->begin(), cards->end(), [&](const StampedCard &card) {
        const auto at = std::lower_bound(recorded.begin(), recorded.end(), card.name,
                                         [](const Recorded &a, const QByteArray &name) { return a.name < name; });
        return at != recorded.end() && at->name == card.name && at->stamp == card.stamp;
    });
}
