/*
 * Does the work of the storage code with as little as possible around it, to give the benchmarks a
 * lower bound. A search floor reads a file through FloorReader, which leaves zeros behind the
 * bytes, and hands the view to countQuoted, whose block loads run past the end and rely on those
 * zeros. The texts sought must have gone through quoted first. saveByHand stands apart and shares
 * no state with the rest.
 */
#include "bench/floors.h"

#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <fcntl.h>
#include <immintrin.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPage = 4096;
// A block of 32 bytes from the last byte, and one more.
constexpr std::size_t kPadding = 64;

// Bit i of the result is set where from[i] equals byte: for a"b" followed by other characters, a
// search for the quote gives binary 1010. The load is an unaligned one because callers also pass
// at + 1.
quint16 equal16(const char *from, char byte)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    return quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte))));
}

// Built for AVX2 whatever the rest of the program is built for, so it may run only where hasAvx2()
// is true.
__attribute__((target("avx2"))) quint32 equal32(const char *from, char byte)
{
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    return quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(byte))));
}

// The pass of countQuoted, Block bytes at a time: equal is equal16 or equal32.
template <int Block, typename Equal>
Q_ALWAYS_INLINE qsizetype countQuotedBy(QByteArrayView bytes, QByteArrayView quotedName, QByteArrayView quotedAlias,
                                        Equal equal)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype found = 0;
    // The length check comes first, so a text cut off by the end of the bytes is not compared
    // beyond it.
    const auto foundAt = [&](qsizetype at, QByteArrayView quoted) {
        return at + quoted.size() <= size && std::memcmp(data + at, quoted.data(), std::size_t(quoted.size())) == 0;
    };
    // Bytes past the end are zeros (see FloorReader), which match neither text.
    for (qsizetype at = 0; at < size; at += Block) {
        // Bit k stays set where a quote stands at at + k and the next byte begins either text.
        // Index 1 exists even for an empty text, since quoted() returns at least the two quotes.
        unsigned candidates =
            equal(data + at, '"') & (equal(data + at + 1, quotedName[1]) | equal(data + at + 1, quotedAlias[1]));
        while (candidates) {
            const qsizetype quote = at + __builtin_ctz(candidates);
            // Clears the lowest set bit, so 1010 becomes 1000 and then 0, and each candidate is
            // looked at once.
            candidates &= candidates - 1;
            found += foundAt(quote, quotedName) + foundAt(quote, quotedAlias);
        }
    }
    return found;
}

// Carries the same target as equal32, so that the always-inlined pass and its comparisons can be
// compiled into it as AVX2 code.
__attribute__((target("avx2"))) qsizetype countQuotedAvx2(QByteArrayView bytes, QByteArrayView quotedName,
                                                          QByteArrayView quotedAlias)
{
    return countQuotedBy<32>(bytes, quotedName, quotedAlias, equal32);
}

} // namespace

FloorReader::~FloorReader()
{
    std::free(m_buffer);
}

QByteArrayView FloorReader::read(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return {};
    }
    const std::size_t size = std::size_t(info.st_size);
    // Room for the bytes past the end that a scan may look at.
    if (size + kPadding > m_capacity) {
        // The old contents are not needed, so nothing is copied over; a view from an earlier read
        // dies here.
        std::free(m_buffer);
        // Rounds up to whole pages, as aligned_alloc wants: 5000 bytes and the padding make 5064,
        // which becomes 8192.
        m_capacity = (size + kPadding + kPage - 1) / kPage * kPage;
        m_buffer = static_cast<char *>(std::aligned_alloc(kPage, m_capacity));
    }
    std::size_t done = 0;
    // One read may bring less than asked for; the loop also ends if the file has become shorter
    // since fstat.
    while (done < size) {
        const ssize_t got = ::read(fd, m_buffer + done, size - done);
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    ::close(fd);
    // Needed on every read, because a longer file read before may have left its bytes here.
    std::memset(m_buffer + done, 0, kPadding);
    return QByteArrayView(m_buffer, qsizetype(done));
}

qsizetype countQuotedSse2(QByteArrayView bytes, QByteArrayView quotedName, QByteArrayView quotedAlias)
{
    return countQuotedBy<16>(bytes, quotedName, quotedAlias, equal16);
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

qsizetype countQuoted(QByteArrayView bytes, QByteArrayView quotedName, QByteArrayView quotedAlias)
{
    return hasAvx2() ? countQuotedAvx2(bytes, quotedName, quotedAlias)
                     : countQuotedSse2(bytes, quotedName, quotedAlias);
}

// For example, say "hi" becomes "say ""hi""".
QByteArray quoted(QByteArrayView text)
{
    QByteArray quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"')
            quoted += c;
    }
    return quoted + '"';
}

bool saveByHand(const QByteArray &folder, const QByteArray &path, QByteArrayView bytes)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The data must be on the disk before the rename, or a crash could leave the final name on a
    // file without its contents.
    bool ok = ::write(fd, bytes.data(), std::size_t(bytes.size())) == bytes.size() && ::fdatasync(fd) == 0;
    const QByteArray temporary = folder + "/.by-hand.saving-XXXXXX";
    const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(fd);
    // linkat cannot replace an existing file, hence the temporary name and the rename after it.
    // AT_SYMLINK_FOLLOW links the open file itself instead of the /proc entry.
    ok = ok && ::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) == 0;
    // close stands first so that it runs even after a failed step.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), path.constData()) == 0;
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Makes the rename itself last through a crash.
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return ok;
}
