#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "cli/contact.h"

// RFC 4180: a header row naming the columns (Name, the seven details, then Alias 1 to Alias N for
// as many aliases as the contact with the most has), one row a contact, CR LF line ends, UTF-8.
QByteArray writeCsv(const QList<Contact> &contacts);

// Reads such a file, its columns in any order and any number of alias columns. An unknown column,
// a row with another number of fields than the header, or a damaged quote throws CliError naming
// the line.
QList<Contact> readCsv(QByteArrayView bytes, const QString &shownName);
