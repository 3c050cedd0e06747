#include "storage/itemwriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The most bytes an item can take: a text with every byte a doubled quote, or a number.
constexpr qsizetype kNumberRoom = 11;
// What writeText may write past the end of a text.
constexpr qsizetype kBlockSpill = 16;

qsizetype roomFor(const Item &item)
{
    if (const StoredText *text = std::get_if<StoredText>(&item))
        return 2 * text->size() + 2;
    return kNumberRoom;
}

// A text as it is stored: between double quotes, each quote inside doubled.
Q_NEVER_INLINE char *writeQuotedText(char *out, StoredText text)
{
    *out++ = '"';
    const char *rest = text.data();
    qsizetype left = text.size();
    while (const char *quote = left > 0 ? static_cast<const char *>(std::memchr(rest, '"', left)) : nullptr) {
        const qsizetype upToQuote = quote - rest + 1;
        std::memcpy(out, rest, upToQuote);
        out += upToQuote;
        *out++ = '"';
        rest += upToQuote;
        left -= upToQuote;
    }
    // An empty text may have no bytes at all to copy from.
    if (left > 0)
        std::memcpy(out, rest, left);
    out += left;
    *out++ = '"';
    return out;
}

// The same for the usual text, which holds no quote: copied while it is looked through, in blocks
// of 16 bytes where it has that many (the last block overlaps the one before, so no byte past the
// text is read). Writes up to 16 bytes past what it returns.
Q_ALWAYS_INLINE char *writeText(char *out, StoredText text)
{
    const char *from = text.data();
    const qsizetype size = text.size();
    char *const to = out + 1;
    bool quoted = false;
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i quotes = _mm_set1_epi8('"');
        const auto copyBlock = [&](qsizetype at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at));
            quoted |= _mm_movemask_epi8(_mm_cmpeq_epi8(block, quotes)) != 0;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at), block);
        };
        for (qsizetype at = 0; at + 16 <= size; at += 16)
            copyBlock(at);
        copyBlock(size - 16);
    } else
#endif
        if (size >= 8) {
        // The same in two blocks of 8 bytes; a byte is a quote where it leaves a zero byte.
        const auto copyBlock = [&](qsizetype at) {
            quint64 block;
            std::memcpy(&block, from + at, 8);
            const quint64 x = block ^ 0x2222222222222222ull;
            quoted |= ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
            std::memcpy(to + at, &block, 8);
        };
        copyBlock(0);
        copyBlock(size - 8);
    } else {
        for (qsizetype at = 0; at < size; ++at) {
            to[at] = from[at];
            quoted |= from[at] == '"';
        }
    }
    if (quoted)
        return writeQuotedText(out, text);
    *out = '"';
    to[size] = '"';
    return to + size + 1;
}

} // namespace

ItemWriter::ItemWriter(qsizetype expectedSize)
{
    m_bytes.resize(expectedSize + kBlockSpill);
}

// Where a line of at most room bytes goes; the bytes change size only when the room runs out, by
// half at least, so that a file of many lines is moved a few times only.
char *ItemWriter::lineRoom(qsizetype room)
{
    const qsizetype needed = m_used + room + kBlockSpill;
    if (needed > m_bytes.size())
        m_bytes.resize(std::max(needed, m_bytes.size() + m_bytes.size() / 2));
    return m_bytes.data() + m_used;
}

// Each line is written straight into room kept for its largest possible size.
void ItemWriter::WriteLine(std::span<const Item> items)
{
    qsizetype room = 2 + qsizetype(items.size());
    for (const Item &item : items)
        room += roomFor(item);
    char *const begin = lineRoom(room);
    char *out = begin;
    for (const Item &item : items) {
        if (out != begin)
            *out++ = ',';
        if (const StoredText *text = std::get_if<StoredText>(&item))
            out = writeText(out, *text);
        else
            out = std::to_chars(out, out + kNumberRoom, std::get<ColorValue>(item)).ptr;
    }
    *out++ = '\r';
    *out++ = '\n';
    m_used += out - begin;
}

void ItemWriter::writeLinePerText(std::span<const StoredText> texts)
{
    qsizetype room = 0;
    for (StoredText text : texts)
        room += 2 * text.size() + 4;
    char *const begin = lineRoom(room);
    char *out = begin;
    for (StoredText text : texts) {
        out = writeText(out, text);
        *out++ = '\r';
        *out++ = '\n';
    }
    m_used += out - begin;
}
