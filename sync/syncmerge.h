#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <optional>

#include "contacts/contact.h"

// What a name and its card hold that the sync keeps in step: the name (the card's FN), the seven
// details and the aliases with their alias slots.
struct SyncTexts
{
    QString name;
    std::array<QString, kDetailCount> details;
    QList<QPair<int, QString>> aliases;

    bool operator==(const SyncTexts &) const = default;
};

SyncTexts syncTextsOf(const Contact &contact);
// A contact that holds texts, its aliases in their alias slots.
Contact contactOfTexts(const SyncTexts &texts, int slot);

// The texts compared one by one: the name, each detail in the order of NameRecord::kDetails, and
// the aliases, all of them one text.
inline constexpr int kSyncFields = 1 + kDetailCount + 1;
// The field's name as messages give it: "name", "phone", "aliases".
QString syncFieldLabel(int field);
QString syncFieldText(const SyncTexts &texts, int field);

// One text that both sides changed, each to its own.
struct FieldConflict
{
    int field = 0;
    QString listText;
    QString cardText;
};

struct MergedTexts
{
    SyncTexts texts;
    // The fields taken from the list, and from the card, that the other side did not hold.
    QList<int> fromList;
    QList<int> fromCard;
    QList<FieldConflict> conflicts;
};

// A name and its card merged, text by text, against base, what both held at the last sync: a text
// that one side changed takes that side's, and one that both changed to the same stays; one that
// both changed to different texts is a conflict, and the list's text wins, as the manual says.
// An emptied text is a change like any other. Without a base (a status written before the sync
// kept one), every text in which the two differ is a conflict.
MergedTexts mergeTexts(const std::optional<SyncTexts> &base, const SyncTexts &list, const SyncTexts &card);
