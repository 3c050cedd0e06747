#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include "organizer/mainwindowstate.h"
#include "tests/common/listbuilder.h"

// The files the reliability tests and their helper programs work on, built the same way by both.

inline const QString kFullListFile = QStringLiteral("Full.lst");
// The name whose slot SaveList and the alias commands work on; its alias slot 50 is free.
inline const QString kWorkedName = QStringLiteral("Name 25");
inline constexpr int kWorkedSlot = 25;
// A name whose fifty alias slots are all used.
inline const QString kFullName = QStringLiteral("Name 40");
inline const QString kToggledAlias = QStringLiteral("Toggled alias");

// Fifty names, each with seven details and fifty aliases, except the one free alias slot of
// kWorkedName: about 45 kB, as a list kept for years would be.
QByteArray fullListBytes();

// A register whose first usedEntries entries name lists "Kept 1", "Kept 2", ...
QByteArray registerBytesWith(int usedEntries);

// The state SaveList saves from in round n of the kill trials; even and odd rounds differ in
// the details and colours they store.
MainWindowState saveRoundState(int round);

// The bare name AddList is given in round n of the kill trials (n from 1).
QString newListName(int round);

// The scenarios of the kill trials (see saveloop.cpp).
inline const QStringList kScenarios = {QStringLiteral("SaveList"), QStringLiteral("AliasToggle"),
                                       QStringLiteral("AliasOnFullName"), QStringLiteral("AddList")};

// One round of a scenario of kScenarios on folder; throws StorageError, and std::invalid_argument
// for a scenario that is not one of them.
void runRound(const QString &scenario, int round, const QDir &folder);
