#pragma once

#include <QByteArray>
#include <QString>

#include "storage/colorvalue.h"
#include "storage/filebuffer.h"
#include "storage/fileidentity.h"
#include "storage/itemscanner.h"
#include "storage/storedtext.h"

// Reads the items of a list file or the register one after another, as ItemScanner
// (storage/itemscanner.h) reads them: anything the writer never produces is refused with a
// StorageError that says where.
class ItemReader
{
public:
    // Reads the whole file at path; shownName names it in messages, itemsInLayout is how many
    // items its layout holds. Throws StorageError when the file cannot be read. readFrom, when
    // given, is set to the file that was read.
    static ItemReader open(const QString &path, const QString &shownName, int itemsInLayout,
                           FileIdentity *readFrom = nullptr);

    ItemReader(QByteArrayView bytes, QString shownName, int itemsInLayout);
    ItemReader(FileBuffer bytes, QString shownName, int itemsInLayout);
    ~ItemReader();

    // A copy would share the bytes that the texts are unescaped in, and rewrite the original's.
    // Moving keeps the bytes where they are, so the texts read so far stay valid.
    ItemReader(const ItemReader &) = delete;
    ItemReader &operator=(const ItemReader &) = delete;
    ItemReader(ItemReader &&) noexcept = default;
    ItemReader &operator=(ItemReader &&) noexcept = default;

    // The next text item, unescaped; it points into this reader's bytes (see takeBytes).
    StoredText ReadText();
    ColorValue ReadNumber();
    // Reads count texts into out as count calls of ReadText would, counting them in done as it
    // goes, so that a caller knows how many arrived before an error. Texts without a doubled quote
    // are taken in a batch, with no wait on the item before.
    void readTextBatch(StoredText *out, int count, int &done)
    {
        try {
            m_scanner.readTextBatch(out, count, done);
        } catch (const ItemFault &fault) {
            throwFault(fault);
        }
    }

    // The bytes that the texts read so far point into; hold them for as long as those texts.
    FileBuffer takeBytes() { return std::move(m_bytes); }

private:
    [[noreturn]] void throwFault(const ItemFault &fault) const;

    FileBuffer m_bytes;
    ItemScanner m_scanner;
    int m_itemsInLayout = 0;
    QString m_shownName;
};
