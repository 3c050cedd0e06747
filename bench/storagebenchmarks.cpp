#include "bench/storagebenchmarks.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

#include "bench/timecapture.h"
#include "search/searchlists.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/safesave.h"
#include "storage/windows1252.h"

namespace {

// Read as ItemReader reads: open, readAll.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Wall time, since the operations wait for the disk, and the fastest of the repetitions.
void measured(benchmark::internal::Benchmark *benchmark)
{
    benchmark->UseRealTime()->ComputeStatistics(TimeCapture::kFastestStatistic, TimeCapture::fastest);
}

qsizetype countOccurrences(const QByteArray &haystack, const QByteArray &needle)
{
    qsizetype count = 0;
    const char *at = haystack.constData();
    const char *end = at + haystack.size();
    while (const void *found = memmem(at, end - at, needle.constData(), needle.size())) {
        ++count;
        at = static_cast<const char *>(found) + needle.size();
    }
    return count;
}

void registerReads(const FixtureFolder &fixtures, int scale)
{
    const std::string suffix = "/" + std::to_string(scale) + "x";
    const QDir dir = fixtures.scaledDir();
    const QString fileName = FixtureFolder::scaledListName(scale);
    const qint64 fileSize = QFile(dir.filePath(fileName)).size();

    measured(benchmark::RegisterBenchmark(("ReadListFile" + suffix).c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            ListFile list = ReadListFile(dir, fileName);
            benchmark::DoNotOptimize(list.Names[kNameSlots - 1].Aliases[kAliasSlots - 1].data());
        }
        state.SetBytesProcessed(state.iterations() * fileSize);
    }));

    measured(benchmark::RegisterBenchmark(("ReadBytes" + suffix).c_str(), [=](benchmark::State &state) {
        const QString path = dir.filePath(fileName);
        for (auto _ : state) {
            QByteArray bytes = readBytes(path);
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
        const ListFile list = ReadListFile(source, FixtureFolder::scaledListName(1));
        for (auto _ : state)
            WriteListFile(out, QStringLiteral("written.lst"), list);
    }));

    // The same bytes through the same atomic save: what is left is making the bytes.
    measured(benchmark::RegisterBenchmark("SaveBytes/1x", [=](benchmark::State &state) {
        const QByteArray bytes = listFileBytes(ReadListFile(source, FixtureFolder::scaledListName(1)));
        const QString path = out.filePath(QStringLiteral("saved.lst"));
        for (auto _ : state)
            saveFileAtomically(path, QStringLiteral("saved.lst"), bytes);
    }));

    measured(benchmark::RegisterBenchmark("ListFileBytes/1x", [=](benchmark::State &state) {
        const ListFile list = ReadListFile(source, FixtureFolder::scaledListName(1));
        for (auto _ : state) {
            QByteArray bytes = listFileBytes(list);
            benchmark::DoNotOptimize(bytes.data());
        }
    }));
}

void registerSearch(const FixtureFolder &fixtures)
{
    const QDir dir = fixtures.workingDir();
    const QString &name = fixtures.soughtName();
    const QString &alias = fixtures.soughtAlias();

    measured(benchmark::RegisterBenchmark("SearchLists", [=](benchmark::State &state) {
        int hits = 0;
        qsizetype unreadable = 0;
        for (auto _ : state) {
            hits = 0;
            unreadable = SearchLists(dir, name, alias, [&](const SearchHit &) { ++hits; }).size();
        }
        if (hits < 2 || unreadable > 0)
            state.SkipWithError("the search did not find the name and the alias in every list it should read");
        state.counters["hits"] = hits;
    }));

    // Every file the search reads, read whole and scanned for both texts.
    measured(benchmark::RegisterBenchmark("ReadAndScan", [=](benchmark::State &state) {
        const QByteArray nameBytes = encodeText(name);
        const QByteArray aliasBytes = encodeText(alias);
        QStringList paths{dir.filePath(kRegisterFileName)};
        const ListRegister listRegister = ReadRegister(dir);
        for (StoredText entry : listRegister.Entries)
            paths.append(dir.filePath(decodeText(entry) + QStringLiteral(".lst")));
        qsizetype found = 0;
        for (auto _ : state) {
            found = 0;
            for (const QString &path : paths) {
                const QByteArray bytes = readBytes(path);
                found += countOccurrences(bytes, nameBytes) + countOccurrences(bytes, aliasBytes);
            }
        }
        state.counters["hits"] = double(found);
    }));
}

} // namespace

void registerStorageBenchmarks(const FixtureFolder &fixtures)
{
    for (int scale : kScales)
        registerReads(fixtures, scale);
    registerWrites(fixtures);
    registerSearch(fixtures);
}
