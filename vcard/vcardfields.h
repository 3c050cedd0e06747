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
    // Set for the details that hold several values, one property each (cli/detailvalues.h): the
    // URI scheme that a value may come with and is stored without.
    QString scheme{};
};

// In the order of NameRecord::kDetails. vCard has no height or weight: they go in properties of
// this program's own, which readers that do not know them keep or pass over. The location is one
// free text, so it is the street of an address whose other parts are empty.
inline const std::array<DetailProperty, kDetailCount> kDetailProperties = {{
    {QStringLiteral("NICKNAME"), {}, {}, u','},
    {QStringLiteral("X-QUORVANE-HEIGHT"), {}, {}, {}},
    {QStringLiteral("X-QUORVANE-WEIGHT"), {}, {}, {}},
    {QStringLiteral("TEL"), {}, {}, {}, QStringLiteral("tel:")},
    {QStringLiteral("EMAIL"), {}, {}, {}, QStringLiteral("mailto:")},
    {QStringLiteral("NOTE"), {}, {}, {}},
    {QStringLiteral("ADR"), QStringLiteral(";;"), QStringLiteral(";;;;"), u';'},
}};

// Aliases are other names a person goes by, which vCard calls nicknames: one NICKNAME property an
// alias, in alias order, marked as this program's to tell them from the nickname itself.
inline const QString kAliasType = QStringLiteral("x-alias");
inline const QString kAliasProperty = QStringLiteral("NICKNAME;TYPE=x-alias");

// The parts of N (family, given, additional, prefixes, suffixes) in the order a name speaks them:
// prefixes, given, additional, family, suffixes.
inline constexpr std::array<int, 5> kSpokenNameParts = {3, 1, 2, 0, 4};

// The name slot of a card, and as a parameter of an alias its alias slot, so that a list made from
// an export has its names and aliases where the exported list had them, gaps and all.
inline const QString kSlotProperty = QStringLiteral("X-QUORVANE-SLOT");

// vCard has one escape, \n, for every line break. A text whose breaks are not all line feeds says
// which each is, in order ("crlf", "cr" or "lf"), so that it comes back byte for byte; readers that
// do not know the parameter show the breaks as breaks.
inline const QString kBreaksParameter = QStringLiteral("X-QUORVANE-BREAKS");

// When the sync last wrote the card, to the millisecond: vdirsyncer tells a changed card by its
// texts without REV, and takes a card written back as it was before (an undo) for unchanged.
inline const QString kRevisionProperty = QStringLiteral("X-QUORVANE-REV");
