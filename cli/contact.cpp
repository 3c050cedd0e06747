/*
 * Turns the fixed slots of a list file into Unicode contacts, passing over the free ones, which
 * are known by their empty text.
 */
#include "cli/contact.h"

#include "storage/windows1252.h"

Contact contactOf(const NameRecord &record)
{
    Contact contact;
    contact.name = DecodeText(record.Name);
    for (int i = 0; i < kDetailCount; ++i)
        contact.details[i] = DecodeText(record.*NameRecord::Details[i]);
    for (StoredText alias : record.Aliases) {
        if (!alias.isEmpty())
            contact.aliases.append(DecodeText(alias));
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
        contacts.append(contactOf(record));
        // The record does not hold its own position, so the slot is added here, numbered from 1.
        contacts.last().slot = slot;
    }
    return contacts;
}
