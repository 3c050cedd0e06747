#pragma once

#include <QDir>
#include <QList>
#include <QString>

#include "storage/listfile.h"
#include "storage/listname.h"

// What bringing one name back from a kept version did.
struct RestoredName
{
    // The slots brought back, numbered from 1; none when the version holds no slot of the name, or
    // when one is held by another name now.
    QList<int> broughtBack;
    // The first slot that the version gives the name and that holds another name now, which stops
    // the restore before anything is written, and that name; 0 when there is none.
    int heldSlot = 0;
    QString heldName;
};

// Brings back every slot of kept that bears name (the whole text, case counting), with its details
// and aliases, into the list file fileName in workingDir as it is now, where each such slot is
// free now or bears name; where one bears another name, nothing is written. Saves the list only
// when a slot comes back. Runs under the folder's lock, which the caller holds from finding kept
// to the end.
RestoredName restoreName(const QDir &workingDir, const ListFileName &fileName, const QString &name,
                         const ListFile &kept);
