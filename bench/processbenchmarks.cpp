/*
 * Measures whole programs from start to exit: the command line tool's search, export and import,
 * beside grep and a Python parser doing comparable work. Registration only collects folders and
 * names; the benchmark bodies run later and go through runProgram, which throws when a program
 * does not end as expected. The export, import and parser benchmarks share one Exports object, and
 * whichever runs first fills it outside its timed loop. They can therefore run in any order, or
 * with some filtered out.
 */
#include "bench/processbenchmarks.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench/timecapture.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"

extern char **environ;

namespace {

// With no name it gives the folder itself. The result is in the file system's own encoding, ready
// to be a program argument.
std::string path(const QDir &dir, const QString &name = QString())
{
    return QFile::encodeName(name.isEmpty() ? dir.path() : dir.filePath(name)).toStdString();
}

// The lists' exports, made once, before the first benchmark that needs them: one file a list and
// one of them all.
struct Exports
{
    QDir dir;
    std::vector<std::string> lists;
    bool made = false;

    // Exports each list to its own file and appends that file to all.vcf. made is set only at the
    // end, so a call after a failed one starts over, and opening for writing empties what the
    // failed one left.
    void make(const QDir &work)
    {
        if (made)
            return;
        QFile all(dir.filePath(QStringLiteral("all.vcf")));
        if (!all.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write all.vcf");
        for (const std::string &list : lists) {
            const std::string file = path(dir, QString::fromStdString(list) + QStringLiteral(".vcf"));
            // Returns only once the program has ended, so the file is complete when it is read
            // back below.
            runProgram({QUORVANE_CLI, "--dir", path(work), "export", list}, {0}, file);
            QFile one(QString::fromStdString(file));
            if (!one.open(QIODevice::ReadOnly) || all.write(one.readAll()) < 0)
                throw std::runtime_error("cannot read " + file);
        }
        made = true;
    }
};

} // namespace

// Runs one program to its end, with standard output going to the output file and standard error
// dropped. Throws when the program cannot be started, is ended by a signal, or exits with a status
// that is not among statuses.
void runProgram(const std::vector<std::string> &arguments, const std::vector<int> &statuses, const std::string &output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers borrow the strings in arguments, which outlive the spawn; the cast only
    // satisfies the signature, as the child gets its own copy.
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    // The list of arguments must end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order counts: after a failed spawn there is no child to wait for, and the exit status
    // means something only once WIFEXITED holds.
    if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        std::find(statuses.begin(), statuses.end(), WEXITSTATUS(status)) == statuses.end())
        throw std::runtime_error("running " + arguments[0] + " " + arguments.back() + " failed");
}

void registerProcessBenchmarks(const FixtureFolder &fixtures)
{
    // These locals are captured by value, because the benchmarks run after this function has
    // returned.
    const QDir work = fixtures.workingDir();
    const std::string name = fixtures.soughtName().toStdString();

    measured(benchmark::RegisterBenchmark("CliSearch/100", [=](benchmark::State &state) {
        for (auto _ : state)
            runProgram({QUORVANE_CLI, "--dir", path(work), "search", name});
    }));
    // grep says 1 where the texts, which the lists hold in Windows-1252, are not found as typed;
    // it reads every file all the same.
    measured(benchmark::RegisterBenchmark("GrepSearch/100", [=](benchmark::State &state) {
        for (auto _ : state)
            runProgram({"grep", "-F", "-r", "-e", name, path(work)}, {0, 1});
    }));

    // The same two, paired run by run: each round runs both, in an order that turns from round to
    // round, and the ratio is of the medians, so that a machine busy in one stretch weighs on both.
    benchmark::RegisterBenchmark("InTurn/process",
                                 [=](benchmark::State &state) {
                                     const std::vector<std::string> commands[] = {
                                         {QUORVANE_CLI, "--dir", path(work), "search", name},
                                         {"grep", "-F", "-r", "-e", name, path(work)}};
                                     // which is the index into commands, so times[0] belongs to
                                     // the search and times[1] to grep; reordering commands would
                                     // turn the ratio upside down. Status 1 is accepted because
                                     // grep may find nothing.
                                     const auto times = timesInTurn<2>(state, [&](std::size_t which) {
                                         runProgram(commands[which], {0, 1});
                                         return true;
                                     });
                                     const std::vector<double> &search = times[0];
                                     const std::vector<double> &grep = times[1];
                                     state.counters["CliSearch/grep"] = medianRatio(search, grep);
                                 })
        ->UseManualTime()
        ->Repetitions(1);

    // Shared by pointer: the lambdas hold copies of what they capture, and separate copies would
    // each make the exports again.
    auto exports = std::make_shared<Exports>();
    exports->dir = QDir(fixtures.outputDir().filePath(QStringLiteral("exports")));
    if (!exports->dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot make the exports' folder");
    // Empty entries are unused places in the register and have nothing to export.
    for (StoredText entry : ReadRegister(work).Entries) {
        if (!entry.isEmpty())
            exports->lists.push_back(decodeText(entry).toStdString());
    }
    measured(benchmark::RegisterBenchmark("CliExport/5000", [=](benchmark::State &state) {
        // Before the loop over state, so making the exports is not counted in the time.
        exports->make(work);
        for (auto _ : state) {
            for (const std::string &list : exports->lists)
                runProgram({QUORVANE_CLI, "--dir", path(work), "export", list});
        }
    }));
    const QDir imported(fixtures.outputDir().filePath(QStringLiteral("imported")));
    measured(benchmark::RegisterBenchmark("CliImport/5000", [=](benchmark::State &state) {
        exports->make(work);
        for (auto _ : state) {
            // Emptying the folder is kept out of the time. Each round has to start without lists,
            // or later rounds would import into those of the round before.
            state.PauseTiming();
            // Works on a copy, since the captured folder is const inside the lambda and
            // removeRecursively is not a const method.
            QDir(imported).removeRecursively();
            if (!QDir(imported).mkpath(QStringLiteral(".")))
                throw std::runtime_error("cannot make the import's folder");
            state.ResumeTiming();
            for (const std::string &list : exports->lists)
                runProgram({QUORVANE_CLI, "--dir", path(imported), "import", list,
                            path(exports->dir, QString::fromStdString(list) + QStringLiteral(".vcf")), "--create"});
        }
    }));
    // readComponents yields its cards one by one, so the sum is there to make it parse them all;
    // newline='' keeps Python from translating the line ends. One process reads all the lists
    // here, while the export and import above start one for each list.
    measured(benchmark::RegisterBenchmark("VobjectParse/5000", [=](benchmark::State &state) {
        exports->make(work);
        for (auto _ : state)
            runProgram({"/usr/bin/python3", "-c",
                        "import sys, vobject\n"
                        "sum(1 for card in vobject.readComponents(open(sys.argv[1], newline='').read()))",
                        path(exports->dir, QStringLiteral("all.vcf"))});
    }));
}
