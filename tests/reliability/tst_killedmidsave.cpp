// Kills a process that saves over and over at random moments, and checks after every kill that
// each file holds, byte for byte, what one of its saves left there: never a mix, never a part; and
// that every completed save kept, whole, the version it replaced.

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

#include "storage/filehistory.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "tests/common/folderfiles.h"
#include "tests/common/workingfoldertest.h"
#include "tests/reliability/fixture.h"

namespace {

// The kill falls anywhere in this long after the process said it is ready: several saves.
constexpr int kLatestKillMicroseconds = 25000;

// QUORVANE_KILL_TRIALS sets the kills per case, for a longer run by hand.
int trialsPerCase()
{
    const int trials = qEnvironmentVariableIntValue("QUORVANE_KILL_TRIALS");
    return trials > 0 ? trials : 200;
}

quint32 randomSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("QUORVANE_KILL_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::system()->generate();
}

void emptyFolder(const QDir &folder)
{
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(entry));
}

// What a completed save may leave in the one file a scenario rewrites: the file as it started and
// after each further round, as long as a round still changes it.
QList<QByteArray> statesAfterRounds(const QString &scenario, const QString &file, int rounds, const QDir &scratch)
{
    QList<QByteArray> states = {fileBytes(scratch.filePath(file))};
    for (int round = 1; round <= rounds; ++round) {
        runRound(scenario, round, scratch);
        const QByteArray bytes = fileBytes(scratch.filePath(file));
        if (!states.contains(bytes))
            states.append(bytes);
    }
    return states;
}

} // namespace

class KilledMidSaveTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void everyFileIsOldOrNew_data();
    void everyFileIsOldOrNew();
    void unknownScenarioIsReported();
    void nextSaveRemovesOnlyItsLeftovers_data();
    void nextSaveRemovesOnlyItsLeftovers();
    void saveAfterAnotherFileStillRemovesItsLeftovers();

private:
    void setUp() override;
    // Starts the save loop, kills it at a random moment and checks that it was still saving; saved
    // is set to the saves it reported complete.
    void killWhileSaving(const QString &scenario, bool unnamed, bool links, QRandomGenerator &random, int &saved);

    QDir m_work;
    QDir m_scratch;
};

void KilledMidSaveTest::setUp()
{
    const QDir root = folder().dir();
    QVERIFY(root.mkdir(QStringLiteral("work")));
    QVERIFY(root.mkdir(QStringLiteral("scratch")));
    m_work = QDir(root.filePath(QStringLiteral("work")));
    m_scratch = QDir(root.filePath(QStringLiteral("scratch")));
}

void KilledMidSaveTest::killWhileSaving(const QString &scenario, bool unnamed, bool links, QRandomGenerator &random,
                                        int &saved)
{
    QProcess process;
    QMap<QString, QString> shim;
    if (!unnamed)
        shim.insert(QStringLiteral("QUORVANE_FAULT_NO_TMPFILE"), QStringLiteral("1"));
    if (!links)
        shim.insert(QStringLiteral("QUORVANE_FAULT_NO_LINK"), QStringLiteral("1"));
    if (!shim.isEmpty())
        process.setProcessEnvironment(shimEnvironment(shim));
    process.start(QStringLiteral(SAVELOOP), {m_work.path(), scenario});
    QVERIFY(process.waitForStarted());
    QVERIFY(process.waitForReadyRead(10000));
    QThread::usleep(random.bounded(kLatestKillMicroseconds));
    QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
    process.kill();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    saved = int(process.readAllStandardOutput().count("saved\n"));
}

void KilledMidSaveTest::everyFileIsOldOrNew_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("usedEntries"); // of the register, for AddList
    QTest::addColumn<bool>("unnamed");    // whether the file system offers unnamed temporary files
    QTest::addColumn<bool>("links");      // and hard links to named files; without, versions are copies
    QTest::newRow("SaveList on a full list") << QStringLiteral("SaveList") << 0 << true << true;
    QTest::newRow("AddAlias and DeleteAlias on a full list") << QStringLiteral("AliasToggle") << 0 << true << true;
    QTest::newRow("AddAlias on a name with every alias slot used")
        << QStringLiteral("AliasOnFullName") << 0 << true << true;
    QTest::newRow("AddList on a full register") << QStringLiteral("AddList") << kRegisterEntries << true << true;
    QTest::newRow("AddList on a register with free entries")
        << QStringLiteral("AddList") << kRegisterEntries - 3 << true << true;
    // There the temporary file has its name while it is written, and a kill leaves it part-written.
    QTest::newRow("SaveList without unnamed temporary files") << QStringLiteral("SaveList") << 0 << false << true;
    QTest::newRow("SaveList without hard links") << QStringLiteral("SaveList") << 0 << true << false;
}

void KilledMidSaveTest::everyFileIsOldOrNew()
{
    QFETCH(QString, scenario);
    QFETCH(int, usedEntries);
    QFETCH(bool, unnamed);
    QFETCH(bool, links);
    const bool addList = scenario == QLatin1String("AddList");
    // AddList rewrites the register and leaves new lists; the others rewrite the full list.
    const QString rewritten = addList ? kRegisterFileName : kFullListFile;
    const QByteArray start = addList ? registerBytesWith(usedEntries) : fullListBytes();
    QVERIFY(writeBytes(m_scratch.filePath(rewritten), start));
    QVERIFY(writeBytes(m_work.filePath(rewritten), start));
    const QList<QByteArray> states =
        statesAfterRounds(scenario, rewritten, addList ? kRegisterEntries - usedEntries + 1 : 2, m_scratch);
    const QByteArray newList = listFileBytes(NewListFile());
    const QRegularExpression newListName(QStringLiteral("^New (\\d+)\\.lst$"));
    // What a save killed between naming its file and moving it into place leaves behind.
    const QRegularExpression temporaryName(QStringLiteral("^\\.(.+)\\.saving-[A-Za-z0-9]{6}$"));

    QDir history(m_work.filePath(kHistoryFolderName + u'/' + rewritten));
    const quint32 seed = randomSeed();
    QRandomGenerator random(seed);
    QList<int> endings(states.size());
    QSet<QString> leftovers;
    int newLists = 0;
    const int trials = trialsPerCase();
    for (int trial = 0; trial < trials; ++trial) {
        if (addList) {
            emptyFolder(m_work);
            QVERIFY(writeBytes(m_work.filePath(rewritten), start));
        }
        // The test clears a long history itself, so that the saves stay as quick as a person's.
        if (history.entryList(QDir::Files | QDir::Hidden).size() > 40)
            QVERIFY(history.removeRecursively());
        const qsizetype keptBefore = keptVersions(m_work, rewritten).size();
        int saved = 0;
        killWhileSaving(scenario, unnamed, links, random, saved);
        if (QTest::currentTestFailed())
            return;

        const auto stateOf = [&](const QString &file) {
            const QByteArray bytes = fileBytes(m_work.filePath(file));
            return bytes == newList && file != rewritten ? 0 : int(states.indexOf(bytes));
        };
        const QString where = QStringLiteral(" after trial %1 (seed %2)").arg(trial).arg(seed);
        const int ending = stateOf(rewritten);
        QVERIFY2(ending >= 0, qPrintable(rewritten + QStringLiteral(" is damaged") + where));
        ++endings[ending];
        newLists = 0;
        int lastNewList = 0;
        for (const QString &entry : m_work.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QRegularExpressionMatch leftover = temporaryName.match(entry);
            const QRegularExpressionMatch created = newListName.match(entry);
            if (leftover.hasMatch()) {
                leftovers.insert(entry);
                QVERIFY2(leftover.captured(1) == rewritten || newListName.match(leftover.captured(1)).hasMatch(),
                         qPrintable(entry + where));
            } else if (addList && created.hasMatch()) {
                ++newLists;
                lastNewList = std::max(lastNewList, created.captured(1).toInt());
            } else {
                QVERIFY2(entry == rewritten, qPrintable(QStringLiteral("unexpected ") + entry + where));
            }
            QVERIFY2(entry == rewritten || (!unnamed && leftover.hasMatch()) || stateOf(entry) >= 0,
                     qPrintable(entry + QStringLiteral(" is damaged") + where));
        }
        QCOMPARE(lastNewList, newLists);
        // Every save that completed kept the version it replaced, whole; the last may have completed
        // without saying so.
        const QList<KeptVersion> versions = keptVersions(m_work, rewritten);
        const qsizetype added = versions.size() - keptBefore;
        QVERIFY2(added == saved || added == saved + 1,
                 qPrintable(QStringLiteral("%1 saves reported, %2 versions added").arg(saved).arg(added) + where));
        for (qsizetype i = 0; i < std::min<qsizetype>(versions.size(), 3); ++i)
            QVERIFY2(states.contains(fileBytes(versions[i].path)), qPrintable(versions[i].id + where));
        for (const QString &entry : history.entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{10}-\\d{8}-\\d{6}\\.\\d{6}(-[a-z]+)?$"))
                         .match(entry)
                         .hasMatch(),
                     qPrintable(entry + where));
        if (addList) {
            // Each round writes its list, then registers it: the register is one round behind at most.
            const int last = int(states.size()) - 1;
            QVERIFY2(ending == std::min(newLists, last) || ending == std::min(newLists - 1, last),
                     qPrintable(QStringLiteral("%1 lists written, register after %2 rounds").arg(newLists).arg(ending) +
                                where));
        }
    }

    QStringList counts;
    for (int i = 0; i < states.size(); ++i)
        counts.append(QString::number(endings[i]));
    qInfo("%d kills (seed %u); %s ended as its start and after rounds 1, 2, ...: %s; temporary files left: %d", trials,
          seed, qPrintable(rewritten), qPrintable(counts.join(QStringLiteral(", "))), int(leftovers.size()));
    if (states.size() > 1)
        QVERIFY2(endings.first() < trials, "no kill came after a completed save");

    // The next save clears what an ended one left.
    runRound(scenario, addList ? newLists + 1 : 1, m_work);
    const QStringList left =
        m_work.entryList({QLatin1Char('.') + rewritten + QStringLiteral(".saving-*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
    // And leaves in the history no file that is not a version of its own.
    QCOMPARE(history.entryList(QDir::Files | QDir::Hidden).size(), keptVersions(m_work, rewritten).size());
    for (const KeptVersion &version : keptVersions(m_work, rewritten))
        QVERIFY2(states.contains(fileBytes(version.path)), qPrintable(version.id));
}

void KilledMidSaveTest::nextSaveRemovesOnlyItsLeftovers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by an ended save of the list") << QStringLiteral(".Full.lst.saving-Ab3dE9") << true;
    QTest::newRow("a person's copy") << QStringLiteral("Full.lst.backup") << false;
    QTest::newRow("QSaveFile's shape") << QStringLiteral("Full.lst.Ab3dE9") << false;
    QTest::newRow("one letter short") << QStringLiteral(".Full.lst.saving-Ab3dE") << false;
    QTest::newRow("one letter more") << QStringLiteral(".Full.lst.saving-Ab3dE9x") << false;
    QTest::newRow("left by a save of another list") << QStringLiteral(".Other.lst.saving-Ab3dE9") << false;
}

void KilledMidSaveTest::nextSaveRemovesOnlyItsLeftovers()
{
    QFETCH(QString, file);
    QFETCH(bool, removed);
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    QVERIFY(writeBytes(m_work.filePath(file), "kept for years"));
    runRound(QStringLiteral("SaveList"), 1, m_work);
    QCOMPARE(QFileInfo::exists(m_work.filePath(file)), !removed);
}

// Add List saves the new list, then the register, in the same folder: the register's save must
// still look for its own leftovers, although the list's save has just looked through the folder.
void KilledMidSaveTest::saveAfterAnotherFileStillRemovesItsLeftovers()
{
    const QString leftover = QStringLiteral(".Lists.dat.saving-Ab3dE9");
    QVERIFY(writeBytes(m_work.filePath(kRegisterFileName), registerBytesWith(0)));
    QVERIFY(writeBytes(m_work.filePath(leftover), registerBytesWith(0)));
    runRound(QStringLiteral("AddList"), 1, m_work);
    QVERIFY(QFileInfo::exists(m_work.filePath(QStringLiteral("New 1.lst"))));
    QVERIFY(!QFileInfo::exists(m_work.filePath(leftover)));
}

void KilledMidSaveTest::unknownScenarioIsReported()
{
    QProcess process;
    process.start(QStringLiteral(SAVELOOP), {m_work.path(), QStringLiteral("SaveLits")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().startsWith("Unknown scenario SaveLits; one of: SaveList"));
    QCOMPARE(QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(KilledMidSaveTest)
#include "tst_killedmidsave.moc"
