#pragma once

#include "bench/fixturefolder.h"

// Registers the sync benchmarks: "SyncAll/unchanged", the sync of the 100 full lists of the
// working folder with their vdirs (5,000 cards) when nothing changed, against "ReadAndList/100",
// reading those lists and listing their vdirs; "SyncOne/card" and "SyncOne/name", a sync after
// one card or one name changed, which write one list or one card and the status; "CliSyncAll/100",
// quorvane-cli sync --all of the same lists in step, against "SyncFloor/100", bench/syncfloor.c.
void registerSyncBenchmarks(const FixtureFolder &fixtures);
// The same synced lists made in root, in root/work and root/vdirs, and kept, for a run by hand.
void makeSyncFixture(const FixtureFolder &fixtures, const QString &root);
