#include "storage/itemwriter.h"

#include <cstring>

ItemWriter::ItemWriter(qsizetype expectedSize)
{
    m_bytes.reserve(expectedSize);
}

void ItemWriter::WriteLine(std::initializer_list<Item> items)
{
    bool first = true;
    for (const Item &item : items) {
        if (!first)
            m_bytes.append(',');
        first = false;
        if (const StoredText *text = std::get_if<StoredText>(&item))
            WriteText(*text);
        else
            m_bytes.append(QByteArray::number(std::get<ColorValue>(item)));
    }
    m_bytes.append("\r\n", 2);
}

void ItemWriter::WriteText(StoredText text)
{
    m_bytes.append('"');
    const char *rest = text.data();
    qsizetype left = text.size();
    while (const char *quote = left > 0 ? static_cast<const char *>(std::memchr(rest, '"', left)) : nullptr) {
        const qsizetype upToQuote = quote - rest + 1;
        m_bytes.append(rest, upToQuote);
        m_bytes.append('"');
        rest += upToQuote;
        left -= upToQuote;
    }
    m_bytes.append(rest, left);
    m_bytes.append('"');
}
