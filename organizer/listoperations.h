#pragma once

#include <QDir>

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
void SaveList(MainWindowState &state, const QDir &workingDir);

void AddAlias(MainWindowState &state, const QDir &workingDir);
void DeleteAlias(MainWindowState &state, const QDir &workingDir);

// Writes a new list under txtList + ".lst", shows it, and registers txtList in Lists.dat. Refuses
// a name whose file already exists.
void AddList(MainWindowState &state, const QDir &workingDir);
// Throws StorageError when anything stands under fileName in workingDir, saying what; instead
// says what to do with a list that is already there.
void refuseExistingList(const QDir &workingDir, const QString &fileName, const QString &instead);
