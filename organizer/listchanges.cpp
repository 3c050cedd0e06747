/*
 * Tells what each save changed in a list or the register. The two changesBetween functions compare
 * two parsed states by position, slot by slot or entry by entry. visitHistory walks the kept
 * versions from newest to oldest, parses each through versionOf and hands it to the caller once
 * compared has set it against the next older one. A version that cannot be read stays in the
 * history as a row with its damage.
 */
#include "organizer/listchanges.h"

#include <QFileInfo>

#include <optional>

#include "storage/filehistory.h"
#include "storage/parsebytes.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

using Kind = VersionChange::Kind;

// The aliases that are in from but not in to, as often as they are more often there.
QStringList aliasesOnlyIn(const NameRecord &from, const NameRecord &to)
{
    // Each match is struck from this copy, so repeats count. From a, a, b to a, c the first a
    // finds its partner, and the second a and b are returned. An alias that only moved to another
    // place is not reported.
    QList<StoredText> left(to.Aliases.begin(), to.Aliases.end());
    QStringList only;
    for (StoredText alias : from.Aliases) {
        if (alias.isEmpty())
            continue;
        const qsizetype at = left.indexOf(alias);
        if (at >= 0)
            left.remove(at);
        else
            only.append(decodeText(alias));
    }
    return only;
}

// What changed within one slot that holds a name after.
void slotChanges(QList<VersionChange> &changes, int slot, const NameRecord &before, const NameRecord &after)
{
    const QString name = decodeText(after.Name);
    // A free slot may have held details or aliases already. The new name is reported as Added
    // alone, without comparing those leftovers.
    if (before.Name.isEmpty()) {
        changes.append({Kind::Added, slot, name, {}, {}, {}});
        return;
    }
    // Slots are compared by position, so another name in the same slot counts as a rename, while a
    // name that moved to another slot shows as Removed in one and Added in the other.
    if (before.Name != after.Name)
        changes.append({Kind::Renamed, slot, name, decodeText(before.Name), {}, {}});
    QStringList details;
    for (int i = 0; i < kDetailCount; ++i) {
        StoredText NameRecord::*detail = NameRecord::kDetails[std::size_t(i)];
        if (before.*detail != after.*detail)
            details.append(QString::fromLatin1(kDetailCaptions[i]));
    }
    if (!details.isEmpty())
        changes.append({Kind::DetailsChanged, slot, name, {}, details, {}});
    for (const QString &alias : aliasesOnlyIn(after, before))
        changes.append({Kind::AliasAdded, slot, name, {}, {}, alias});
    for (const QString &alias : aliasesOnlyIn(before, after))
        changes.append({Kind::AliasRemoved, slot, name, {}, {}, alias});
}

} // namespace

QList<VersionChange> changesBetween(const ListFile &before, const ListFile &after)
{
    QList<VersionChange> changes;
    if (before.WindowColor != after.WindowColor)
        changes.append({Kind::WindowColorChanged, 0, {}, {}, {}, {}});
    if (before.LabelColor != after.LabelColor)
        changes.append({Kind::LabelColorChanged, 0, {}, {}, {}, {}});
    // Free slots are counted and not listed, as one save can change many of them.
    int freeSlotsChanged = 0;
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const NameRecord &was = before.Names[std::size_t(slot - 1)];
        const NameRecord &is = after.Names[std::size_t(slot - 1)];
        if (!is.Name.isEmpty())
            slotChanges(changes, slot, was, is);
        else if (!was.Name.isEmpty())
            changes.append({Kind::Removed, slot, decodeText(was.Name), {}, {}, {}});
        // Both names are empty here.
        else if (was != is)
            ++freeSlotsChanged;
    }
    // The slot field carries the count here: three changed free slots give one change with slot 3.
    if (freeSlotsChanged > 0)
        changes.append({Kind::FreeSlotsChanged, freeSlotsChanged, {}, {}, {}, {}});
    return changes;
}

QList<VersionChange> changesBetween(const ListRegister &before, const ListRegister &after)
{
    QList<VersionChange> changes;
    for (int entry = 1; entry <= kRegisterEntries; ++entry) {
        const StoredText was = before.Entries[std::size_t(entry - 1)];
        const StoredText is = after.Entries[std::size_t(entry - 1)];
        if (was == is)
            continue;
        // An entry that went from one list to another gives two changes with the same number,
        // Unregistered for the old name and then Registered for the new.
        if (!was.isEmpty())
            changes.append({Kind::Unregistered, entry, decodeText(was), {}, {}, {}});
        if (!is.isEmpty())
            changes.append({Kind::Registered, entry, decodeText(is), {}, {}, {}});
    }
    return changes;
}

namespace {

// A line of the history with what its bytes read as, a list or the register, unless they are
// damaged.
struct ReadVersion
{
    HistoryRow row;
    // At most one of the two is set, by the kind of file; both stay empty when the bytes could not
    // be read.
    std::optional<ListFile> list;
    std::optional<ListRegister> listRegister;
};

// The bytes come through a callback so that reading happens inside the try: a StorageError from
// reading or from parsing becomes the row's damage and does not end the walk.
ReadVersion versionOf(const QString &id, qint64 size, const QDateTime &saved, const QString &shownName, bool isRegister,
                      const std::function<FileBuffer()> &read)
{
    ReadVersion version{
        {id, saved, size, QString(), false, QString(), HistoryRow::Below::None, {}}, std::nullopt, std::nullopt};
    try {
        const FileBuffer bytes = read();
        if (isRegister)
            version.listRegister = parseRegister(bytes.view(), shownName);
        else
            version.list = parseListFile(bytes.view(), shownName);
        // Set last, after the parse, so that isRead means that list or listRegister holds a value,
        // which compared relies on.
        version.row.isRead = true;
    } catch (const StorageError &error) {
        version.row.damage = error.message();
    }
    return version;
}

// row as it follows the version below it, or none.
const HistoryRow &compared(ReadVersion &row, const ReadVersion *below)
{
    if (!below)
        row.row.below = HistoryRow::Below::None;
    else if (!below->row.isRead)
        row.row.below = HistoryRow::Below::Unread;
    else {
        row.row.below = HistoryRow::Below::Read;
        // A row that is itself damaged keeps Below::Read but lists no changes, as there is nothing
        // to compare. Both versions come from the same file, so they hold the same kind of
        // contents.
        if (row.row.isRead)
            row.row.changes = row.list ? changesBetween(*below->list, *row.list)
                                       : changesBetween(*below->listRegister, *row.listRegister);
    }
    return row.row;
}

} // namespace

bool visitHistory(const QDir &workingDir, const QString &fileName, bool isRegister,
                  const std::function<void(const HistoryRow &)> &row)
{
    const QString path = workingDir.filePath(fileName);
    const QFileInfo file(path);
    const auto versionRow = [&](const KeptVersion &version) {
        return versionOf(version.id, version.size, version.saved, shownVersionName(fileName, version), isRegister,
                         [&] { return readKeptVersion(workingDir, fileName, version); });
    };
    // A row waits in above until the version below it is parsed, and pending waits until the next
    // older version names its maker. With a current file and versions B and A, visiting A gives
    // the current file's row against B; the rows for B and A follow after the walk.
    std::optional<ReadVersion> above;
    std::optional<KeptVersion> pending;
    bool any = false;
    visitKeptVersions(workingDir, fileName, [&](const KeptVersion &version) {
        // The current file is read only at the first kept version, whose replacedBy names what
        // made it. When the file is gone, above stays empty and the history starts with the newest
        // kept version.
        if (!any && file.exists()) {
            above = versionOf(
                QStringLiteral("current"), file.size(), file.lastModified().toUTC(), fileName, isRegister,
                [&] { return isRegister ? readStateFile(workingDir, fileName) : readRegularFile(path, fileName); });
            above->row.madeBy = version.replacedBy;
        }
        any = true;
        if (pending) {
            ReadVersion below = versionRow(*pending);
            below.row.madeBy = version.replacedBy;
            // Must come before below is moved into above, since the comparison needs both.
            if (above)
                row(compared(*above, &below));
            above = std::move(below);
        }
        pending = version;
        return true;
    });
    if (!any)
        return false;
    // The last pending version has no older one to name its maker, so that is looked up
    // separately.
    ReadVersion oldest = versionRow(*pending);
    oldest.row.madeBy = oldestVersionMaker(workingDir, fileName);
    if (above)
        row(compared(*above, &oldest));
    row(compared(oldest, nullptr));
    return true;
}
