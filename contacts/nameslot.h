#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "contacts/contact.h"
#include "storage/listfile.h"
#include "storage/listname.h"

// The one way between a contact and a name slot of a list, both ways: import and the sync put
// contacts into slots with placeContact, and export, show and the sync read slots as contacts
// with contactOf.

// Every used name slot of list, in slot order, with its non-empty aliases in alias order.
QList<Contact> contactsOf(const ListFile &list);
Contact contactOf(const NameRecord &record, int slot);

// How a contact's aliases go into its slot.
enum class AliasPlacing
{
    // The slot's aliases give way to the contact's, each in the alias slot that placedAliases gives.
    Replace,
    // The aliases the slot holds stay (a free name slot may hold some, as Add Name leaves them); the
    // contact's go into its free alias slots, in order.
    AfterHeld,
};

struct PlacingOptions
{
    AliasPlacing aliases = AliasPlacing::Replace;
    // A character that Windows-1252 cannot hold is stored as a close one and named, rather than
    // refused.
    bool replace = false;
    // A text that the slot holds already as the close letters of the contact's is stored so again,
    // and not named, even without replace: an earlier sync stored it so.
    bool keepHeldClose = false;
    // A name that another slot bears is named apart, as nameApart says.
    bool nameApart = false;
};

// Why a contact did not go into its slot.
struct PlacingRefusal
{
    enum class Kind
    {
        NoName,           // an empty name would be a free slot
        NotStorable,      // a text holds a character that Windows-1252 cannot hold
        TooManyAliases,   // more aliases than the 50 a name holds
        TooFewAliasSlots, // more aliases than the slot has free alias slots
    };
    Kind kind = Kind::NotStorable;
    // The text refused, or the first alias that finds no alias slot; its line is 0 where the
    // contact's file gave none.
    FieldOrigin origin;
    // What is wrong, to follow the contact and the field in a message: "51 aliases, more than the 50
    // a name holds"; for NotStorable the character that cannot be held, as StorageError says it.
    // Empty for TooFewAliasSlots, which the caller words with the list's name.
    QString message;
    // TooFewAliasSlots: how many the slot has.
    int freeAliasSlots = 0;
};

// A text stored with close letters, with where it came from.
struct CloseText
{
    FieldOrigin origin;
    QString text;
};

struct Placement
{
    // Set when the slot was left as it was.
    std::optional<PlacingRefusal> refusal;
    // The texts stored with close letters: the name, the details, the aliases, in that order.
    QList<CloseText> replaced;
    // The name as it would have been stored, when it was named apart.
    std::optional<QString> namedApartFrom;
};

// Puts contact's name, its details and its aliases into name slot slot of list (numbered from
// 1), as options say, or, when a text cannot be stored or the aliases find no room, leaves the
// slot as it was and says why. Texts are tried in the order name, details, aliases; the aliases'
// room first of all.
Placement placeContact(ListFile &list, int slot, const Contact &contact, const PlacingOptions &options);

// name, or when a used slot other than slot bears it, the first of "name (2)", "name (3)", ... that
// none bears, so that two people of one name stay two.
QString nameApart(const ListFile &list, int slot, const QString &name);

// The UID of the card that export writes for the name in slot of list, by which an update finds
// the name again.
QString cardUid(const ListName &list, int slot, const QString &name);

// The alias slots, numbered from 1, that a contact's aliases take in a slot whose aliases give way
// to them: those its file records when they are in order and fit, else 1, 2, 3, ...
QList<QPair<int, QString>> placedAliases(const Contact &contact);
