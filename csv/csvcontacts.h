#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include "contacts/contact.h"

class ImportInput;

// RFC 4180: a header row naming the columns (Name, the seven details, then Alias 1 to Alias N for
// as many aliases as the contact with the most has), one row a contact, CR LF line ends, UTF-8.
QByteArray writeCsv(const QList<Contact> &contacts);

// Gives each row of a CSV file to sink as a contact as soon as it is read. The header row names
// the columns, in any order: those that writeCsv writes, with any number of alias columns, and
// those of the common address books' exports (csv/csvcolumns.h). The separator is the given one,
// or else the comma, semicolon or tab that the header row holds most of. A column that no part of
// a contact holds goes into its leftOut. A row with another number of fields than the header, a
// damaged quote or a contact without a name throws InputError naming the line.
void readCsv(ImportInput &input, std::optional<QChar> separator, const ContactSink &sink);
