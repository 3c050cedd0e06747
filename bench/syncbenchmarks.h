#pragma once

#include "bench/fixturefolder.h"

// Registers the sync benchmarks: "SyncAll/unchanged", the sync of the 100 full lists of the
// working folder with their vdirs (5,000 cards) when nothing changed, against "ReadAndList/100",
// reading those lists and listing their vdirs; "SyncOne/card" and "SyncOne/name", a sync after
// one card or one name changed, which write one list or one card and the status.
void registerSyncBenchmarks(const FixtureFolder &fixtures);
