/*
 * Splits a contact's synced texts into numbered fields, so that one loop can compare, copy and
 * label them all. mergeTexts starts from the list's texts and replaces a field only where the card
 * alone changed it. syncTextsOf and contactOfTexts convert between these texts and a Contact. The
 * field helpers share one numbering, which must change in all of them together.
 */
#include "sync/syncmerge.h"

#include "contacts/nameslot.h"

namespace {

QString aliasesText(const QList<QPair<int, QString>> &aliases)
{
    QStringList texts;
    for (const auto &alias : aliases)
        texts.append(alias.second);
    return texts.join(QStringLiteral(", "));
}

// Field 0 is the name, 1 to kDetailCount are details[field - 1], and anything higher is the
// aliases; a negative field would index out of range.
bool sameField(const SyncTexts &a, const SyncTexts &b, int field)
{
    if (field == 0)
        return a.name == b.name;
    if (field <= kDetailCount)
        return a.details[std::size_t(field - 1)] == b.details[std::size_t(field - 1)];
    // Slots and order count too: the same alias in another slot is a difference.
    return a.aliases == b.aliases;
}

void copyField(SyncTexts &to, const SyncTexts &from, int field)
{
    if (field == 0)
        to.name = from.name;
    else if (field <= kDetailCount)
        to.details[std::size_t(field - 1)] = from.details[std::size_t(field - 1)];
    else
        to.aliases = from.aliases;
}

} // namespace

SyncTexts syncTextsOf(const Contact &contact)
{
    return {contact.name, contact.details, placedAliases(contact)};
}

Contact contactOfTexts(const SyncTexts &texts, int slot)
{
    Contact contact;
    contact.slot = slot;
    contact.name = texts.name;
    contact.details = texts.details;
    // Both lists grow together, so an alias and its slot share an index.
    for (const auto &alias : texts.aliases) {
        contact.aliasSlots.append(alias.first);
        contact.aliases.append(alias.second);
    }
    return contact;
}

QString syncFieldLabel(int field)
{
    if (field == 0)
        return QStringLiteral("name");
    if (field <= kDetailCount)
        return kDetailLabels[std::size_t(field - 1)].toLower();
    return QStringLiteral("aliases");
}

QString syncFieldText(const SyncTexts &texts, int field)
{
    if (field == 0)
        return texts.name;
    if (field <= kDetailCount)
        return texts.details[std::size_t(field - 1)];
    return aliasesText(texts.aliases);
}

MergedTexts mergeTexts(const std::optional<SyncTexts> &base, const SyncTexts &list, const SyncTexts &card)
{
    MergedTexts merged{list, {}, {}, {}};
    for (int field = 0; field < kSyncFields; ++field) {
        if (sameField(list, card, field))
            continue;
        // With base and list "Ann" and card "Anna", only cardChanged is true, so "Anna" is taken.
        const bool listChanged = !base || !sameField(*base, list, field);
        const bool cardChanged = !base || !sameField(*base, card, field);
        if (listChanged && cardChanged) {
            merged.conflicts.append({field, syncFieldText(list, field), syncFieldText(card, field)});
        } else if (cardChanged) {
            copyField(merged.texts, card, field);
            merged.fromCard.append(field);
        } else {
            // The sides differ and the card still equals base, so the list changed; merged.texts
            // already holds its text.
            merged.fromList.append(field);
        }
    }
    return merged;
}
