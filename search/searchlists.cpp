#include "search/searchlists.h"

#include <optional>

#include "storage/itemreader.h"
#include "storage/listfile.h"
#include "storage/listlayout.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

const QString kNameHit = QStringLiteral("--");

// Stored texts are compared as bytes: one sought text that Windows-1252 cannot hold, or an empty
// one, matches nothing.
std::optional<QByteArray> soughtBytes(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return tryEncodeText(text);
}

void searchList(const QDir &workingDir, StoredText entry, const std::optional<QByteArray> &name,
                const std::optional<QByteArray> &alias, const HitSink &onHit)
{
    const QString listName = decodeText(entry);
    const QString fileName = listFileName(listName);
    ItemReader reader = ItemReader::open(workingDir.filePath(fileName), fileName, kListFileItems);
    // A slot's hits go out as far as it was read, also when the file fails further on.
    struct Matcher
    {
        const QString &listName;
        const std::optional<QByteArray> &name;
        const std::optional<QByteArray> &alias;
        const HitSink &onHit;
        void colors(ColorValue, ColorValue) {}
        void slot(int, const SlotTexts &slot)
        {
            if (!slot.recordLineRead())
                return;
            if (name && slot.name() == QByteArrayView(*name))
                onHit({listName, decodeText(slot.name()), kNameHit, true});
            if (!alias)
                return;
            for (StoredText slotAlias : slot.aliases()) {
                if (slotAlias == QByteArrayView(*alias))
                    onHit({listName, decodeText(slot.name()), decodeText(slotAlias)});
            }
        }
    };
    walkListFile(reader, Matcher{listName, name, alias, onHit});
}

} // namespace

QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const HitSink &onHit)
{
    const ListRegister listRegister = ReadRegister(workingDir);
    const std::optional<QByteArray> soughtName = soughtBytes(name);
    const std::optional<QByteArray> soughtAlias = soughtBytes(alias);
    QList<UnreadableList> unreadable;
    for (StoredText entry : listRegister.Entries) {
        if (entry.isEmpty())
            continue;
        try {
            searchList(workingDir, entry, soughtName, soughtAlias, onHit);
        } catch (const StorageError &error) {
            unreadable.append({decodeText(entry), error.message()});
        }
    }
    return unreadable;
}
