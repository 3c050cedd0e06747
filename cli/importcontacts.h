#pragma once

#include <QDir>

#include "cli/contact.h"

// Puts each contact into the next free name slot of the list file LIST.lst in workingDir, its
// aliases into that slot's first free alias slots, and saves the list; with create, makes the
// list new and registers it, as Add List does. All or nothing: a contact that does not fit throws
// CliError naming it, its field and its line in shownFile, before anything is written. Returns
// the slots filled, numbered from 1.
QList<int> importContacts(const QDir &workingDir, const QString &list, const QList<Contact> &contacts, bool create,
                          const QString &shownFile);
