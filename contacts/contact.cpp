/*
 * Turns the name slots of a list into contacts with Unicode texts; slots without a name give none.
 */
#include "contacts/contact.h"

#include "storage/windows1252.h"

Contact contactOf(const NameRecord &record, int slot)
{
    Contact contact;
    contact.slot = slot;
    contact.name = decodeText(record.Name);
    for (int i = 0; i < kDetailCount; ++i)
        contact.details[i] = decodeText(record.*NameRecord::kDetails[i]);
    for (int a = 0; a < kAliasSlots; ++a) {
        // An empty alias slot is skipped but still counted: aliases in slots 1 and 3 give
        // aliasSlots 1 and 3, in step with the two texts.
        const StoredText alias = record.Aliases[static_cast<std::size_t>(a)];
        if (alias.isEmpty())
            continue;
        contact.aliases.append(decodeText(alias));
        contact.aliasSlots.append(a + 1);
    }
    return contact;
}

QList<Contact> contactsOf(const ListFile &list)
{
    QList<Contact> contacts;
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const NameRecord &record = list.Names[slot - 1];
        if (record.Name.isEmpty())
            continue;
        contacts.append(contactOf(record, slot));
    }
    return contacts;
}
