#include "bench/storagebenchmarks.h"

#include <QFile>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <vector>

#include "bench/floors.h"
#include "bench/timecapture.h"
#include "organizer/listoperations.h"
#include "search/searchlists.h"
#include "search/wholelists.h"
#include "storage/filehistory.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/safesave.h"
#include "storage/windows1252.h"

namespace {

// Reading a list at a scale, against the floor that reads the same bytes.
void registerReads(const FixtureFolder &fixtures, int scale)
{
    const std::string suffix = "/" + std::to_string(scale) + "x";
    const QDir dir = fixtures.scaledDir();
    const QString fileName = FixtureFolder::scaledListName(scale);
    const qint64 fileSize = QFile(dir.filePath(fileName)).size();

    measured(benchmark::RegisterBenchmark(("ReadListFile" + suffix).c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            ListFile list = ReadListFile(dir, ListFileName(fileName));
            benchmark::DoNotOptimize(list.Names[kNameSlots - 1].Aliases[kAliasSlots - 1].data());
        }
        state.SetBytesProcessed(state.iterations() * fileSize);
    }));

    measured(benchmark::RegisterBenchmark(("ReadBytes" + suffix).c_str(), [=](benchmark::State &state) {
        const QByteArray path = QFile::encodeName(dir.filePath(fileName));
        FloorReader reader;
        for (auto _ : state) {
            const QByteArrayView bytes = reader.read(path);
            benchmark::DoNotOptimize(bytes.data());
        }
        state.SetBytesProcessed(state.iterations() * fileSize);
    }));
}

void registerWrites(const FixtureFolder &fixtures)
{
    const QDir source = fixtures.scaledDir();
    const QDir out = fixtures.outputDir();

    measured(benchmark::RegisterBenchmark("WriteListFile/1x", [=](benchmark::State &state) {
        const ListFile list = ReadListFile(source, ListFileName(FixtureFolder::scaledListName(1)));
        for (auto _ : state)
            WriteListFile(out, ListFileName(QStringLiteral("written.lst")), list);
    }));

    // The same bytes through the same atomic save: what is left is making the bytes.
    measured(benchmark::RegisterBenchmark("SaveBytes/1x", [=](benchmark::State &state) {
        const QByteArray bytes = listFileBytes(ReadListFile(source, ListFileName(FixtureFolder::scaledListName(1))));
        const QString path = out.filePath(QStringLiteral("saved.lst"));
        for (auto _ : state)
            saveFileAtomically(path, QStringLiteral("saved.lst"), bytes);
    }));

    measured(benchmark::RegisterBenchmark("ListFileBytes/1x", [=](benchmark::State &state) {
        const ListFile list = ReadListFile(source, ListFileName(FixtureFolder::scaledListName(1)));
        for (auto _ : state) {
            QByteArray bytes = listFileBytes(list);
            benchmark::DoNotOptimize(bytes.data());
        }
    }));
}

// A list command on a folder of 100 lists, against reading the list's bytes and saving them back
// by hand with every step of the save.
void registerListCommands(const QDir &dir, const std::string &where)
{
    const QString fileName = QStringLiteral("list050.lst");
    const ListFile list = ReadListFile(dir, ListFileName(fileName));
    MainWindowState named;
    named.txtList = fileName;
    named.cmbName.text = decodeText(list.Names[24].Name);
    named.txtNickname = decodeText(list.Names[24].Nickname);
    // Every alias slot is used: the alias is placed nowhere and the list is written back as read.
    named.cmbAlias.text = QStringLiteral("new alias");

    // Every save keeps the version it replaces; the history is cleared before each run of the loop,
    // so that it holds no more versions than one run adds, and the disk does not fill.
    const QDir history(dir.filePath(kHistoryFolderName));
    measured(benchmark::RegisterBenchmark(("SaveList/" + where).c_str(), [=](benchmark::State &state) {
        QDir(history).removeRecursively();
        for (auto _ : state) {
            MainWindowState window = named;
            SaveList(window, dir);
        }
    }));
    measured(benchmark::RegisterBenchmark(("AddAlias/" + where).c_str(), [=](benchmark::State &state) {
        QDir(history).removeRecursively();
        for (auto _ : state) {
            MainWindowState window = named;
            AddAlias(window, dir);
        }
    }));
    // The same bytes through the same save with the version kept and without: the history's own cost.
    const QString savedPath = dir.filePath(fileName);
    const QByteArray bytes = listFileBytes(list);
    measured(benchmark::RegisterBenchmark(("SaveKept/" + where).c_str(), [=](benchmark::State &state) {
        QDir(history).removeRecursively();
        for (auto _ : state)
            saveFileAtomically(savedPath, fileName, bytes, {FileIdentity(), Replacing::kKeepVersion});
    }));
    measured(benchmark::RegisterBenchmark(("SaveUnkept/" + where).c_str(), [=](benchmark::State &state) {
        for (auto _ : state)
            saveFileAtomically(savedPath, fileName, bytes);
    }));
    measured(benchmark::RegisterBenchmark(("SaveByHand/" + where).c_str(), [=](benchmark::State &state) {
        const QByteArray folder = QFile::encodeName(dir.absolutePath());
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(fileName));
        FloorReader reader;
        for (auto _ : state) {
            if (!saveByHand(folder, path, reader.read(path)))
                state.SkipWithError("the save by hand failed");
        }
    }));

    // The disk's latency drifts over seconds by more than a save's own cost, and benchmarks run
    // one after another meet different stretches of it. Here each round saves by hand, with
    // SaveList, with AddAlias, and the list's bytes with the version kept and without, in an order
    // that turns from round to round; the counters are the medians' ratios, so each save is
    // compared with ones made moments before or after it.
    benchmark::RegisterBenchmark(
        ("InTurn/" + where).c_str(),
        [=](benchmark::State &state) {
            QDir(history).removeRecursively();
            const QByteArray folder = QFile::encodeName(dir.absolutePath());
            const QByteArray path = QFile::encodeName(dir.absoluteFilePath(fileName));
            FloorReader reader;
            // Each kind of save, in the order of the times below.
            const std::function<void()> saves[] = {
                [&] {
                    if (!saveByHand(folder, path, reader.read(path)))
                        state.SkipWithError("the save by hand failed");
                },
                [&] {
                    MainWindowState window = named;
                    SaveList(window, dir);
                },
                [&] {
                    MainWindowState window = named;
                    AddAlias(window, dir);
                },
                [&] {
                    saveFileAtomically(savedPath, fileName, bytes, {FileIdentity(), Replacing::kKeepVersion});
                },
                [&] { saveFileAtomically(savedPath, fileName, bytes); },
            };
            const auto times = timesInTurn<std::extent_v<decltype(saves)>>(state, [&](std::size_t which) {
                saves[which]();
                return true;
            });
            const auto &[byHand, saveList, addAlias, kept, unkept] = times;
            state.counters["SaveList/by-hand"] = medianRatio(saveList, byHand);
            state.counters["AddAlias/by-hand"] = medianRatio(addAlias, byHand);
            state.counters["Kept/unkept"] = medianRatio(kept, unkept);
        })
        ->UseManualTime()
        ->Repetitions(1);
}

// Waits until every file of the folder's lists was last changed more than a second ago, so that
// the search may hold them; a list command measured in between changes one of them.
void waitUntilHoldable(const QList<QByteArray> &paths)
{
    for (;;) {
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        double youngest = 0;
        for (const QByteArray &path : paths) {
            struct stat status;
            if (::stat(path.constData(), &status) == 0)
                youngest = std::max(youngest, double(status.st_ctim.tv_sec) + double(status.st_ctim.tv_nsec) * 1e-9);
        }
        const double wait = youngest + 1.05 - (double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
        if (wait <= 0)
            return;
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

// The register and every list the search reads.
QList<QByteArray> searchedPaths(const QDir &dir)
{
    QList<QByteArray> paths{QFile::encodeName(dir.filePath(kRegisterFileName))};
    const ListRegister listRegister = ReadRegister(dir);
    for (StoredText entry : listRegister.Entries) {
        if (!entry.isEmpty())
            paths.append(QFile::encodeName(dir.filePath(decodeText(entry) + QStringLiteral(".lst"))));
    }
    return paths;
}

// Whether both passes of the floor find the same on every input: texts that stand at every place
// of a block, across blocks, at the very end, and the fixture's own files.
bool floorPassesAgree(const QList<QByteArray> &paths, const QByteArray &quotedName, const QByteArray &quotedAlias)
{
    FloorReader reader;
    for (const QByteArray &path : paths) {
        const QByteArrayView bytes = reader.read(path);
        if (countQuoted(bytes, quotedName, quotedAlias) != countQuotedSse2(bytes, quotedName, quotedAlias))
            return false;
    }
    for (int before = 0; before < 70; ++before) {
        for (int after = 0; after < 3; ++after) {
            QByteArray bytes = QByteArray(before, ',') + quotedName + QByteArray(after, ',') + quotedAlias;
            bytes.append(QByteArray(64, '\0'));
            const QByteArrayView view(bytes.constData(), bytes.size() - 64);
            const qsizetype avx2 = countQuoted(view, quotedName, quotedAlias);
            if (avx2 != 2 || avx2 != countQuotedSse2(view, quotedName, quotedAlias))
                return false;
        }
    }
    return true;
}

void registerSearch(const QDir &dir, const std::string &label, const QString &name, const QString &alias, int leastHits)
{
    const auto search = [=](benchmark::State &state, bool held) {
        const QList<QByteArray> paths = searchedPaths(dir);
        int hits = 0;
        qsizetype unreadable = 0;
        const auto once = [&] {
            hits = 0;
            unreadable = SearchLists(dir, name, alias, [&](const SearchHit &) { ++hits; }).size();
        };
        if (held) {
            // The first search sees the lists whole, the second holds them.
            waitUntilHoldable(paths);
            forgetWholeLists();
            once();
            once();
        }
        for (auto _ : state) {
            if (!held)
                forgetWholeLists();
            once();
        }
        if (hits < leastHits || unreadable > 0)
            state.SkipWithError("the search did not find the name and the alias in every list it should read");
        state.counters["hits"] = hits;
        state.counters["held"] = wholeListsHeld();
    };
    // Searched again and again in one process, as in the window.
    measured(benchmark::RegisterBenchmark(("SearchLists/" + label).c_str(),
                                          [=](benchmark::State &state) { search(state, true); }));
    // Every search as the first of a process, which holds nothing yet.
    measured(benchmark::RegisterBenchmark(("SearchFirst/" + label).c_str(),
                                          [=](benchmark::State &state) { search(state, false); }));

    // Every file the search reads, read whole and searched for both quoted texts, with AVX2 where
    // the processor has it and with SSE2.
    const auto readAndFind = [=](benchmark::State &state, bool sse2) {
        const QByteArray quotedName = quoted(encodeText(name));
        const QByteArray quotedAlias = quoted(encodeText(alias));
        const QList<QByteArray> paths = searchedPaths(dir);
        if (!floorPassesAgree(paths, quotedName, quotedAlias))
            state.SkipWithError("the AVX2 and SSE2 passes of the floor found different counts");
        FloorReader reader;
        qsizetype found = 0;
        for (auto _ : state) {
            found = 0;
            for (const QByteArray &path : paths) {
                const QByteArrayView bytes = reader.read(path);
                found += sse2 ? countQuotedSse2(bytes, quotedName, quotedAlias)
                              : countQuoted(bytes, quotedName, quotedAlias);
            }
        }
        state.counters["hits"] = double(found);
        state.counters["avx2"] = !sse2 && hasAvx2();
    };
    measured(benchmark::RegisterBenchmark(("ReadAndFind/" + label).c_str(),
                                          [=](benchmark::State &state) { readAndFind(state, false); }));
    measured(benchmark::RegisterBenchmark(("ReadAndFindSse2/" + label).c_str(),
                                          [=](benchmark::State &state) { readAndFind(state, true); }));
}

} // namespace

void waitUntilSearchCanHold(const QDir &dir)
{
    waitUntilHoldable(searchedPaths(dir));
}

void registerStorageBenchmarks(const FixtureFolder &fixtures)
{
    for (int scale : kScales)
        registerReads(fixtures, scale);
    registerWrites(fixtures);
    registerListCommands(fixtures.workingDir(), "disk");
    if (fixtures.hasMemoryWorkingDir())
        registerListCommands(fixtures.memoryWorkingDir(), "tmpfs");
    registerSearch(fixtures.workingDir(), "100", fixtures.soughtName(), fixtures.soughtAlias(), 2);
    registerSearch(fixtures.tenListsDir(), "10", fixtures.soughtName(), fixtures.soughtAlias(), 0);
}
