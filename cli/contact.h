#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

#include "storage/listfile.h"

// Where a text of a contact came from in the file it was read from: the line and the field's own
// name there (a vCard property, a CSV column), for messages.
struct FieldOrigin
{
    int line = 0;
    QString field;
};

// One name slot in the form that vCard and CSV files carry, as Unicode texts.
struct Contact
{
    QString name;
    // In the order of NameRecord::kDetails.
    std::array<QString, kDetailCount> details;
    QStringList aliases;
    // The alias slot of each alias, numbered from 1. A file's alias slots may be anything: an
    // import keeps them only where they fit.
    QList<int> aliasSlots;
    // The name slot it was read from or that its file records, numbered from 1; 0 when a file
    // records none.
    int slot = 0;

    // Filled only for contacts read from a file; line is where the contact begins.
    int line = 0;
    FieldOrigin nameOrigin;
    std::array<FieldOrigin, kDetailCount> detailOrigins;
    QList<FieldOrigin> aliasOrigins;
};

// The details' field names, in the order of NameRecord::kDetails: CSV columns, and in lower case the
// keys of show and of --json.
inline const std::array<QString, kDetailCount> kDetailLabels = [] {
    std::array<QString, kDetailCount> labels;
    for (int i = 0; i < kDetailCount; ++i)
        labels[std::size_t(i)] = QString::fromLatin1(kDetailFieldNames[i]);
    return labels;
}();

// Every used name slot of list, in slot order, with its non-empty aliases in alias order.
QList<Contact> contactsOf(const ListFile &list);
Contact contactOf(const NameRecord &record, int slot);
