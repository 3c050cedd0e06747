#pragma once

#include <vector>

#include "bench/fixturefolder.h"

// The text-length scales at which single lists are read.
inline const std::vector<int> kScales = {1, 10, 100};

// Registers every storage and search benchmark with its floor. Names: "ReadListFile/1x" against
// "readBytes/1x", "WriteListFile/1x" against "SaveBytes/1x", "SearchLists" against "ReadAndScan".
void registerStorageBenchmarks(const FixtureFolder &fixtures);
