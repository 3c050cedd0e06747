#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "storage/listfile.h"
#include "storage/listregister.h"

// One thing that a save changed in a list or in the register, as a person would say it; the
// companion's history words it (changeText) and gives it as JSON (changeJson).
struct VersionChange
{
    enum class Kind
    {
        Added,
        Removed,
        Renamed,
        DetailsChanged,
        AliasAdded,
        AliasRemoved,
        WindowColorChanged,
        LabelColorChanged,
        // Details or aliases of slots without a name: what Save writes into every free slot when
        // no name is picked.
        FreeSlotsChanged,
        // An entry of Lists.dat that came to name a list, or stopped naming one.
        Registered,
        Unregistered,
    };
    Kind kind;
    // Numbered from 1 (for the register, the entry); for FreeSlotsChanged, how many slots changed.
    int slot = 0;
    QString name;
    // The name before, for Renamed.
    QString from;
    // The captions of the details that changed, for DetailsChanged.
    QStringList details;
    QString alias;
};

// What changed from before to after, slot by slot in slot order, the colours first.
QList<VersionChange> changesBetween(const ListFile &before, const ListFile &after);
// The same for two versions of the register, entry by entry.
QList<VersionChange> changesBetween(const ListRegister &before, const ListRegister &after);
