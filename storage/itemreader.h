#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "storage/colorvalue.h"
#include "storage/storedtext.h"

// Reads the items of a list file or the register one after another. Commas and CR LF line ends
// both end an item; anything the writer never produces is refused with an error that says where.
class ItemReader
{
public:
    // Reads the whole file at path; shownName names it in messages, itemsInLayout is how many
    // items its layout holds. Throws StorageError when the file cannot be read.
    static ItemReader open(const QString &path, const QString &shownName, int itemsInLayout);

    ItemReader(QByteArray bytes, QString shownName, int itemsInLayout);

    // A copy would share the bytes that the texts are unescaped in, and rewrite the original's.
    // Moving keeps the bytes where they are, so the texts read so far stay valid.
    ItemReader(const ItemReader &) = delete;
    ItemReader &operator=(const ItemReader &) = delete;
    ItemReader(ItemReader &&) noexcept = default;
    ItemReader &operator=(ItemReader &&) noexcept = default;

    // The next text item, unescaped; it points into this reader's bytes (see takeBytes).
    StoredText ReadText();
    ColorValue ReadNumber();

    // The bytes that the texts read so far point into; keep them for as long as those texts.
    QByteArray takeBytes() { return std::move(m_bytes); }

private:
    void indexQuotes();
    qsizetype nextQuote(qsizetype from) const;
    void beginItem();
    qsizetype skipDoubledQuotes(qsizetype firstQuote, qsizetype &contentEnd);
    void consumeDelimiter(qsizetype at);
    [[noreturn]] void throwDamaged(qsizetype at, const QString &what) const;
    [[noreturn]] void throwPastEnd() const;

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    // One bit a byte, set where the bytes as read held a double quote.
    std::vector<quint64> m_quoteBits;
    int m_item = 0;
    int m_itemsInLayout = 0;
    QString m_shownName;
};
