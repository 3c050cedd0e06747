#pragma once

#include <vector>

#include "bench/fixturefolder.h"

// The text-length scales at which single lists are read.
inline const std::vector<int> kScales = {1, 10, 100, 1000};

// Registers every storage, list command and search benchmark with its floor. Names:
// "ReadListFile/1x" against "readBytes/1x", "WriteListFile/1x" against "SaveBytes/1x",
// "SaveList/disk" and "AddAlias/disk" against "SaveByHand/disk" (and the same on "tmpfs"),
// "SearchLists/100" against "ReadAndFind/100" (and the same over 10 lists).
void registerStorageBenchmarks(const FixtureFolder &fixtures);

// Waits until every file the search reads in dir was last changed more than a second ago, so that
// a search may hold the lists it finds whole.
void waitUntilSearchCanHold(const QDir &dir);
