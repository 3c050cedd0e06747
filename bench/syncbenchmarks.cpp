#include "bench/syncbenchmarks.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <memory>
#include <stdexcept>

#include "bench/floors.h"
#include "bench/processbenchmarks.h"
#include "bench/syncfloor.h"
#include "bench/timecapture.h"
#include "organizer/listoperations.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"
#include "sync/listsync.h"

namespace {

// The registered lists copied into a folder of their own, each synced once with its vdir under
// ROOT/LIST, as sync --all lays them out. On a tmpfs where there is one, so that the first sync's
// 5,000 saves wait for no disk.
class SyncedLists
{
public:
    // In root when given, else in a temporary folder.
    explicit SyncedLists(const QDir &source, const QString &root = QString()) : m_root(root)
    {
        if (root.isEmpty()) {
            m_temporary = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quorvane-sync-bench-XXXXXX"));
            if (!m_temporary->isValid())
                m_temporary = std::make_unique<QTemporaryDir>();
            m_root = QDir(m_temporary->path());
        }
        const QDir work = workingDir();
        const QDir vdirs = vdirRoot();
        if (!work.mkpath(QStringLiteral(".")) || !vdirs.mkpath(QStringLiteral(".")))
            throw std::runtime_error("cannot make the sync fixture");
        // sync --all syncs the lists the register names.
        if (!QFile::copy(source.filePath(kRegisterFileName), work.filePath(kRegisterFileName)))
            throw std::runtime_error("cannot copy the register");
        const ListRegister listRegister = ReadRegister(source);
        for (StoredText entry : listRegister.Entries) {
            if (entry.isEmpty())
                continue;
            const ListName list(decodeText(entry));
            m_lists.append(list);
            if (!QFile::copy(source.filePath(listFileName(list).text()), work.filePath(listFileName(list).text())))
                throw std::runtime_error("cannot copy " + list.text().toStdString());
            const SyncReport first = syncList(work, list, vdir(list));
            if (first.cardsWritten != kNameSlots || !first.left.isEmpty())
                throw std::runtime_error("the first sync of " + list.text().toStdString() + " did not make every card");
        }
    }

    QDir workingDir() const { return QDir(m_root.filePath(QStringLiteral("work"))); }
    QDir vdirRoot() const { return QDir(m_root.filePath(QStringLiteral("vdirs"))); }
    QDir vdir(const ListName &list) const { return QDir(vdirRoot().filePath(list.text())); }
    const QList<ListName> &lists() const { return m_lists; }

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QDir m_root;
    QList<ListName> m_lists;
};

// What one sync wrote, as counters beside its time.
void count(benchmark::State &state, const SyncReport &report)
{
    // Plain values, not divided by time or by iterations. The callers pass the report of their
    // last sync, so the counters tell the cost of one sync and not a sum over the run.
    state.counters["cards"] = report.cardsWritten + report.cardsRemoved;
    state.counters["lists"] = report.listSaved ? 1 : 0;
    state.counters["status"] = report.statusSaved ? 1 : 0;
}

} // namespace

void makeSyncFixture(const FixtureFolder &fixtures, const QString &root)
{
    const SyncedLists made(fixtures.workingDir(), root);
}

void registerSyncBenchmarks(const FixtureFolder &fixtures)
{
    static const SyncedLists synced(fixtures.workingDir());
    const SyncedLists *lists = &synced;

    // The lists passed over, as their stamps tell them in step (sync/syncstep.h).
    measured(benchmark::RegisterBenchmark("SyncAll/unchanged", [=](benchmark::State &state) {
        int written = 0;
        int passedOver = 0;
        for (auto _ : state) {
            passedOver = 0;
            for (const ListName &list : lists->lists()) {
                const SyncReport report = syncList(lists->workingDir(), list, lists->vdir(list));
                written += report.cardsWritten + report.cardsRemoved + int(report.listSaved) + int(report.statusSaved);
                passedOver += int(report.passedOver);
            }
        }
        state.counters["passed_over"] = passedOver;
        if (written > 0)
            state.SkipWithError("a sync of lists in step wrote a file");
    }));

    // What quorvane-sync-floor does, in this process: the register, every list and its status
    // read, every vdir listed and every card fstatat'd.
    measured(benchmark::RegisterBenchmark("ReadAndStat/100", [=](benchmark::State &state) {
        const QByteArray work = QFile::encodeName(lists->workingDir().absolutePath());
        const QByteArray root = QFile::encodeName(lists->vdirRoot().absolutePath());
        SyncFloorCount count{};
        for (auto _ : state) {
            if (syncFloor(work.constData(), root.constData(), &count) != 0)
                state.SkipWithError("the floor cannot read the fixture");
        }
        state.counters["cards"] = double(count.cards);
    }));

    // Every list read whole, and every vdir's names listed.
    measured(benchmark::RegisterBenchmark("ReadAndList/100", [=](benchmark::State &state) {
        QList<QByteArray> paths;
        QList<QByteArray> folders;
        for (const ListName &list : lists->lists()) {
            paths.append(QFile::encodeName(lists->workingDir().filePath(listFileName(list).text())));
            folders.append(QFile::encodeName(lists->vdir(list).absolutePath()));
        }
        FloorReader reader;
        qsizetype entries = 0;
        for (auto _ : state) {
            entries = 0;
            for (const QByteArray &path : paths)
                benchmark::DoNotOptimize(reader.read(path).data());
            for (const QByteArray &folder : folders) {
                DIR *dir = ::opendir(folder.constData());
                while (dir && ::readdir(dir))
                    ++entries;
                if (dir)
                    ::closedir(dir);
            }
        }
        state.counters["entries"] = double(entries);
    }));

    // The same as processes, as a user runs them: the companion against a C program that reads
    // every list and its status, lists every vdir and fstatats every card (bench/syncfloor.c).
    const std::string work = QFile::encodeName(lists->workingDir().absolutePath()).toStdString();
    const std::string root = QFile::encodeName(lists->vdirRoot().absolutePath()).toStdString();
    measured(benchmark::RegisterBenchmark("CliSyncAll/100", [=](benchmark::State &state) {
        for (auto _ : state)
            runProgram({QUORVANE_CLI, "--dir", work, "sync", "--all", root});
    }));
    measured(benchmark::RegisterBenchmark("SyncFloor/100", [=](benchmark::State &state) {
        for (auto _ : state)
            runProgram({QUORVANE_SYNC_FLOOR, work, root});
    }));

    // A phone changed one card: the sync reads that card and saves the list and the status.
    measured(benchmark::RegisterBenchmark("SyncOne/card", [=](benchmark::State &state) {
        const ListName list = lists->lists().first();
        const QDir vdir = lists->vdir(list);
        const QString file = vdir.entryList({QStringLiteral("*.vcf")}, QDir::Files).first();
        const QByteArray card = [&] {
            QFile in(vdir.filePath(file));
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        SyncReport report;
        int turn = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // The phone's number is a detail the list holds, so the list takes the change.
            const QByteArray changed =
                QByteArray(card).replace("\r\nTEL:", "\r\nTEL:" + QByteArray::number(++turn) + ' ');
            QFile out(vdir.filePath(file));
            if (!out.open(QIODevice::WriteOnly) || out.write(changed) != changed.size())
                state.SkipWithError("cannot change the card");
            out.close();
            state.ResumeTiming();
            report = syncList(lists->workingDir(), list, vdir);
        }
        count(state, report);
        if (report.cardsWritten != 0 || !report.listSaved)
            state.SkipWithError("one changed card did not cost one list save alone");
    }));

    // The window saved one name's details: the sync writes that one card and the status.
    measured(benchmark::RegisterBenchmark("SyncOne/name", [=](benchmark::State &state) {
        const ListName list = lists->lists().last();
        const ListFile read = ReadListFile(lists->workingDir(), listFileName(list));
        MainWindowState window;
        window.txtList = listFileName(list).text();
        window.cmbName.text = decodeText(read.Names[24].Name);
        SyncReport report;
        int turn = 0;
        for (auto _ : state) {
            state.PauseTiming();
            MainWindowState saving = window;
            saving.txtPhone = QStringLiteral("555 %1").arg(++turn);
            SaveList(saving, lists->workingDir());
            state.ResumeTiming();
            report = syncList(lists->workingDir(), list, lists->vdir(list));
        }
        count(state, report);
        if (report.cardsWritten != 1 || report.listSaved)
            state.SkipWithError("one changed name did not cost one card write alone");
    }));
}
