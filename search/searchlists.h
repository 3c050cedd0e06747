#pragma once

#include <QDir>
#include <QList>
#include <QString>

#include <functional>

// One result line: the register entry, the slot's name, and "--" for a hit on the name or the
// alias that was hit.
struct SearchHit
{
    QString list;
    QString name;
    QString alias;
    // Tells a name hit from a hit on an alias that is itself "--".
    bool onName = false;
};

// A registered list that the search passed over, and why.
struct UnreadableList
{
    QString list;
    QString reason;
    // Read up to damage in it: its hits before the damage were reported.
    bool cutShort = false;
};

using HitSink = std::function<void(const SearchHit &)>;

// Looks through every list in the register of workingDir for slots named name and aliases equal
// to alias, exactly; an empty text finds nothing. Each hit goes to onHit the moment it is read, in
// register, slot and alias order. A list that cannot be read, and an entry that is no plain list
// name (whyNotAListName), which is never opened, are passed over and returned; a
// register that is there but damaged throws StorageError before any list is read.
QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const HitSink &onHit);
