#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "contacts/contact.h"
#include "storage/listname.h"
#include "vcard/cardlines.h"

// What a list holds of a card: the name, the seven details and the aliases that a name slot
// takes from it, read as import reads the card. The name is the first FN; each detail holds every
// property that export writes it in (all TEL, with their kinds, are the phone); the aliases are
// every NICKNAME;TYPE=x-alias. Throws InputError, naming shownName and the line, where import would
// refuse the card.
Contact mappedContact(const CardLines &card, const QString &shownName);

// card with the properties that hold what differs between before (what the list held of it) and
// after replaced by after's, written as export writes them for list: a phone changed rewrites all
// the card's TEL properties, one a value. A property that reads as one written stays as it is, and
// one whose value alone changed keeps its group and parameters where they read the same with it,
// a URI (tel:, mailto:) staying one, and an ADR or N its components where the new text falls to
// them as the old one did.
// Every other line of card, ORG, PHOTO, X- properties, stays byte for byte.
CardLines patchCard(const CardLines &card, const Contact &before, const Contact &after, const ListName &list);

// card with its UID line replaced by uid.
CardLines withUid(const CardLines &card, const QString &uid);
