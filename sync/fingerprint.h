#pragma once

#include <QByteArray>

#include "contacts/contact.h"
#include "storage/listfile.h"

// What a name slot holds, or would hold of a card, in 32 hex digits: equal when the name, the
// details, the aliases and their alias slots are, and different for any change but with a chance
// of one in 2^64 or less. Made from the texts as the list file stores them, so that a list's slots
// are compared without being decoded.
QByteArray fingerprintOf(const NameRecord &record);
// A card with a text that no list can store, or more aliases than a name holds, equals no slot.
QByteArray fingerprintOf(const Contact &contact);
// Every name slot of a list, free ones too.
QByteArray fingerprintOf(const ListFile &list);
