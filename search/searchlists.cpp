#include "search/searchlists.h"

#include <cstring>
#include <optional>

#include "storage/itemreader.h"
#include "storage/listfile.h"
#include "storage/listlayout.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

const QString kNameHit = QStringLiteral("--");

// Stored texts are compared as bytes. A sought text that Windows-1252 cannot hold matches
// nothing, as an empty one does: both come out empty.
QByteArray soughtBytes(const QString &text)
{
    return tryEncodeText(text).value_or(QByteArray());
}

// sought is not empty. Comparing the first bytes inline spares most calls that the sizes alone
// let through, as texts of the same length are common. The commands match with matches in
// organizer/soughttext.h, where an empty text must match the name of a free slot.
bool isSought(StoredText text, QByteArrayView sought)
{
    return text.size() == sought.size() && text.front() == sought.front() &&
           std::memcmp(text.data(), sought.data(), std::size_t(sought.size())) == 0;
}

// An empty name or alias is not looked for.
void searchOneList(const QDir &workingDir, StoredText entry, QByteArrayView name, QByteArrayView alias,
                   const HitSink &onHit)
{
    const QString listName = decodeText(entry);
    const QString fileName = listFileName(ListName(listName)).text();
    ItemReader reader = ItemReader::open(workingDir.filePath(fileName), fileName, kListFileItems);
    // A slot's hits go out as far as it was read, also when the file fails further on.
    struct HitReporter
    {
        const QString &listName;
        QByteArrayView name;
        QByteArrayView alias;
        const HitSink &onHit;
        void colors(ColorValue, ColorValue) {}
        void slot(int, const SlotTexts &slot)
        {
            if (!slot.recordLineRead())
                return;
            if (!name.isEmpty() && isSought(slot.name(), name))
                onHit({listName, decodeText(slot.name()), kNameHit, true});
            // Held here, the sought alias stays in registers while the aliases are compared.
            const QByteArrayView sought = alias;
            if (sought.isEmpty())
                return;
            for (StoredText slotAlias : slot.aliases()) {
                if (isSought(slotAlias, sought))
                    onHit({listName, decodeText(slot.name()), decodeText(slotAlias)});
            }
        }
    };
    walkListFile(reader, HitReporter{listName, name, alias, onHit});
}

} // namespace

QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const HitSink &onHit)
{
    const ListRegister listRegister = ReadRegister(workingDir);
    const QByteArray soughtName = soughtBytes(name);
    const QByteArray soughtAlias = soughtBytes(alias);
    QList<UnreadableList> unreadable;
    for (StoredText entry : listRegister.Entries) {
        if (entry.isEmpty())
            continue;
        if (const QString why = whyNotAListName(entry); !why.isEmpty()) {
            unreadable.append({decodeText(entry), why});
            continue;
        }
        try {
            searchOneList(workingDir, entry, soughtName, soughtAlias, onHit);
        } catch (const StorageError &error) {
            const bool cutShort =
                error.kind() == StorageError::Kind::Damaged || error.kind() == StorageError::Kind::PastEnd;
            unreadable.append({decodeText(entry), error.message(), cutShort});
        }
    }
    return unreadable;
}
