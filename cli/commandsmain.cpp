#include <QFile>
#include <QStringList>

#include "cli/quorvanecli.h"

int main(int argc, char *argv[])
{
    // No QCoreApplication: no command needs an event loop, and making one costs a query, which a
    // mail program runs on every key, a quarter of its time. Qt reads arguments as UTF-8 on Unix.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return 2;
    const int status = runQuorvaneCli(arguments, out, err);
    // A full disk or a closed pipe behind standard output is an error, as for any filter. Qt writes
    // a large block straight through, so a failure may show in the error alone, not in the flush.
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        err.write(
            QStringLiteral("quorvane-cli: cannot write standard output: %1\n").arg(out.errorString()).toLocal8Bit());
        return 2;
    }
    return status;
}
