#include "storage/itemwriter.h"

#include <charconv>
#include <cstring>

namespace {

// The most bytes an item can take: a text with every byte a doubled quote, or a number.
constexpr qsizetype kNumberRoom = 11;

qsizetype roomFor(const Item &item)
{
    if (const StoredText *text = std::get_if<StoredText>(&item))
        return 2 * text->size() + 2;
    return kNumberRoom;
}

char *writeText(char *out, StoredText text)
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

} // namespace

ItemWriter::ItemWriter(qsizetype expectedSize)
{
    m_bytes.reserve(expectedSize);
}

// Each line is written straight into room made for its largest possible size, then cut to what
// it took: one size change a line instead of one append a byte run.
void ItemWriter::WriteLine(std::initializer_list<Item> items)
{
    qsizetype room = 2 + qsizetype(items.size());
    for (const Item &item : items)
        room += roomFor(item);
    const qsizetype start = m_bytes.size();
    m_bytes.resize(start + room);
    char *const begin = m_bytes.data() + start;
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
    m_bytes.resize(start + (out - begin));
}
