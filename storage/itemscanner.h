#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The reading of the item syntax, on bytes in memory and without Qt, so that the companion's
// search can run in a process that does not load it: ItemReader (storage/itemreader.h) words and
// throws what this finds, and every other reader of list files and the register goes through it.
// Commas and CR LF line ends both end an item; anything the writer never produces is a fault.

// Why the items stopped, and where: ItemReader turns it into a StorageError.
struct ItemFault
{
    enum class Kind
    {
        // at, line and what say where and what.
        Damaged,
        // The file ended before the item.
        PastEnd,
        // No memory for the index of the quotes.
        OutOfMemory,
    };
    Kind kind;
    // The item that failed, numbered from 1.
    int item = 0;
    // The line it stands on, numbered from 1 (Damaged only).
    std::ptrdiff_t line = 0;
    // What was expected or wrong (Damaged only).
    const char *what = "";
};

// The double quotes among the 64 bytes from `from`, one bit a byte; inline, as the batch steps
// through a file with it.
[[gnu::always_inline]] inline std::uint64_t quotesIn64(const char *from)
{
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8('"');
    const auto quotesAt = [&](int offset) -> std::uint64_t {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + offset));
        return std::uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quotes)));
    };
    return quotesAt(0) | quotesAt(16) << 16 | quotesAt(32) << 32 | quotesAt(48) << 48;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= std::uint64_t(from[i] == '"') << i;
    return bits;
#endif
}

class ItemScanner
{
public:
    // data holds size bytes followed by at least 64 zero bytes (FileBuffer's padding); texts with a
    // doubled quote are unescaped in place, so the bytes must be the scanner's to change and must
    // stay where they are for as long as the texts read. Throws ItemFault.
    ItemScanner(char *data, std::ptrdiff_t size) : m_data(data), m_size(size) {}
    ~ItemScanner();

    ItemScanner(const ItemScanner &) = delete;
    ItemScanner &operator=(const ItemScanner &) = delete;
    ItemScanner(ItemScanner &&) noexcept = default;
    ItemScanner &operator=(ItemScanner &&) noexcept = default;

    // The next text item, unescaped; it points into the bytes.
    std::string_view readText();
    // A whole number in the range of a colour value (a 32-bit signed number).
    std::int32_t readNumber();
    // Reads count texts into out as count calls of readText would, counting them in done as it
    // goes, so that a caller knows how many arrived before a fault. Texts without a doubled quote
    // are taken in a batch, with no wait on the item before. Text is any view made of a pointer and
    // a size.
    template <typename Text>
    void readTextBatch(Text *out, int count, int &done);

private:
    void indexQuotes();
    void restartWalk();
    std::ptrdiff_t nextQuote(std::ptrdiff_t from) const;
    void beginItem();
    std::ptrdiff_t skipDoubledQuotes(std::ptrdiff_t firstQuote, std::ptrdiff_t &contentEnd);
    void consumeDelimiter(std::ptrdiff_t at);
    [[noreturn]] void throwDamaged(std::ptrdiff_t at, const char *what) const;

    char *m_data = nullptr;
    std::ptrdiff_t m_size = 0;
    std::ptrdiff_t m_pos = 0;
    // One bit a byte, set where the bytes as read held a double quote; made by the first readText.
    std::vector<std::uint64_t> m_quoteBits;
    bool m_quotesIndexed = false;
    // Where readTextBatch looks for quotes: the block of 64 bytes from m_walkBase, in which the
    // quotes not yet passed are the bits of m_walkBits; a negative base until the first call.
    std::ptrdiff_t m_walkBase = -1;
    std::uint64_t m_walkBits = 0;
    int m_item = 0;
};

namespace itemscan {

// The double quotes of the bytes one after the other, for readTextBatch: the block of 64 bytes from
// base, in which the quotes not yet passed are the bits of bits. Held in locals while a batch runs,
// so that the compiler need not write it back after every text.
struct QuoteWalk
{
    const char *data;
    std::ptrdiff_t size;
    std::ptrdiff_t base;
    std::uint64_t bits;

    // The next quote, or size past the last one. Where a block holds no quote, which is inside a
    // long text, memchr skips ahead faster than a block at a time.
    [[gnu::always_inline]] inline std::ptrdiff_t next()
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
                    base = (static_cast<const char *>(quote) - data) & ~std::ptrdiff_t(63);
                    bits = quotesIn64(data + base);
                }
            }
        const std::ptrdiff_t at = base + std::countr_zero(bits);
        bits &= bits - 1;
        return at;
    }
};

} // namespace itemscan

template <typename Text>
void ItemScanner::readTextBatch(Text *out, int count, int &done)
{
    if (m_walkBase < 0)
        restartWalk();
    int read = done;
    while (read < count) {
        // A text whose closing quote is followed by a delimiter holds no doubled quote. Anything
        // else, a doubled quote, damage or the end, is left to readText.
        itemscan::QuoteWalk walk{m_data, m_size, m_walkBase, m_walkBits};
        const char *data = m_data;
        std::ptrdiff_t pos = m_pos;
        const int first = read;
        while (read < count) {
            const std::ptrdiff_t open = walk.next();
            if (open != pos)
                break;
            const std::ptrdiff_t close = walk.next();
            // Without a branch on which delimiter it is: names and details end in commas, the
            // rest in line ends, a pattern too long to be foreseen. Both bytes after the quote
            // come in one load (the padding holds the second one at the end).
            std::uint16_t after;
            std::memcpy(&after, data + close + 1, sizeof after);
            if constexpr (std::endian::native == std::endian::big)
                after = __builtin_bswap16(after);
            const bool lineEnd = after == ('\r' | '\n' << 8);
            if (!((std::uint8_t(after) == ',') | lineEnd))
                break;
            pos = close + 2 + lineEnd;
            out[read++] = Text(data + open + 1, static_cast<typename Text::size_type>(close - open - 1));
        }
        m_pos = pos;
        m_item += read - first;
        m_walkBase = walk.base;
        m_walkBits = walk.bits;
        done = read;
        if (read < count) {
            const std::string_view text = readText();
            out[read] = Text(text.data(), static_cast<typename Text::size_type>(text.size()));
            done = ++read;
            restartWalk();
        }
    }
}
