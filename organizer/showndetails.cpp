/*
 * Takes a snapshot of the slots that bear a name, as slot indexes and digests of their details,
 * and later compares it with a fresh reading of the file. One function builds both the remembered
 * and the current snapshot, so they differ only where the file does. The memory counts only while
 * txtList still has the text it was taken under.
 */
#include "organizer/showndetails.h"

#include <QCryptographicHash>

#include <algorithm>

#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

QByteArray digestOf(StoredText text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

ShownDetails detailsIn(const QString &listText, const QString &name, const ListFile &list)
{
    ShownDetails shown{listText, name, {}};
    // Indexes start at 0 and rise, so two snapshots with the same slots list their bearers in the
    // same order; the comparison by position before a save relies on it.
    for (int slot = 0; slot < kNameSlots; ++slot) {
        const NameRecord &record = list.Names[std::size_t(slot)];
        if (!storesText(record.Name, name))
            continue;
        ShownDetails::Bearer bearer{slot, {}};
        for (int i = 0; i < kDetailCount; ++i)
            bearer.digests[std::size_t(i)] = digestOf(record.*NameRecord::kDetails[std::size_t(i)]);
        shown.bearers.push_back(std::move(bearer));
    }
    return shown;
}

// Whether the state remembers what the boxes showed of the file that txtList names now.
bool remembersThisList(const MainWindowState &state)
{
    return state.shownDetails && state.shownDetails->list == state.txtList;
}

// Both names go into one arg call, so a name that itself contains %2 is not filled in as a
// placeholder.
[[noreturn]] void throwChanged(const MainWindowState &state, bool deleted)
{
    const QString name = quoted(state.cmbName.text);
    const QString list = quoted(state.txtList);
    throw StorageError(StorageError::Kind::ChangedSinceShown,
                       (deleted ? QStringLiteral("Nothing was saved: %1 was deleted from %2 by another program "
                                                 "since the window showed it.")
                                : QStringLiteral("Nothing was saved: the details of %1 in %2 were changed by another "
                                                 "program since the window showed them."))
                               .arg(name, list) +
                           QStringLiteral(" Load List shows the stored details."));
}

} // namespace

void rememberShownDetails(MainWindowState &state, const ListFile &list)
{
    state.shownDetails = detailsIn(state.txtList, state.cmbName.text, list);
}

bool holdsShownDetails(const MainWindowState &state, const ListFile &list)
{
    // The first test also guards the dereferences after it, as there may be no memory yet.
    return remembersThisList(state) &&
           detailsIn(state.shownDetails->list, state.shownDetails->name, list) == *state.shownDetails;
}

// heldBeforeChange has to come from holdsShownDetails on the list before it was altered; when
// true, it also guarantees that shownDetails is set.
void carryShownDetails(MainWindowState &state, bool heldBeforeChange, const ListFile &written)
{
    // A memory that the file no longer held before the change stays as it was, for Save to find.
    if (heldBeforeChange)
        state.shownDetails = detailsIn(state.shownDetails->list, state.shownDetails->name, written);
}

void refuseOverwritingUnseenChanges(const MainWindowState &state, const ListFile &list,
                                    const std::array<QByteArray, kDetailCount> &details)
{
    if (!remembersThisList(state) || state.shownDetails->name != state.cmbName.text)
        return;
    const ShownDetails &shown = *state.shownDetails;
    const ShownDetails stored = detailsIn(shown.list, shown.name, list);
    const auto slotOf = [](const ShownDetails::Bearer &bearer) { return bearer.slot; };
    // Only the slot indexes are compared here. If slots 4 and 9 were shown and 9 has gone, the
    // name counts as changed; it counts as deleted only when no slot bears it now.
    if (!std::ranges::equal(stored.bearers, shown.bearers, {}, slotOf, slotOf))
        throwChanged(state, stored.bearers.empty());
    for (std::size_t b = 0; b < stored.bearers.size(); ++b) {
        const NameRecord &record = list.Names[std::size_t(stored.bearers[b].slot)];
        for (std::size_t i = 0; i < std::size_t(kDetailCount); ++i) {
            // The slots are equal by now, so b means the same slot in both snapshots. If a detail
            // was A when shown and is B in the file, a box holding B passes and any other text
            // throws. An edited box over an unchanged detail passes.
            const bool changedElsewhere = stored.bearers[b].digests[i] != shown.bearers[b].digests[i];
            if (changedElsewhere && record.*NameRecord::kDetails[i] != QByteArrayView(details[i]))
                throwChanged(state, false);
        }
    }
}
