#include "cli/contact.h"

#include "storage/windows1252.h"

Contact ContactOf(const NameRecord &record)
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

QList<Contact> ContactsOf(const ListFile &list)
{
    QList<Contact> contacts;
    for (const NameRecord &record : list.Names) {
        if (!record.Name.isEmpty())
            contacts.append(ContactOf(record));
    }
    return contacts;
}
