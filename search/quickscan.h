#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/listshape.h"

// One pass over a list file's bytes that both checks them and finds the sought texts, block by
// block with bit masks, for a list written as the program writes it: colours of at most nine
// digits, and no text holding a double quote. Any other file, whole or damaged, is left to the
// walk of storage/listlayout.h, which alone words the messages. Without Qt, as the companion's
// search runs it in a process that does not load Qt.

// How wide the pass steps: 16 bytes a compare (SSE2, which every x86-64 processor has) or 32
// (AVX2).
enum class ScanWidth
{
    Sse2,
    Avx2
};

// AVX2 where this processor has it.
ScanWidth widestScan();

struct QuickScan
{
    // The items that are a sought name in a slot's name or a sought alias in one of its aliases,
    // by their place among the slots' texts (0 is the first slot's name), in file order.
    std::vector<int> hits;
    // What quickScanName reads: for each block of 64 bytes the pass stepped from where the texts
    // begin, the quotes in it that open a text and how many texts opened before it. The pass
    // stores them for every block, where following the slots' names would take a branch that the
    // names' places mispredict; the few names a search shows are found from them.
    std::vector<std::uint64_t> openings;
    std::vector<int> openedBefore;
    std::ptrdiff_t start = 0;
    std::size_t blocks = 0;
};

// Whether bytes, followed by at least 64 zero bytes (as FileBuffer leaves them), are a list file as
// described above that walkListFile reads to its end without damage; if so, out holds what was
// found. name and alias are looked for exactly, an empty one not at all; a sought text holding a
// double quote leaves the file to the walk.
bool quickScanList(std::string_view bytes, std::string_view name, std::string_view alias, ScanWidth width,
                   QuickScan &out);

// The name of slot (0 for the first) in bytes that quickScanList accepted into scan.
std::string_view quickScanName(std::string_view bytes, const QuickScan &scan, int slot);
