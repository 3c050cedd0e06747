#pragma once

#include <QString>

#include <array>

#include "storage/listfile.h"

// The property that holds a detail in a vCard; the detail is written between before and after,
// which hold the other components of a compound value.
struct DetailProperty
{
    QString name;
    QString before;
    QString after;
    // What separates the values of a list or the components of a compound value; none for a text.
    QChar separator;
};

// In the order of NameRecord::kDetails. vCard has no height or weight: they go in properties of
// this program's own, which readers that do not know them keep or pass over. The location is one
// free text, so it is the street of an address whose other parts are empty.
inline const std::array<DetailProperty, kDetailCount> kDetailProperties = {{
    {QStringLiteral("NICKNAME"), {}, {}, u','},
    {QStringLiteral("X-QUORVANE-HEIGHT"), {}, {}, {}},
    {QStringLiteral("X-QUORVANE-WEIGHT"), {}, {}, {}},
    {QStringLiteral("TEL"), {}, {}, {}},
    {QStringLiteral("EMAIL"), {}, {}, {}},
    {QStringLiteral("NOTE"), {}, {}, {}},
    {QStringLiteral("ADR"), QStringLiteral(";;"), QStringLiteral(";;;;"), u';'},
}};

// Aliases are other names a person goes by, which vCard calls nicknames: one NICKNAME property an
// alias, in alias order, marked as this program's to tell them from the nickname itself.
inline const QString kAliasType = QStringLiteral("x-alias");
inline const QString kAliasProperty = QStringLiteral("NICKNAME;TYPE=x-alias");

// The name slot of a card, and as a parameter of an alias its alias slot, so that a list made from
// an export has its names and aliases where the exported list had them, gaps and all.
inline const QString kSlotProperty = QStringLiteral("X-QUORVANE-SLOT");
