// Saves over and over until it is killed, for the test that kills it at random moments.
//
//   saveloop FOLDER SaveList|AliasToggle|AliasOnFullName|AddList
//
// Runs runRound for rounds 1, 2, ... Prints "ready" once it is about to start and "saved" after
// every round. Exits 2 for a wrong command line, an unknown scenario included.

#include <QDir>

#include <cstdio>

#include "storage/storageerror.h"
#include "tests/reliability/fixture.h"

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    if (!kScenarios.contains(scenario)) {
        std::fprintf(stderr, "Unknown scenario %s; one of: %s\n", argv[2],
                     kScenarios.join(QStringLiteral(", ")).toLocal8Bit().constData());
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    try {
        for (int round = 1;; ++round) {
            runRound(scenario, round, folder);
            std::fputs("saved\n", stdout);
            std::fflush(stdout);
        }
    } catch (const StorageError &error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
}
