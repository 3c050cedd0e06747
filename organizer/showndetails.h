#pragma once

#include <QByteArray>

#include <array>

#include "organizer/mainwindowstate.h"

// How the window keeps track of what its detail boxes show, so that Save overwrites no stored
// detail that another program (a sync, an import, a restore, another copy of the program) changed
// after the boxes were filled.

// Remembers that the detail boxes now show, or were just saved into, the details of the slots of
// list (the file txtList names) that bear the text of cmbName.
void rememberShownDetails(MainWindowState &state, const ListFile &list);

// For a command that changes the names of list without filling the detail boxes (Add Name,
// Del Name; the alias commands change nothing remembered): whether list, as read, still
// holds what the state remembers, so that the command's own change may be carried into the memory
// after the write (carryShownDetails). A memory of another file is left alone by both.
bool holdsShownDetails(const MainWindowState &state, const ListFile &list);
void carryShownDetails(MainWindowState &state, bool heldBeforeChange, const ListFile &written);

// Throws StorageError (Kind::ChangedSinceShown) when saving details, the encoded texts of the seven
// boxes, into the slots of list that bear the text of cmbName would overwrite a stored detail that
// changed since the boxes showed it; also when slots that bear the name have come or gone since.
// A detail changed elsewhere to exactly what the box holds loses nothing and passes. Only the name
// the window showed, in the list it showed it from, is guarded: boxes saved into another name or
// another file are stored as typed.
void refuseOverwritingUnseenChanges(const MainWindowState &state, const ListFile &list,
                                    const std::array<QByteArray, kDetailCount> &details);
