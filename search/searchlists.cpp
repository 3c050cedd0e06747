#include "search/searchlists.h"

#include "storage/itemreader.h"
#include "storage/listfile.h"
#include "storage/listlayout.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

#include <optional>

namespace {

const QString kNameHit = QStringLiteral("--");

// Stored texts are compared as bytes: one sought text that Windows-1252 cannot hold, or an empty
// one, matches nothing.
std::optional<QByteArray> SoughtBytes(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return TryEncodeText(text);
}

void SearchList(const QDir &workingDir, StoredText entry, const std::optional<QByteArray> &name,
                const std::optional<QByteArray> &alias, const HitSink &onHit)
{
    const QString listName = DecodeText(entry);
    const QString fileName = listName + QStringLiteral(".lst");
    ItemReader reader = ItemReader::Open(workingDir.filePath(fileName), fileName, kListFileItems);
    // A slot's hits go out as far as it was read, also when the file fails further on.
    struct Matcher
    {
        const QString &listName;
        const std::optional<QByteArray> &name;
        const std::optional<QByteArray> &alias;
        const HitSink &onHit;
        void Colors(ColorValue, ColorValue) {}
        void Slot(int, const SlotTexts &slot)
        {
            if (!slot.recordLineRead())
                return;
            if (name && slot.name() == QByteArrayView(*name))
                onHit({listName, DecodeText(slot.name()), kNameHit});
            if (!alias)
                return;
            for (StoredText slotAlias : slot.aliases()) {
                if (slotAlias == QByteArrayView(*alias))
                    onHit({listName, DecodeText(slot.name()), DecodeText(slotAlias)});
            }
        }
    };
    WalkListFile(reader, Matcher{listName, name, alias, onHit});
}

} // namespace

QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const HitSink &onHit)
{
    const ListRegister listRegister = ReadRegister(workingDir);
    const std::optional<QByteArray> soughtName = SoughtBytes(name);
    const std::optional<QByteArray> soughtAlias = SoughtBytes(alias);
    QList<UnreadableList> unreadable;
    for (StoredText entry : listRegister.Entries) {
        if (entry.isEmpty())
            continue;
        try {
            SearchList(workingDir, entry, soughtName, soughtAlias, onHit);
        } catch (const StorageError &error) {
            unreadable.append({DecodeText(entry), error.message()});
        }
    }
    return unreadable;
}
