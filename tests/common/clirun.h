#pragma once

#include <QProcess>
#include <QStringList>

// One run of quorvane-cli as a user runs it, in a folder, with its standard input given.
struct CliRun
{
    int status = -1;
    QString out;
    QString err;
};

inline CliRun runCliIn(const QString &program, const QString &folder, const QStringList &arguments,
                       const QByteArray &input = QByteArray())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
