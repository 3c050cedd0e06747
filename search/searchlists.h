#pragma once

#include <QDir>
#include <QList>
#include <QString>

#include <array>
#include <functional>

#include "storage/details.h"

// One result line: the register entry, the slot's name, and "--" for a hit on the name or the
// alias that was hit.
struct SearchHit
{
    QString list;
    QString name;
    QString alias;
    // Tells a name hit from a hit on an alias that is itself "--".
    bool onName = false;
    // What follows is filled by the search with a SearchMatcher only.
    // The name's slot, numbered from 1.
    int slot = 0;
    // For a hit in a detail, its place in NameRecord::kDetails (alias and onName then say nothing);
    // -1 for a hit on the name or an alias.
    int detail = -1;
    // Every detail of the slot, in the order of NameRecord::kDetails.
    std::array<QString, kDetailCount> details{};
};

// A registered list that the search passed over, and why.
struct UnreadableList
{
    QString list;
    QString reason;
    // Read up to damage in it: its hits before the damage were reported.
    bool cutShort = false;
};

// How a search compares, where the window's compares whole stored texts exactly.
struct SearchMatcher
{
    bool ignoreCase = false;
    // Case and accents ignored, as foldedText in search/foldedtext.h compares.
    bool fold = false;
    // A name or an alias that holds the text sought is a hit.
    bool part = false;
    // The details looked in as well, by their place in NameRecord::kDetails: each hit there names
    // its detail. A detail is a hit when it holds the name sought; the phone detail also when one
    // of its numbers holds the number sought, digit by digit (phoneHolds in search/foldedtext.h).
    QList<int> details;
};

using HitSink = std::function<void(const SearchHit &)>;

// Looks through every list in the register of workingDir for slots named name and aliases equal
// to alias, exactly; an empty text finds nothing. Each hit goes to onHit the moment it is read, in
// register, slot and alias order. A list that cannot be read, and an entry that is no plain list
// name (whyNotAListName), which is never opened, are passed over and returned; a
// register that is there but damaged throws StorageError before any list is read.
QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const HitSink &onHit);

// The same search, compared as matcher says; the name sought is also the text looked for in the
// details. Hits of one slot go out in the order name, aliases, details. When folding, a list whose
// bytes do not hold the text is not read further, so is not found damaged: a mail program runs
// this on every key.
QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const SearchMatcher &matcher, const HitSink &onHit);
