#pragma once

#include <QDir>

#include "contacts/contact.h"

struct ImportOptions
{
    // Make the list new and register it, as Add List does; each contact keeps the name and alias
    // slots its file records.
    bool create = false;
    // Put a contact that matches a name of the list (by the UID that export writes, then by the
    // exact name) in place of that name's details and aliases.
    bool update = false;
    // Store each character that Windows-1252 cannot hold as a close one, rather than refuse.
    bool replace = false;
};

// What an import did: the slot each contact filled, numbered from 1, whether it updated a name
// that was there, and whether that changed the name's texts; each text that was stored with
// characters replaced; and each contact named apart from another of its name.
struct ImportResult
{
    QList<int> filled;
    QList<bool> updated;
    QList<bool> changed;
    QStringList replaced;
    QStringList renamed;
};

// How many contacts an import into list can take: its free name slots, or every slot to create
// the list or to update it (an update may find every contact a name of its own).
int importRoom(const QDir &workingDir, const ListName &list, const ImportOptions &options);

// Puts each contact into the next free name slot of the list file LIST.lst in workingDir (or, to
// update, into the slot of its name), its aliases into that slot's first free alias slots, and
// saves the list. All or nothing: a contact that does not fit throws InputError naming it, its field
// and its line in shownFile, before anything is written.
ImportResult importContacts(const QDir &workingDir, const ListName &list, const QList<Contact> &contacts,
                            const ImportOptions &options, const QString &shownFile);
