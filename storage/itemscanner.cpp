#include "storage/itemscanner.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// The index of the scanner that ended last, kept for the next one: a search reads a hundred files.
thread_local std::vector<std::uint64_t> t_spareQuoteBits;
// The largest index kept, that of a file as large as the block cache of storage/filebuffer.cpp keeps:
// a larger one would stay taken while the caller goes on with what it read.
constexpr std::size_t kSpareQuoteWords = std::size_t(64) << 20 >> 6;

} // namespace

ItemScanner::~ItemScanner()
{
    if (m_quoteBits.capacity() > t_spareQuoteBits.capacity() && m_quoteBits.capacity() <= kSpareQuoteWords)
        t_spareQuoteBits = std::move(m_quoteBits);
}

// Finding every quote in one pass, rather than each text's closing quote when it is read, keeps
// the reading of one item from waiting on the search for the one before. The padding after the
// bytes is zeros, so whole words of 64 bytes can be read to the end; the word after the last one
// is zero too, which ends the search for a quote.
void ItemScanner::indexQuotes()
{
    const std::ptrdiff_t words = (m_size + 63) / 64 + 1;
    if (m_quoteBits.empty())
        m_quoteBits = std::move(t_spareQuoteBits);
    try {
        m_quoteBits.resize(std::size_t(words));
    } catch (const std::bad_alloc &) {
        throw ItemFault{ItemFault::Kind::OutOfMemory};
    }
    for (std::ptrdiff_t word = 0; word < words - 1; ++word)
        m_quoteBits[std::size_t(word)] = quotesIn64(m_data + word * 64);
    m_quoteBits[std::size_t(words - 1)] = 0;
    m_quotesIndexed = true;
}

// The first quote at or after from, or m_size when there is none.
inline std::ptrdiff_t ItemScanner::nextQuote(std::ptrdiff_t from) const
{
    std::size_t word = std::size_t(from >> 6);
    const std::uint64_t bits = m_quoteBits[word] >> (from & 63);
    if (bits)
        return from + std::countr_zero(bits);
    while (++word < m_quoteBits.size()) {
        if (m_quoteBits[word])
            return std::ptrdiff_t(word << 6) + std::countr_zero(m_quoteBits[word]);
    }
    return m_size;
}

inline void ItemScanner::beginItem()
{
    ++m_item;
    if (m_pos >= m_size)
        throw ItemFault{ItemFault::Kind::PastEnd, m_item};
}

// Reading one or two bytes past an item is safe: m_data[m_size] is the padding, zeros, and a zero
// is no delimiter.
inline void ItemScanner::consumeDelimiter(std::ptrdiff_t at)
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
        throwDamaged(at, "the last line does not end with CR LF");
    throwDamaged(at, "a comma or a line end (CR LF) was expected after an item");
}

std::string_view ItemScanner::readText()
{
    if (!m_quotesIndexed) [[unlikely]]
        indexQuotes();
    beginItem();
    if (m_data[m_pos] != '"')
        throwDamaged(m_pos, "a text in double quotes was expected");
    const std::ptrdiff_t contentStart = m_pos + 1;
    std::ptrdiff_t closingQuote = nextQuote(contentStart);
    if (closingQuote == m_size)
        throwDamaged(m_pos, "a text has no closing double quote");
    std::ptrdiff_t contentEnd = closingQuote;
    if (m_data[closingQuote + 1] == '"')
        closingQuote = skipDoubledQuotes(closingQuote, contentEnd);
    consumeDelimiter(closingQuote + 1);
    return std::string_view(m_data + contentStart, std::size_t(contentEnd - contentStart));
}

// A doubled quote stands for one quote. The text is shifted left over each second quote, which
// keeps it inside its own bytes; the bytes freed at its end are blanked so that line counts hold.
std::ptrdiff_t ItemScanner::skipDoubledQuotes(std::ptrdiff_t firstQuote, std::ptrdiff_t &contentEnd)
{
    std::ptrdiff_t write = firstQuote + 1;
    std::ptrdiff_t read = firstQuote + 2;
    for (;;) {
        // Past `read` the bytes are still as read, so the index holds for them.
        const std::ptrdiff_t at = nextQuote(read);
        if (at == m_size)
            throwDamaged(firstQuote, "a text has no closing double quote");
        std::memmove(m_data + write, m_data + read, std::size_t(at - read));
        write += at - read;
        if (m_data[at + 1] == '"') {
            m_data[write++] = '"';
            read = at + 2;
            continue;
        }
        contentEnd = write;
        std::memset(m_data + write, ' ', std::size_t(at - write));
        return at;
    }
}

// The walk for readTextBatch goes on at m_pos; the bytes before it may have been moved.
void ItemScanner::restartWalk()
{
    m_walkBase = m_pos & ~std::ptrdiff_t(63);
    m_walkBits = m_pos < m_size ? quotesIn64(m_data + m_walkBase) & (~std::uint64_t(0) << (m_pos & 63)) : 0;
}

std::int32_t ItemScanner::readNumber()
{
    beginItem();
    std::ptrdiff_t at = m_pos;
    const bool negative = m_data[at] == '-';
    if (negative)
        ++at;
    const std::ptrdiff_t firstDigit = at;
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    while (at < m_size && m_data[at] >= '0' && m_data[at] <= '9') {
        value = value * 10 + (m_data[at] - '0');
        if (value > kLimit)
            throwDamaged(m_pos, "a number is outside the range of a colour value");
        ++at;
    }
    if (at == firstDigit)
        throwDamaged(m_pos, "a whole number was expected");
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        throwDamaged(m_pos, "a number is outside the range of a colour value");
    consumeDelimiter(at);
    return static_cast<std::int32_t>(value);
}

[[gnu::cold]] void ItemScanner::throwDamaged(std::ptrdiff_t at, const char *what) const
{
    const std::ptrdiff_t line = 1 + std::count(m_data, m_data + std::min(at, m_size), '\n');
    throw ItemFault{ItemFault::Kind::Damaged, m_item, line, what};
}
