#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <string_view>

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
    // The card's UID, which an update matches to the UID export writes.
    QString uid;
    // What the file held for the contact that a list has no place for: each property or column by
    // its name, with how often it stood there.
    QMap<QString, int> leftOut;
    FieldOrigin nameOrigin;
    std::array<FieldOrigin, kDetailCount> detailOrigins;
    QList<FieldOrigin> aliasOrigins;
};

// Takes each contact as soon as it is read, and may throw to stop the reading there.
using ContactSink = std::function<void(Contact &&)>;

// The details' field names, in the order of NameRecord::kDetails: CSV columns, and in lower case the
// keys of show and of --json.
inline const std::array<QString, kDetailCount> kDetailLabels = [] {
    std::array<QString, kDetailCount> labels;
    for (int i = 0; i < kDetailCount; ++i)
        labels[std::size_t(i)] = QString::fromLatin1(kDetailFieldNames[i]);
    return labels;
}();
