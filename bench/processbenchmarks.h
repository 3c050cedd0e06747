#pragma once

#include <string>
#include <vector>

#include "bench/fixturefolder.h"

// Registers the companion's commands run as a user runs them, whole processes, beside the shell's
// own tools and Debian's python3-vobject doing the same work:
// "CliSearch/100" (quorvane-cli search over the 100 registered lists) against "GrepSearch/100"
// (grep -F -r for the same texts over the same folder); "CliExport/5000" (every list exported,
// one process a list) and "CliImport/5000" (each export imported with --create into a new
// folder) against "VobjectParse/5000" (python3 reading all 5,000 cards with vobject).
void registerProcessBenchmarks(const FixtureFolder &fixtures);

// Runs a program found on PATH with its output and messages thrown away, or into output; throws
// unless it exits with one of the statuses given.
void runProgram(const std::vector<std::string> &arguments, const std::vector<int> &statuses = {0},
                const std::string &output = "/dev/null");
