#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include "storage/listname.h"

// What one sync did, one line a change, as the command prints them.
struct SyncReport
{
    // A list's change written to the vdir, and a card's taken into the list.
    QStringList sent;
    QStringList taken;
    // Changed on both sides; the line says what was kept and what the card had.
    QStringList conflicts;
    // Cards left as they are in the vdir, and why; the next sync tries them again.
    QStringList left;
    // Texts stored with close letters (--replace), each named.
    QStringList replaced;
    // The files written or removed, for the caller to tell a sync that changed nothing.
    int cardsWritten = 0;
    int cardsRemoved = 0;
    bool listSaved = false;
    bool statusSaved = false;
    // The list was in step as the last sync left it, told by the stamps alone (syncstep.h): nothing
    // was read but its status.
    bool passedOver = false;
};

struct SyncOptions
{
    // Decides all and reports it in the future tense, writing nothing.
    bool dryRun = false;
    // A text of a card that list files cannot hold is stored with close letters, and named.
    bool replace = false;
    // A folder in which every card that the last sync saw is gone is synced all the same, and
    // every name that had a card is deleted; without it such a sync is refused.
    bool forceDelete = false;
};

// Keeps the list LIST.lst in workingDir and the vdir in step, both ways, against what the last
// sync saw (syncstatus.h), under the folder's lock:
// - a name added, changed or deleted in the list since then is added, changed or deleted in the
//   vdir, and a card added, changed or deleted in the vdir is in the list; a name keeps its card,
//   and so its UID, when it moves to another slot or is renamed in place;
// - a card is changed only in the properties that hold what the list changed (cardpatch.h);
// - a name and its card are merged text by text against what both held (syncmerge.h): a text
//   changed on one side takes that side's; changed on both to different texts, the list's wins,
//   the card keeps every property the list does not hold, and the conflict is reported with both
//   texts; deleted on one side and changed on the other: kept, with the change;
// - a card of a name that another slot bears gets a name of its own in the list, "NAME (2)",
//   and keeps its FN, so that two people stay two;
// - a card removed because its name left the list is held in the status and comes back whole
//   when a name with its texts comes back;
// - a card the list cannot take (no free slot, a character outside Windows-1252, more than 50
//   aliases, a damaged file) stays as it is in the vdir and is reported;
// - nothing is written when nothing changed; the cards are written first, one at a time, then the
//   status that fits the new list beside the status, then the list, then the status, so that a
//   sync ended at any point is finished by the next one;
// - the cards are read and written through the vdir's descriptor (vdir.h, CardFolder), never
//   through a link; a card that another program changed after the sync looked at it is left as it
//   is and reported, and what the last sync saw of it stays in the status, so the next sync finds
//   it changed on both sides.
// The vdir is made when it is missing. Throws InputError or StorageError when the list or the vdir
// cannot be read, or the status is another folder's; throws InputError, writing nothing, when every
// card the last sync saw is gone from the vdir (or the vdir itself is), unless options say
// forceDelete.
SyncReport syncList(const QDir &workingDir, const ListName &list, const QDir &vdir, const SyncOptions &options = {});
