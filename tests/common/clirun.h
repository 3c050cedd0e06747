#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// How a test runs quorvane-cli beyond its arguments: what it reads on standard input, a file its
// standard output goes to (then the run's out stays empty), the environment it runs in and how
// long it may take before it is killed.
struct CliSettings
{
    QByteArray input;
    QString outputFile;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 30000;
};

// One run of quorvane-cli: its exit code (-1 when it did not start, crashed or was killed for
// taking too long) and what it wrote, as bytes or as text.
template <typename Text>
struct CliOutcome
{
    int status = -1;
    Text out;
    Text err;
};
using CliBytes = CliOutcome<QByteArray>;
using CliRun = CliOutcome<QString>;

// Runs program (quorvane-cli, a copy of it or a command that runs it, such as prlimit) in folder
// with arguments, as a user runs it.
inline CliBytes runCliBytes(const QString &program, const QString &folder, const QStringList &arguments,
                            const CliSettings &settings = CliSettings())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(settings.environment);
    if (!settings.outputFile.isEmpty())
        process.setStandardOutputFile(settings.outputFile);
    process.start(program, arguments);
    CliBytes run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(settings.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(settings.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The same run with standard input given and the output read as UTF-8 text.
inline CliRun runCliIn(const QString &program, const QString &folder, const QStringList &arguments,
                       const QByteArray &input = QByteArray())
{
    CliSettings settings;
    settings.input = input;
    const CliBytes run = runCliBytes(program, folder, arguments, settings);
    return {run.status, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}
