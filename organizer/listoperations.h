#pragma once

#include <QDir>

#include <functional>

#include "organizer/mainwindowstate.h"

// The commands of the main window. Each reads the list file named by txtList afresh (AddList
// writes a new one), resolving names against workingDir. A failure throws StorageError and stops
// the command at that step: what it changed before stays, nothing after it happens. A command
// that saves changes the state only once the file is saved, so a failed save leaves the window
// as the user had it.

void ApplyColors(MainWindowState &state, ColorValue windowColor, ColorValue labelColor);
void FillNameBox(MainWindowState &state, const ListFile &list);
void FillAliasBox(MainWindowState &state, const ListFile &list);

void PickListFile(MainWindowState &state);
void LoadList(MainWindowState &state, const QDir &workingDir);

void SelectName(MainWindowState &state, const QDir &workingDir);
void AddName(MainWindowState &state, const QDir &workingDir);
void DeleteName(MainWindowState &state, const QDir &workingDir);
// Writes nothing, failing with Kind::ChangedSinceShown, where it would overwrite details that another
// program stored after the boxes showed them (organizer/showndetails.h).
void SaveList(MainWindowState &state, const QDir &workingDir);

void AddAlias(MainWindowState &state, const QDir &workingDir);
void DeleteAlias(MainWindowState &state, const QDir &workingDir);

// Writes a new list under txtList + ".lst", shows it, and registers txtList in Lists.dat. Refuses
// a name whose file already exists.
void AddList(MainWindowState &state, const QDir &workingDir);

// What making a list does when every entry of Lists.dat is used: Add List makes it all the same
// and says nothing; the companion refuses, as the search would not find the list.
enum class RegisterFull
{
    MakeUnregistered,
    Refuse
};
// The one way a list is made: under the folder's lock, saves contents as the list file of list and
// then registers list in Lists.dat; listSaved runs between the two saves. Refuses (StorageError)
// when anything stands under the file name, instead saying what to do with a registered list
// that is there; a list file that the register does not name and that holds exactly contents is
// what a stopped make of the same list left, and it is finished instead. A register that cannot
// be read stops it after the list is saved (with Refuse, before anything); one that cannot be
// written takes the list file away again. Returns false, having written nothing, when the
// register is full and whenFull is Refuse.
bool makeRegisteredList(const QDir &workingDir, const ListName &list, const ListFile &contents, RegisterFull whenFull,
                        const QString &instead, const std::function<void()> &listSaved = {});
