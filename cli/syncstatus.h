#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

// What the last sync of a list with a vdir saw, so that the next one tells which side changed:
// for every name that has a card, the card's UID and file, the name's slot, what both held then
// (one fingerprint, as they were in step) and the card file's stamp. It lies beside the list,
// hidden, as .LIST.lst.sync: no list, never registered, never searched.
struct SyncEntry
{
    QString uid;
    QString fileName;
    int slot = 0;
    QByteArray fingerprint;
    QByteArray stamp;
};

struct SyncStatus
{
    // The vdir it was kept with, an absolute path; empty before the first sync.
    QString vdir;
    QList<SyncEntry> entries;
};

QString syncStatusFileName(const QString &list);

// A status that is not there reads as the empty one of a list never synced; one that cannot be
// read throws CliError saying what to do.
SyncStatus parseSyncStatus(QByteArrayView bytes, const QString &shownName);
QByteArray syncStatusBytes(const SyncStatus &status);
