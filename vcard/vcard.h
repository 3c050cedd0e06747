#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

#include "contacts/contact.h"
#include "contacts/nameslot.h"
#include "contacts/textinput.h"
#include "storage/listname.h"
#include "vcard/cardlines.h"

class ImportInput;

enum class VCardVersion
{
    V3,
    V4
};

// One vCard a contact (RFC 6350 for 4.0, RFC 2426 for 3.0), UTF-8, CR LF line ends, escaped and
// folded at 75 octets. Each card's UID follows from list, the slot and the name, so that exporting
// the same list again gives the same cards, and address books that keep cards by UID keep them all.
QByteArray writeVCards(const QList<Contact> &contacts, VCardVersion version, const ListName &list);

// text as one component of a compound value (ADR, N) holds it, as the writer escapes it; nothing
// when it holds a line break, which only a parameter of the whole property could bring back.
std::optional<QString> escapedComponent(const QString &text);

// Gives each card of a vCard 2.1, 3.0 or 4.0 file to sink as it ends. What no part of a contact
// holds goes into its leftOut; a line that is not a vCard line, a value that cannot be decoded, or
// a card without a name throws InputError naming its line.
void readVCards(ImportInput &input, const ContactSink &sink);
// The same for cards already read into their lines: lines gives each in turn, and nothing at the
// end. A value that names no CHARSET is read in encoding.
using CardLineSource = std::function<const CardLine *()>;
void readVCards(const CardLineSource &lines, const QString &shownName, InputEncoding encoding, const ContactSink &sink);
// The same for cards already in memory, such as one card file of a folder.
QList<Contact> readVCards(QByteArray bytes, const QString &shownName);
