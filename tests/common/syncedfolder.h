#pragma once

#include <QString>

#include "tests/common/listbuilder.h"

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
