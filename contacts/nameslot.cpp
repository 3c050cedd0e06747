/*
 * Turns the name slots of a list into contacts and puts contacts back into them. Reading goes
 * through contactOf, which also records the alias slots that placedAliases can later give back.
 * placeContact builds a complete record aside, with the help of placedAliases and nameApart, and
 * writes it to the list only when every text has been accepted. cardUid derives an identifier from
 * the list, slot and name, and stores nothing.
 */
#include "contacts/nameslot.h"

#include <QUuid>

#include "contacts/closeletters.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

Contact contactOf(const NameRecord &record, int slot)
{
    Contact contact;
    contact.slot = slot;
    contact.name = decodeText(record.Name);
    // kDetails gives the record's members in the order of contact.details, so one index serves
    // both.
    for (int i = 0; i < kDetailCount; ++i)
        contact.details[i] = decodeText(record.*NameRecord::kDetails[i]);
    for (int a = 0; a < kAliasSlots; ++a) {
        const StoredText alias = record.Aliases[static_cast<std::size_t>(a)];
        if (alias.isEmpty())
            continue;
        contact.aliases.append(decodeText(alias));
        // Runs parallel to aliases: aliases in alias slots 1 and 4 give aliasSlots 1, 4, so the
        // gap can be restored.
        contact.aliasSlots.append(a + 1);
    }
    return contact;
}

QList<Contact> contactsOf(const ListFile &list)
{
    QList<Contact> contacts;
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const NameRecord &record = list.Names[slot - 1];
        // An empty name marks a free slot, even if aliases remain in it.
        if (record.Name.isEmpty())
            continue;
        contacts.append(contactOf(record, slot));
    }
    return contacts;
}

QList<QPair<int, QString>> placedAliases(const Contact &contact)
{
    bool recorded = contact.aliasSlots.size() == contact.aliases.size();
    for (qsizetype a = 0; recorded && a < contact.aliasSlots.size(); ++a) {
        const int at = contact.aliasSlots[a];
        // Strictly rising numbers also rule out duplicates, which would overwrite one another. 2,
        // 5 is kept; 5, 2 or 2, 2 makes all the aliases fall back to 1, 2.
        recorded = at >= 1 && at <= kAliasSlots && (a == 0 || at > contact.aliasSlots[a - 1]);
    }
    QList<QPair<int, QString>> placed;
    for (qsizetype a = 0; a < contact.aliases.size(); ++a)
        placed.append({recorded ? contact.aliasSlots[a] : int(a) + 1, contact.aliases[a]});
    return placed;
}

QString nameApart(const ListFile &list, int slot, const QString &name)
{
    const auto taken = [&](const QString &candidate) {
        for (int other = 1; other <= kNameSlots; ++other) {
            const StoredText held = list.Names[other - 1].Name;
            // The slot itself is passed over, so that placing a contact again does not rename it
            // because of its own name.
            if (other != slot && !held.isEmpty() && storesText(held, candidate))
                return true;
        }
        return false;
    };
    // The bare name is tried first. With "Ann" and "Ann (2)" in other slots, the result is "Ann
    // (3)". The number is always added to the full name given, even if that already ends in one.
    QString candidate = name;
    for (int n = 2; taken(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
    return candidate;
}

namespace {

// A refusal, thrown inside placeContact only, which catches it.
struct Refused
{
    PlacingRefusal refusal;
};

} // namespace

// slot must be from 1 to kNameSlots; it is not checked here.
Placement placeContact(ListFile &list, int slot, const Contact &contact, const PlacingOptions &options)
{
    const NameRecord &before = list.Names[slot - 1];
    Placement placement;
    // The text as the list stores it, or with close letters where options let it be so.
    const auto encoded = [&](const QString &text, const FieldOrigin &origin, StoredText held) {
        try {
            return list.holdBytes(encodeText(text));
        } catch (const StorageError &error) {
            const QString close = closeWindows1252Text(text);
            // If the close text of "Dvořák" is "Dvorák" and the slot holds "Dvorák", the text is
            // unchanged since it was last stored, and is neither refused nor reported.
            const bool heldSo = options.keepHeldClose && !held.isEmpty() && decodeText(held) == close;
            if (!options.replace && !heldSo)
                throw Refused{{PlacingRefusal::Kind::NotStorable, origin, error.message(), 0}};
            if (!heldSo)
                placement.replaced.append({origin, close});
            return list.holdBytes(encodeText(close));
        }
    };
    try {
        if (contact.name.isEmpty())
            throw Refused{{PlacingRefusal::Kind::NoName, contact.nameOrigin,
                           QStringLiteral("the name is empty, and an empty name would be a free slot"), 0}};
        NameRecord record;
        // The alias slots that take the contact's aliases, in their order.
        QList<int> targets;
        // With Replace, record starts afresh, so held aliases that no new one overwrites are not
        // carried over.
        if (options.aliases == AliasPlacing::Replace) {
            for (const auto &alias : placedAliases(contact))
                targets.append(alias.first);
        } else {
            // The copy keeps the held aliases; the name and details in it are overwritten below.
            record = before;
            for (int at = 1; at <= kAliasSlots; ++at) {
                if (before.Aliases[std::size_t(at - 1)].isEmpty())
                    targets.append(at);
            }
        }
        const int room = options.aliases == AliasPlacing::Replace ? kAliasSlots : int(targets.size());
        // This must come before targets is indexed. A slot with two free alias slots refuses three
        // aliases, and origin is that of the third, at index 2.
        if (contact.aliases.size() > room) {
            const FieldOrigin origin = contact.aliasOrigins.value(room);
            if (contact.aliases.size() > kAliasSlots)
                throw Refused{{PlacingRefusal::Kind::TooManyAliases, origin,
                               QStringLiteral("%1 aliases, more than the %2 a name holds")
                                   .arg(contact.aliases.size())
                                   .arg(kAliasSlots),
                               room}};
            // Reached only with AfterHeld, as the room with Replace is kAliasSlots itself.
            throw Refused{{PlacingRefusal::Kind::TooFewAliasSlots, origin, {}, room}};
        }
        record.Name = encoded(contact.name, contact.nameOrigin, before.Name);
        if (options.nameApart) {
            // The stored form is compared, as two names that differ in the contacts may become the
            // same with close letters.
            const QString stored = decodeText(record.Name);
            const QString apart = nameApart(list, slot, stored);
            if (apart != stored) {
                record.Name = list.holdBytes(encodeText(apart));
                placement.namedApartFrom = stored;
            }
        }
        for (int i = 0; i < kDetailCount; ++i) {
            record.*NameRecord::kDetails[i] =
                encoded(contact.details[i], contact.detailOrigins[i], before.*NameRecord::kDetails[i]);
        }
        for (qsizetype a = 0; a < contact.aliases.size(); ++a) {
            const std::size_t at = std::size_t(targets[a] - 1);
            // With AfterHeld the target slots are empty, so keepHeldClose can match an alias only
            // with Replace, and only in the same alias slot.
            record.Aliases[at] = encoded(contact.aliases[a], contact.aliasOrigins.value(a), before.Aliases[at]);
        }
        // The only write to the slot. It comes last because before refers to this same record, and
        // a refusal must leave it as it was.
        list.Names[slot - 1] = record;
    } catch (const Refused &refused) {
        placement.refusal = refused.refusal;
        // Texts tried before the refused one may have been noted already, but none of them reached
        // the slot.
        placement.replaced.clear();
        placement.namedApartFrom.reset();
    }
    return placement;
}

QString cardUid(const ListName &list, int slot, const QString &name)
{
    // The namespace of this program's card UIDs (a version 5 UUID is a hash of it and a name).
    static const QUuid kUidNamespace(QStringLiteral("6f1d8c2e-4b7a-4e0f-9c5d-2a8b3e7f1c64"));
    // The line breaks keep the parts apart: without them slot 1 with name "2x" and slot 12 with
    // name "x" would give one key. A change of list, slot or name gives another UID.
    const QString key = QStringLiteral("%1\n%2\n%3").arg(list.text()).arg(slot).arg(name);
    return QStringLiteral("urn:uuid:") + QUuid::createUuidV5(kUidNamespace, key).toString(QUuid::WithoutBraces);
}
