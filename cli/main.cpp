#include <QCoreApplication>
#include <QFile>

#include "cli/quorvanecli.h"

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return 2;
    const int status = runQuorvaneCli(QCoreApplication::arguments().mid(1), out, err);
    // A full disk or a closed pipe behind standard output is an error, as for any filter. Qt writes
    // a large block straight through, so a failure may show in the error alone, not in the flush.
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        err.write(
            QStringLiteral("quorvane-cli: cannot write standard output: %1\n").arg(out.errorString()).toLocal8Bit());
        return 2;
    }
    return status;
}
