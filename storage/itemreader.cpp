#include "storage/itemreader.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "storage/regularfile.h"
#include "storage/storageerror.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The quotes among the 64 bytes from `from`, one bit a byte.
Q_ALWAYS_INLINE quint64 quotesIn64(const char *from)
{
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8('"');
    const auto quotesAt = [&](int offset) -> quint64 {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset));
        return quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quotes)));
    };
    return quotesAt(0) | quotesAt(16) << 16 | quotesAt(32) << 32 | quotesAt(48) << 48;
#else
    quint64 bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= quint64(from[i] == '"') << i;
    return bits;
#endif
}

// The index of the reader that ended last, kept for the next one: a search reads a hundred files.
thread_local std::vector<quint64> t_spareQuoteBits;
// The largest index kept, that of a file as large as the block cache of storage/filebuffer.cpp keeps:
// a larger one would stay taken while the caller goes on with what it read.
constexpr std::size_t kSpareQuoteWords = std::size_t(64) << 20 >> 6;

} // namespace

ItemReader ItemReader::open(const QString &path, const QString &shownName, int itemsInLayout, FileIdentity *readFrom)
{
    if (shownName.isEmpty())
        throw StorageError(StorageError::Kind::NoFileName,
                           QStringLiteral("No file name given: pick a list file or type its name."));
    return ItemReader(readRegularFile(path, shownName, readFrom), shownName, itemsInLayout);
}

ItemReader::ItemReader(QByteArrayView bytes, QString shownName, int itemsInLayout)
    : ItemReader(FileBuffer::copyOf(bytes), std::move(shownName), itemsInLayout)
{
}

// The bytes must be this reader's own and must never move: texts are unescaped in place and
// handed out as views.
ItemReader::ItemReader(FileBuffer bytes, QString shownName, int itemsInLayout)
    : m_bytes(std::move(bytes)), m_data(m_bytes.data()), m_size(m_bytes.size()), m_itemsInLayout(itemsInLayout),
      m_shownName(std::move(shownName))
{
}

ItemReader::~ItemReader()
{
    if (m_quoteBits.capacity() > t_spareQuoteBits.capacity() && m_quoteBits.capacity() <= kSpareQuoteWords)
        t_spareQuoteBits = std::move(m_quoteBits);
}

// Finding every quote in one pass, rather than each text's closing quote when it is read, keeps
// the reading of one item from waiting on the search for the one before. The padding after the
// bytes is zeros, so whole words of 64 bytes can be read to the end; the word after the last one
// is zero too, which ends the search for a quote.
void ItemReader::indexQuotes()
{
    const qsizetype words = (m_size + 63) / 64 + 1;
    if (m_quoteBits.empty())
        m_quoteBits = std::move(t_spareQuoteBits);
    try {
        m_quoteBits.resize(std::size_t(words));
    } catch (const std::bad_alloc &) {
        throw StorageError(StorageError::Kind::OutOfMemory,
                           QStringLiteral("Not enough memory to read %1").arg(quoted(m_shownName)));
    }
    for (qsizetype word = 0; word < words - 1; ++word)
        m_quoteBits[std::size_t(word)] = quotesIn64(m_data + word * 64);
    m_quoteBits[std::size_t(words - 1)] = 0;
    m_quotesIndexed = true;
}

// The first quote at or after from, or m_size when there is none.
inline qsizetype ItemReader::nextQuote(qsizetype from) const
{
    qsizetype word = from >> 6;
    quint64 bits = m_quoteBits[word] >> (from & 63);
    if (bits)
        return from + std::countr_zero(bits);
    const qsizetype words = qsizetype(m_quoteBits.size());
    while (++word < words) {
        if (m_quoteBits[word])
            return (word << 6) + std::countr_zero(m_quoteBits[word]);
    }
    return m_size;
}

inline void ItemReader::beginItem()
{
    ++m_item;
    if (m_pos >= m_size)
        throwPastEnd();
}

// Reading one or two bytes past an item is safe: m_data[m_size] is the padding of FileBuffer, zeros,
// and a zero is no delimiter.
inline void ItemReader::consumeDelimiter(qsizetype at)
{
    if (m_data[at] == ',') {
        m_pos = at + 1;
        return;
    }
    if (m_data[at] == '\r' && m_data[at + 1] == '\n') {
        m_pos = at + 2;
        return;
    }
    if (at >= m_size)
        throwDamaged(at, QStringLiteral("the last line does not end with CR LF"));
    throwDamaged(at, QStringLiteral("a comma or a line end (CR LF) was expected after an item"));
}

StoredText ItemReader::ReadText()
{
    if (!m_quotesIndexed) [[unlikely]]
        indexQuotes();
    beginItem();
    if (m_data[m_pos] != '"')
        throwDamaged(m_pos, QStringLiteral("a text in double quotes was expected"));
    const qsizetype contentStart = m_pos + 1;
    qsizetype closingQuote = nextQuote(contentStart);
    if (closingQuote == m_size)
        throwDamaged(m_pos, QStringLiteral("a text has no closing double quote"));
    qsizetype contentEnd = closingQuote;
    if (m_data[closingQuote + 1] == '"')
        closingQuote = skipDoubledQuotes(closingQuote, contentEnd);
    consumeDelimiter(closingQuote + 1);
    return StoredText(m_data + contentStart, contentEnd - contentStart);
}

// A doubled quote stands for one quote. The text is shifted left over each second quote, which
// keeps it inside its own bytes; the bytes freed at its end are blanked so that line counts hold.
qsizetype ItemReader::skipDoubledQuotes(qsizetype firstQuote, qsizetype &contentEnd)
{
    qsizetype write = firstQuote + 1;
    qsizetype read = firstQuote + 2;
    for (;;) {
        // Past `read` the bytes are still as read, so the index holds for them.
        const qsizetype at = nextQuote(read);
        if (at == m_size)
            throwDamaged(firstQuote, QStringLiteral("a text has no closing double quote"));
        std::memmove(m_data + write, m_data + read, at - read);
        write += at - read;
        if (m_data[at + 1] == '"') {
            m_data[write++] = '"';
            read = at + 2;
            continue;
        }
        contentEnd = write;
        std::memset(m_data + write, ' ', at - write);
        return at;
    }
}

namespace {

// The double quotes of a reader's bytes one after the other, for readTextBatch: the block of 64 bytes
// from base, in which the quotes not yet passed are the bits of bits. Held in locals while a batch
// runs, so that the compiler need not write it back after every text.
struct QuoteWalk
{
    const char *data;
    qsizetype size;
    qsizetype base;
    quint64 bits;

    // The next quote, or size past the last one. Where a block holds no quote, which is inside a
    // long text, memchr skips ahead faster than a block at a time.
    Q_ALWAYS_INLINE qsizetype next()
    {
        while (bits == 0)
            [[unlikely]]
            {
                base += 64;
                if (base >= size)
                    return size;
                bits = quotesIn64(data + base);
                if (bits == 0) {
                    const void *quote = std::memchr(data + base, '"', std::size_t(size - base));
                    if (!quote) {
                        base = size;
                        return size;
                    }
                    base = (static_cast<const char *>(quote) - data) & ~qsizetype(63);
                    bits = quotesIn64(data + base);
                }
            }
        const qsizetype at = base + std::countr_zero(bits);
        bits &= bits - 1;
        return at;
    }
};

} // namespace

// The walk for readTextBatch goes on at m_pos; the bytes before it may have been moved.
void ItemReader::restartWalk()
{
    m_walkBase = m_pos & ~qsizetype(63);
    m_walkBits = m_pos < m_size ? quotesIn64(m_data + m_walkBase) & (~quint64(0) << (m_pos & 63)) : 0;
}

void ItemReader::readTextBatch(StoredText *out, int count, int &done)
{
    if (m_walkBase < 0)
        restartWalk();
    int read = done;
    while (read < count) {
        // A text whose closing quote is followed by a delimiter holds no doubled quote. Anything
        // else, a doubled quote, damage or the end, is left to ReadText.
        QuoteWalk walk{m_data, m_size, m_walkBase, m_walkBits};
        const char *data = m_data;
        qsizetype pos = m_pos;
        const int first = read;
        while (read < count) {
            const qsizetype open = walk.next();
            if (open != pos)
                break;
            const qsizetype close = walk.next();
            // Without a branch on which delimiter it is: names and details end in commas, the
            // rest in line ends, a pattern too long to be foreseen. Both bytes after the quote
            // come in one load (the padding holds the second one at the end).
            const quint16 after = qFromLittleEndian<quint16>(data + close + 1);
            const bool lineEnd = after == ('\r' | '\n' << 8);
            if (!((quint8(after) == ',') | lineEnd))
                break;
            pos = close + 2 + lineEnd;
            out[read++] = StoredText(data + open + 1, close - open - 1);
        }
        m_pos = pos;
        m_item += read - first;
        m_walkBase = walk.base;
        m_walkBits = walk.bits;
        done = read;
        if (read < count) {
            out[read] = ReadText();
            done = ++read;
            restartWalk();
        }
    }
}

ColorValue ItemReader::ReadNumber()
{
    beginItem();
    qsizetype at = m_pos;
    const bool negative = m_data[at] == '-';
    if (negative)
        ++at;
    const qsizetype firstDigit = at;
    qint64 value = 0;
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    while (at < m_size && m_data[at] >= '0' && m_data[at] <= '9') {
        value = value * 10 + (m_data[at] - '0');
        if (value > kLimit)
            throwDamaged(m_pos, QStringLiteral("a number is outside the range of a colour value"));
        ++at;
    }
    if (at == firstDigit)
        throwDamaged(m_pos, QStringLiteral("a whole number was expected"));
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        throwDamaged(m_pos, QStringLiteral("a number is outside the range of a colour value"));
    consumeDelimiter(at);
    return static_cast<ColorValue>(value);
}

Q_DECL_COLD_FUNCTION void ItemReader::throwDamaged(qsizetype at, const QString &what) const
{
    const qsizetype line = 1 + std::count(m_data, m_data + std::min(at, m_size), '\n');
    throw StorageError(StorageError::Kind::Damaged, QStringLiteral("Damaged file: %1 (line %2, item %3 of %4): %5")
                                                        .arg(quoted(m_shownName))
                                                        .arg(line)
                                                        .arg(m_item)
                                                        .arg(m_itemsInLayout)
                                                        .arg(what));
}

Q_DECL_COLD_FUNCTION void ItemReader::throwPastEnd() const
{
    throw StorageError(StorageError::Kind::PastEnd, QStringLiteral("Input past end of file: %1 (item %2 of %3)")
                                                        .arg(quoted(m_shownName))
                                                        .arg(m_item)
                                                        .arg(m_itemsInLayout));
}
