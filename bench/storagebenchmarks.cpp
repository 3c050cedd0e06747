#include "bench/storagebenchmarks.h"

#include "bench/floors.h"
#include "bench/timecapture.h"

#include <QFile>

#include "organizer/listoperations.h"
#include "search/searchlists.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/safesave.h"
#include "storage/windows1252.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Wall time, since the operations wait for the disk, and the fastest of the repetitions.
void Measured(benchmark::internal::Benchmark *benchmark)
{
    benchmark->UseRealTime()->ComputeStatistics(TimeCapture::kFastestStatistic, TimeCapture::Fastest);
}

void RegisterReads(const FixtureFolder &fixtures, int scale)
{
    const std::string suffix = "/" + std::to_string(scale) + "x";
    const QDir dir = fixtures.scaledDir();
    const QString fileName = FixtureFolder::ScaledListName(scale);
    const qint64 fileSize = QFile(dir.filePath(fileName)).size();

    Measured(benchmark::RegisterBenchmark(("ReadListFile" + suffix).c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            ListFile list = ReadListFile(dir, fileName);
            benchmark::DoNotOptimize(list.Names[kNameSlots - 1].Aliases[kAliasSlots - 1].data());
        }
        state.SetBytesProcessed(state.iterations() * fileSize);
    }));

    Measured(benchmark::RegisterBenchmark(("ReadBytes" + suffix).c_str(), [=](benchmark::State &state) {
        const QByteArray path = QFile::encodeName(dir.filePath(fileName));
        FloorReader reader;
        for (auto _ : state) {
            const QByteArrayView bytes = reader.Read(path);
            benchmark::DoNotOptimize(bytes.data());
        }
        state.SetBytesProcessed(state.iterations() * fileSize);
    }));
}

void RegisterWrites(const FixtureFolder &fixtures)
{
    const QDir source = fixtures.scaledDir();
    const QDir out = fixtures.outputDir();

    Measured(benchmark::RegisterBenchmark("WriteListFile/1x", [=](benchmark::State &state) {
        const ListFile list = ReadListFile(source, FixtureFolder::ScaledListName(1));
        for (auto _ : state)
            WriteListFile(out, QStringLiteral("written.lst"), list);
    }));

    // The same bytes through the same atomic save: what is left is making the bytes.
    Measured(benchmark::RegisterBenchmark("SaveBytes/1x", [=](benchmark::State &state) {
        const QByteArray bytes = ListFileBytes(ReadListFile(source, FixtureFolder::ScaledListName(1)));
        const QString path = out.filePath(QStringLiteral("saved.lst"));
        for (auto _ : state)
            SaveFileAtomically(path, QStringLiteral("saved.lst"), bytes);
    }));

    Measured(benchmark::RegisterBenchmark("ListFileBytes/1x", [=](benchmark::State &state) {
        const ListFile list = ReadListFile(source, FixtureFolder::ScaledListName(1));
        for (auto _ : state) {
            QByteArray bytes = ListFileBytes(list);
            benchmark::DoNotOptimize(bytes.data());
        }
    }));
}

// A list command on a folder of 100 lists, against reading the list's bytes and saving them back
// by hand with every step of the save.
void RegisterListCommands(const QDir &dir, const std::string &where)
{
    const QString fileName = QStringLiteral("list050.lst");
    const ListFile list = ReadListFile(dir, fileName);
    MainWindowState named;
    named.txtList = fileName;
    named.cmbName.text = DecodeText(list.Names[24].Name);
    named.txtNickname = DecodeText(list.Names[24].Nickname);
    // Every alias slot is used: the alias is placed nowhere and the list is written back as read.
    named.cmbAlias.text = QStringLiteral("new alias");

    Measured(benchmark::RegisterBenchmark(("SaveList/" + where).c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            MainWindowState window = named;
            SaveList(window, dir);
        }
    }));
    Measured(benchmark::RegisterBenchmark(("AddAlias/" + where).c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            MainWindowState window = named;
            AddAlias(window, dir);
        }
    }));
    Measured(benchmark::RegisterBenchmark(("SaveByHand/" + where).c_str(), [=](benchmark::State &state) {
        const QByteArray folder = QFile::encodeName(dir.absolutePath());
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(fileName));
        FloorReader reader;
        for (auto _ : state) {
            if (!SaveByHand(folder, path, reader.Read(path)))
                state.SkipWithError("the save by hand failed");
        }
    }));
}

void RegisterSearch(const QDir &dir, const std::string &label, const QString &name, const QString &alias,
                    int leastHits)
{
    Measured(benchmark::RegisterBenchmark(("SearchLists/" + label).c_str(), [=](benchmark::State &state) {
        int hits = 0;
        qsizetype unreadable = 0;
        for (auto _ : state) {
            hits = 0;
            unreadable = SearchLists(dir, name, alias, [&](const SearchHit &) { ++hits; }).size();
        }
        if (hits < leastHits || unreadable > 0)
            state.SkipWithError("the search did not find the name and the alias in every list it should read");
        state.counters["hits"] = hits;
    }));

    // Every file the search reads, read whole and searched for both quoted texts.
    Measured(benchmark::RegisterBenchmark(("ReadAndFind/" + label).c_str(), [=](benchmark::State &state) {
        const QByteArray quotedName = Quoted(EncodeText(name));
        const QByteArray quotedAlias = Quoted(EncodeText(alias));
        QList<QByteArray> paths{QFile::encodeName(dir.filePath(kRegisterFileName))};
        const ListRegister listRegister = ReadRegister(dir);
        for (StoredText entry : listRegister.Entries) {
            if (!entry.isEmpty())
                paths.append(QFile::encodeName(dir.filePath(DecodeText(entry) + QStringLiteral(".lst"))));
        }
        FloorReader reader;
        qsizetype found = 0;
        for (auto _ : state) {
            found = 0;
            for (const QByteArray &path : paths)
                found += CountQuoted(reader.Read(path), quotedName, quotedAlias);
        }
        state.counters["hits"] = double(found);
    }));
}

} // namespace

void RegisterStorageBenchmarks(const FixtureFolder &fixtures)
{
    for (int scale : kScales)
        RegisterReads(fixtures, scale);
    RegisterWrites(fixtures);
    RegisterListCommands(fixtures.workingDir(), "disk");
    if (fixtures.hasMemoryWorkingDir())
        RegisterListCommands(fixtures.memoryWorkingDir(), "tmpfs");
    RegisterSearch(fixtures.workingDir(), "100", fixtures.soughtName(), fixtures.soughtAlias(), 2);
    RegisterSearch(fixtures.tenListsDir(), "10", fixtures.soughtName(), fixtures.soughtAlias(), 0);
}
