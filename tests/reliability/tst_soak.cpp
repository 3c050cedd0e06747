// Ten thousand list commands in a row on one list, through the real save path: the file reads
// back whole after every one, and the process does not grow.
//
// The folder is in /dev/shm when there is one: a tmpfs, where syncing costs nothing, so that the
// run stays short; every save still goes through the whole save path.

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "organizer/listoperations.h"
#include "storage/listfile.h"
#include "tests/common/operation.h"
#include "tests/reliability/fixture.h"

namespace {

constexpr int kCommands = 10000;
constexpr int kWarmUp = 1000;
// How much the resident size may grow after the warm-up: far less than the commands would leak at
// even a few bytes each.
constexpr qint64 kGrowthBoundKiB = 1024;

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

const Operation kCommandsMix[] = {&AddName, &SaveList, &AddAlias, &DeleteAlias, &DeleteName, &LoadList, &SelectName};

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void manyCommandsKeepTheListWhole();
};

void SoakTest::manyCommandsKeepTheListWhole()
{
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/tst_soak-XXXXXX") : QString());
    QVERIFY(dir.isValid());
    const QDir folder(dir.path());
    QVERIFY(writeBytes(folder.filePath(kFullListFile), fullListBytes()));

    // Sixty names for fifty slots, fifty of them in the list at the start: slots are freed and
    // filled again, and the list is full now and then.
    QRandomGenerator random(20261222);
    const auto someName = [&] { return QStringLiteral("Name %1").arg(random.bounded(1, 61), 2, 10, QChar(u'0')); };
    MainWindowState state;
    state.txtList = kFullListFile;
    qint64 warmKiB = 0;
    qint64 peakKiB = 0;
    int fullAfter = 0;
    for (int done = 1; done <= kCommands; ++done) {
        state.cmbName.text = someName();
        state.cmbAlias.text = QStringLiteral("Alias %1").arg(random.bounded(60));
        for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
            state.*box = QString(random.bounded(40), QChar(u'a' + random.bounded(26)));
        state.WindowColor = ColorValue(random.bounded(0x01000000));
        kCommandsMix[random.bounded(int(std::size(kCommandsMix)))](state, folder);

        const QByteArray bytes = fileBytes(folder.filePath(kFullListFile));
        QCOMPARE(bytes.count("\r\n"), 2551);
        const ListFile list = ReadListFile(folder, ListFileName(kFullListFile));
        QCOMPARE(listFileBytes(list), bytes);
        fullAfter += std::none_of(list.Names.cbegin(), list.Names.cend(),
                                  [](const NameRecord &record) { return record.Name.isEmpty(); });
        if (done == kWarmUp)
            warmKiB = residentKiB();
        peakKiB = std::max(peakKiB, residentKiB());
    }
    const qint64 endKiB = residentKiB();
    qInfo("%d commands in %s, %d of them left every name slot used; resident size %lld KiB after %d, %lld KiB at "
          "the end, peak %lld KiB",
          kCommands, qPrintable(folder.path()), fullAfter, warmKiB, kWarmUp, endKiB, peakKiB);
    QCOMPARE_GT(warmKiB, 0);
    // Both a full list and one with free slots were worked on.
    QVERIFY(fullAfter > 0 && fullAfter < kCommands);
#if defined(__SANITIZE_ADDRESS__)
    qInfo("no bound on the resident size: the address sanitizer holds freed memory back; it reports leaks itself");
#else
    QVERIFY2(peakKiB - warmKiB < kGrowthBoundKiB, qPrintable(QStringLiteral("grew by %1 KiB").arg(peakKiB - warmKiB)));
#endif
}

QTEST_GUILESS_MAIN(SoakTest)
#include "tst_soak.moc"
