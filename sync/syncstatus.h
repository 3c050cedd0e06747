#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <optional>

#include "storage/listname.h"
#include "sync/syncmerge.h"

// What the last sync of a list with a vdir saw, so that the next one tells which side changed
// and which texts: for every name that has a card, the card's UID and file, the name's slot, the
// fingerprint of the slot then, the card file's stamp, and the texts both held (the card's
// name, and the list's when it names the card otherwise). It lies beside the list, hidden, as
// .LIST.lst.sync: no list, never registered, never searched.
struct SyncEntry
{
    QString uid;
    QString fileName;
    int slot = 0;
    QByteArray fingerprint;
    QByteArray stamp;
    // Missing in a status of the first form, which held none.
    std::optional<SyncTexts> base;
    // The list's name for the card when the list holds another of the card's name; else empty.
    QString nameInList;
    // The X-QUORVANE-REV of the card as a sync last wrote it, and the texts the card held when
    // that sync read it, before the write: what the server still holds while the write has not
    // reached it (vdirsyncer could not upload it). A phone's card made from that older card does
    // not bear the revision, and is merged against these texts. Empty where the sync wrote none.
    QByteArray revision;
    std::optional<SyncTexts> read;

    bool operator==(const SyncEntry &) const = default;
};

// A card that the sync removed because its name left the list, held whole so that it comes back
// with its UID and every property when the name does with the same texts.
struct GoneCard
{
    QString uid;
    QString fileName;
    // The slot's fingerprint when the name left.
    QByteArray fingerprint;
    QByteArray bytes;

    bool operator==(const GoneCard &) const = default;
};

struct SyncStatus
{
    // The vdir it was synced with, an absolute path; empty before the first sync.
    QString vdir;
    QList<SyncEntry> entries;
    // Newest last.
    QList<GoneCard> gone;
    // The fingerprint of the whole list that a sync saving this status saved (listFingerprint),
    // held only in the status it writes before the list: see syncPendingFileName.
    QByteArray list;

    // Equal when syncStatusBytes gives both the same bytes.
    bool operator==(const SyncStatus &) const = default;
};

// A field of a status as its lines hold it: the bytes, with only what would end a field or a line,
// and the percent sign itself, written as %XX, so that a path or a UID reads as itself.
QByteArray escapedField(QByteArrayView bytes);

QString syncStatusFileName(const ListFileName &list);
// The lists that have a status in workingDir, by the names of their statuses.
QList<ListName> listsWithSyncStatus(const QDir &workingDir);
// The status that a sync writes before it saves the list, and puts in place of the status after
// it: one that the next sync finds beside a list whose fingerprint it bears is the status.
QString syncPendingFileName(const ListFileName &list);

// A status that is not there reads as the empty one of a list never synced; one that cannot be
// read throws InputError saying what to do. Reads both the first form and this one.
SyncStatus parseSyncStatus(QByteArrayView bytes, const QString &shownName);
QByteArray syncStatusBytes(const SyncStatus &status);
