/*
 * Reads a whole file into memory, then hands out its items one per call, each from where the last
 * one ended. The scanner does the parsing and reports trouble as an ItemFault, which has no file
 * name; every read here catches it and throws a StorageError that adds one. Callers must ask for
 * texts and numbers in the order of the layout. The scanner is built on the pointer of m_bytes, so
 * m_bytes must stay declared before it.
 */
#include "storage/itemreader.h"

#include "storage/regularfile.h"
#include "storage/storageerror.h"

ItemReader ItemReader::open(const QString &path, const QString &shownName, int itemsInLayout, FileIdentity *readFrom)
{
    // Tests the name for messages, not path, and does so before the file is touched.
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
    : m_bytes(std::move(bytes)), m_scanner(m_bytes.data(), m_bytes.size()), m_itemsInLayout(itemsInLayout),
      m_shownName(std::move(shownName))
{
}

ItemReader::~ItemReader() = default;

StoredText ItemReader::ReadText()
{
    try {
        return storedOf(m_scanner.readText());
    } catch (const ItemFault &fault) {
        throwFault(fault);
    }
}

ColorValue ItemReader::ReadNumber()
{
    try {
        // 2147483648 is refused as damage, while -2147483648 still fits.
        return m_scanner.readNumber();
    } catch (const ItemFault &fault) {
        throwFault(fault);
    }
}

// Must throw on every path: the catch blocks that call it have no value to return.
Q_DECL_COLD_FUNCTION void ItemReader::throwFault(const ItemFault &fault) const
{
    switch (fault.kind) {
    case ItemFault::Kind::OutOfMemory:
        throw StorageError(StorageError::Kind::OutOfMemory,
                           QStringLiteral("Not enough memory to read %1").arg(quoted(m_shownName)));
    // The item is counted before the end is checked: a file that ends after 7 of 10 items gives
    // "item 8 of 10".
    case ItemFault::Kind::PastEnd:
        throw StorageError(StorageError::Kind::PastEnd, QStringLiteral("Input past end of file: %1 (item %2 of %3)")
                                                            .arg(quoted(m_shownName))
                                                            .arg(fault.item)
                                                            .arg(m_itemsInLayout));
    case ItemFault::Kind::Damaged:
        break;
    }
    throw StorageError(StorageError::Kind::Damaged, QStringLiteral("Damaged file: %1 (line %2, item %3 of %4): %5")
                                                        .arg(quoted(m_shownName))
                                                        .arg(fault.line)
                                                        .arg(fault.item)
                                                        .arg(m_itemsInLayout)
                                                        .arg(QLatin1StringView(fault.what)));
}
