#include "organizer/listchanges.h"

#include <algorithm>

#include "storage/windows1252.h"

namespace {

using Kind = VersionChange::Kind;

bool sameDetails(const NameRecord &a, const NameRecord &b)
{
    return std::all_of(NameRecord::kDetails.begin(), NameRecord::kDetails.end(),
                       [&](StoredText NameRecord::*detail) { return a.*detail == b.*detail; });
}

// The aliases that are in from but not in to, as often as they are more often there.
QStringList aliasesOnlyIn(const NameRecord &from, const NameRecord &to)
{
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
    if (before.Name.isEmpty()) {
        changes.append({Kind::Added, slot, name, {}, {}, {}});
        return;
    }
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
    int freeSlotsChanged = 0;
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const NameRecord &was = before.Names[std::size_t(slot - 1)];
        const NameRecord &is = after.Names[std::size_t(slot - 1)];
        if (!is.Name.isEmpty())
            slotChanges(changes, slot, was, is);
        else if (!was.Name.isEmpty())
            changes.append({Kind::Removed, slot, decodeText(was.Name), {}, {}, {}});
        else if (!sameDetails(was, is) || was.Aliases != is.Aliases)
            ++freeSlotsChanged;
    }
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
        if (!was.isEmpty())
            changes.append({Kind::Unregistered, entry, decodeText(was), {}, {}, {}});
        if (!is.isEmpty())
            changes.append({Kind::Registered, entry, decodeText(is), {}, {}, {}});
    }
    return changes;
}
