#pragma once

#include "bench/fixturefolder.h"

// Registers the search window's click, timed as a user waits for it: "SearchClick/100", a real
// click on Search in a shown frmSearch over the 100 registered lists until the hits are drawn and
// every repaint it asked for is done, against "ReadAndFind/100" of the storage benchmarks; and the
// start of the program, "WindowStart/quorvane", against that of a bare main window with a menu bar,
// "WindowStart/bare", each a process started in an empty folder until its first frame is shown,
// with its peak resident size as the counter "peak KiB"; and both started in turn, "InTurn/start",
// whose counters are the ratios of their median times and peaks. Needs a QApplication.
void registerWindowBenchmarks(const FixtureFolder &fixtures);
