#pragma once

#include <QString>

#include "tests/common/listbuilder.h"

// The list the sync tests begin with: Ann with a nickname, a phone and an alias in slot 1, Bob in
// slot 3, and slot 2 free between them.
inline void writeAnnAndBob(const QDir &dir, const QString &fileName = QStringLiteral("Friends.lst"))
{
    ListBuilder()
        .name(1, QStringLiteral("Ann"))
        .details(1, {QStringLiteral("Annie"), {}, {}, QStringLiteral("555 1234")})
        .alias(1, 1, QStringLiteral("Nan"))
        .name(3, QStringLiteral("Bob"))
        .writeTo(dir, fileName);
}

// A list's used slots as a sync test compares them, slot<TAB>name<TAB>phone a line; names that
// begin with "Member " only fill a list, and are left out.
inline QString namesAndPhones(const QDir &dir, const QString &fileName)
{
    const ListFile list = ReadListFile(dir, ListFileName(fileName));
    QString out;
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const NameRecord &record = list.Names[slot - 1];
        if (!record.Name.isEmpty() && !text(record.Name).startsWith(QStringLiteral("Member ")))
            out += QStringLiteral("%1\t%2\t%3\n").arg(slot).arg(text(record.Name), text(record.Phone));
    }
    return out;
}
