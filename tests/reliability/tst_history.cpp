// The versions that every saving command keeps, run as processes: with links, without them, on a
// full disk, as a user who may not write to the history, and with the list swapped for another
// file at the save's first step.

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "storage/filehistory.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"
#include "tests/common/folderfiles.h"
#include "tests/common/workingfoldertest.h"
#include "tests/reliability/fixture.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kUsedEntries = 97;
// The start of what listcommand prints on stderr when a save cannot keep the version it replaces;
// "Notice: " is put there by listcommand itself.
const QString kNotice = QStringLiteral("Notice: Earlier versions of ");

// SaveList puts the last argument into every detail box, which is why
// saveGoesOnWhereHistoryCannotBeKept can read it back as Nickname.
QStringList saveListCommand()
{
    return {QStringLiteral("SaveList"), kFullListFile, kWorkedName, QStringLiteral("Saved with history")};
}

// Where the history cannot be kept as usual.
enum class Obstacle
{
    NoLinks,
    NoLinksNorUnnamedFiles,
    // Room is left for the new list alone; a hard link to the old one still fits, as it shares the
    // blocks already in use.
    FullDisk,
    // Without links a version has to be a copy, which needs blocks the disk no longer has, so
    // nothing is kept.
    FullDiskWithoutLinks,
    ReadOnlyHistory,
};

} // namespace

// Makes Obstacle known to Qt's type system, which the columns of test data go through; the macro
// has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Obstacle)

class HistoryTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void everySavingCommandKeepsOneVersion_data();
    void everySavingCommandKeepsOneVersion();
    void saveGoesOnWhereHistoryCannotBeKept_data();
    void saveGoesOnWhereHistoryCannotBeKept();
    void historyKeepsToItsShareOfTheDisk();
    void listSwappedAtTheSaveIsNotWritten_data();
    void listSwappedAtTheSaveIsNotWritten();

private:
    void setUp() override;
    void tearDown() override;
    QDir m_work;
    // Holds a value just in cases that need a disk of known size; tearDown empties it, so the disk
    // does not outlast the case.
    std::optional<SmallDisk> m_disk;
};

void HistoryTest::setUp()
{
    const QDir root(QFileInfo(folder().dir().path()).canonicalFilePath());
    // One level below the test's folder, so that a small disk can be mounted on it while files
    // meant to lie outside the working folder stand beside it.
    QVERIFY(root.mkdir(QStringLiteral("work")));
    m_work = QDir(root.filePath(QStringLiteral("work")));
}

void HistoryTest::tearDown()
{
    m_disk.reset();
}

void HistoryTest::everySavingCommandKeepsOneVersion_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("saved"); // the file whose version is kept
    QTest::newRow("SaveList") << saveListCommand() << kFullListFile;
    QTest::newRow("AddName") << QStringList{QStringLiteral("AddName"), kFullListFile, QStringLiteral("New")}
                             << kFullListFile;
    QTest::newRow("DeleteName") << QStringList{QStringLiteral("DeleteName"), kFullListFile, kWorkedName}
                                << kFullListFile;
    QTest::newRow("AddAlias") << QStringList{QStringLiteral("AddAlias"), kFullListFile, kWorkedName,
                                             QStringLiteral("New alias")}
                              << kFullListFile;
    QTest::newRow("DeleteAlias") << QStringList{QStringLiteral("DeleteAlias"), kFullListFile, kWorkedName,
                                                QStringLiteral("Alias 25.1")}
                                 << kFullListFile;
    QTest::newRow("AddList") << QStringList{QStringLiteral("AddList"), QStringLiteral("Fresh")} << kRegisterFileName;
    QTest::newRow("RegisterList") << QStringList{QStringLiteral("RegisterList"), QStringLiteral("Added")}
                                  << kRegisterFileName;
}

// Runs the command three times in processes of their own. Before each round states.last() holds
// the file's current bytes; the round must add one version, put first by keptVersions, with
// exactly those bytes. In round 2, for example, there are two versions and the first equals the
// file as round 1 left it.
void HistoryTest::everySavingCommandKeepsOneVersion()
{
    QFETCH(QStringList, command);
    QFETCH(QString, saved);
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    QVERIFY(writeBytes(m_work.filePath(kRegisterFileName), registerBytesWith(kUsedEntries)));
    QList<QByteArray> states = {fileBytes(m_work.filePath(saved))};
    for (int round = 1; round <= 3; ++round) {
        const CommandResult result = runListCommand(m_work, command);
        QVERIFY2(result.exitCode == 0 || command.first() == u"AddList", qPrintable(result.error));
        // AddList makes Fresh.lst anew in each round; without the removal the next round would
        // meet the file of the round before.
        if (command.first() == u"AddList")
            QVERIFY(QFile::remove(m_work.filePath(QStringLiteral("Fresh.lst"))));
        const QList<KeptVersion> versions = keptVersions(m_work, saved);
        QCOMPARE(versions.size(), round);
        QCOMPARE(fileBytes(versions.first().path), states.last());
        QCOMPARE(result.error, QString());
        states.append(fileBytes(m_work.filePath(saved)));
    }
}

void HistoryTest::saveGoesOnWhereHistoryCannotBeKept_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("reason"); // in the notice, which is given only when nothing is kept
    QTest::newRow("no hard links: a copy") << Obstacle::NoLinks << true << QString();
    QTest::newRow("no hard links nor unnamed files: a copy") << Obstacle::NoLinksNorUnnamedFiles << true << QString();
    QTest::newRow("full disk: a link takes no room") << Obstacle::FullDisk << true << QString();
    QTest::newRow("full disk without links")
        << Obstacle::FullDiskWithoutLinks << false << QStringLiteral("the disk is full (No space left on device)");
    QTest::newRow("read-only history folder")
        << Obstacle::ReadOnlyHistory << false
        << QStringLiteral(".quorvane-history/Full.lst cannot be written (Permission denied)");
}

// Builds the obstacle, saves through listcommand and checks three things: the save succeeds, the
// notice appears exactly when nothing could be kept, and the history holds as many versions as
// expected. The order matters: the disk is mounted before files are written, as a mount hides what
// the folder held, and the filler is written last, when the space left is final.
void HistoryTest::saveGoesOnWhereHistoryCannotBeKept()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(bool, kept);
    QFETCH(QString, reason);
    const bool fullDisk = obstacle == Obstacle::FullDisk || obstacle == Obstacle::FullDiskWithoutLinks;
    QMap<QString, QString> shim;
    // The shim refuses hard links for NoLinks, NoLinksNorUnnamedFiles and FullDiskWithoutLinks. An
    // empty map means that the process runs in the plain environment, without the shim.
    if (obstacle != Obstacle::FullDisk && obstacle != Obstacle::ReadOnlyHistory)
        shim.insert(QStringLiteral("QUORVANE_FAULT_NO_LINK"), QStringLiteral("1"));
    if (obstacle == Obstacle::NoLinksNorUnnamedFiles)
        shim.insert(QStringLiteral("QUORVANE_FAULT_NO_TMPFILE"), QStringLiteral("1"));
    QStringList asUser;
    QString program = QStringLiteral(LISTCOMMAND);
    if (fullDisk) {
        if (!m_disk.emplace(m_work.path(), QStringLiteral("256k")).isMounted())
            QSKIP("cannot mount a small disk here (that needs root)");
    }
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    const QDir history(m_work.filePath(kHistoryFolderName + u'/' + kFullListFile));
    if (obstacle == Obstacle::ReadOnlyHistory) {
        // Root writes to any folder: the command runs as a user who owns the list but not the history.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (::geteuid() == 0 && setpriv.isEmpty())
            QSKIP("running as root without setpriv to become a normal user");
        QVERIFY(QDir().mkpath(history.path()));
        // Neither the owner nor others may write here, so the obstacle also holds when the tests
        // run as a normal user, while reading stays possible for keptVersions.
        QVERIFY(QFile::setPermissions(history.path(),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        if (::geteuid() == 0) {
            asUser = {setpriv, QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                      QStringLiteral("--clear-groups"), QStringLiteral("--")};
            // The user the command becomes has to pass through this folder to reach the working
            // folder, so others get read and search rights.
            QVERIFY(QFile::setPermissions(folder().dir().path(), QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ExeOwner | QFile::ReadOther |
                                                                     QFile::ExeOther));
            // The folder is given away along with the list, because putting a new file in the old
            // one's place needs write rights to the folder, not just to the file.
            for (const QString &owned : {m_work.path(), m_work.filePath(kFullListFile)})
                QCOMPARE(::chown(QFile::encodeName(owned).constData(), kNobody, kNobody), 0);
            // The command is copied in, as the folder it was built in may be closed to the other
            // user.
            program = folder().path(QStringLiteral("listcommand"));
            QVERIFY(QFile::copy(QStringLiteral(LISTCOMMAND), program));
            QVERIFY(QFile::setPermissions(program,
                                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        }
    }
    if (fullDisk) {
        // Room for the new list and nothing more.
        struct statvfs disk;
        QCOMPARE(::statvfs(QFile::encodeName(m_work.path()).constData(), &disk), 0);
        // The list's size rounded up to blocks of 4096 bytes, and one block more. A list of 45,000
        // bytes gives 49,095 / 4096 = 11, so 12 blocks stay free.
        const qint64 room = (fullListBytes().size() + 4095) / 4096 + 1;
        QVERIFY(writeBytes(m_work.filePath(QStringLiteral("filler")),
                           QByteArray((qint64(disk.f_bavail) - room) * qint64(disk.f_bsize), 'f')));
    }
    const QByteArray before = fileBytes(m_work.filePath(kFullListFile));
    const QProcessEnvironment environment =
        shim.isEmpty() ? QProcessEnvironment::systemEnvironment() : shimEnvironment(shim);

    // Two saves, each told at most once; on the full disk the first leaves no room for another.
    const int rounds = fullDisk ? 1 : 2;
    for (int round = 0; round < rounds; ++round) {
        const CommandResult result = runListCommand(m_work, saveListCommand(), environment, asUser, program);
        QVERIFY2(result.exitCode == 0, qPrintable(result.error));
        QCOMPARE(decodeText(ReadListFile(m_work, ListFileName(kFullListFile)).Names[kWorkedSlot - 1].Nickname),
                 QStringLiteral("Saved with history"));
        if (kept) {
            QCOMPARE(result.error, QString());
        } else {
            QVERIFY2(result.error.startsWith(kNotice + u'"' + kFullListFile +
                                             QStringLiteral("\" are not being kept: ") + reason),
                     qPrintable(result.error));
            QCOMPARE(result.error.count(kNotice), 1);
        }
    }
    const QList<KeptVersion> versions = keptVersions(m_work, kFullListFile);
    QCOMPARE(versions.size(), kept ? rounds : 0);
    // The last version is the oldest: of two saves, the first one kept the list as it was before
    // either.
    if (kept)
        QCOMPARE(fileBytes(versions.last().path), before);
    // Nothing half made stays in the history.
    QCOMPARE(history.entryList(QDir::Files | QDir::Hidden).size(), kept ? rounds : 0);
}

// On a disk of 1 MiB a fiftieth holds no full list: only the newest version is kept.
void HistoryTest::historyKeepsToItsShareOfTheDisk()
{
    // 1 MiB / 50 is 20,971 bytes, less than half of a full list of about 45 kB.
    if (!m_disk.emplace(m_work.path(), QStringLiteral("1m")).isMounted())
        QSKIP("cannot mount a small disk here (that needs root)");
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    for (int round = 1; round <= 3; ++round) {
        const QByteArray before = fileBytes(m_work.filePath(kFullListFile));
        QStringList command = saveListCommand();
        // Each round stores a different text, so the three saved lists differ and the one kept
        // version can be told from the earlier ones.
        command.last() += QString::number(round);
        const CommandResult result = runListCommand(m_work, command);
        QVERIFY2(result.exitCode == 0, qPrintable(result.error));
        const QList<KeptVersion> versions = keptVersions(m_work, kFullListFile);
        QCOMPARE(versions.size(), 1);
        QCOMPARE(fileBytes(versions.first().path), before);
    }
}

void HistoryTest::listSwappedAtTheSaveIsNotWritten_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("swapped for a link to a file outside") << true;
    QTest::newRow("swapped for another file") << false;
}

// The shim swaps the list during the save for a link to the notes or for another file with their
// contents. The save must notice this and stop with exit code 1, without writing through the link
// into the folder outside.
void HistoryTest::listSwappedAtTheSaveIsNotWritten()
{
    QFETCH(bool, link);
    const QDir outside(folder().path(QStringLiteral("outside")));
    QVERIFY(QDir().mkpath(outside.path()));
    const QString notes = outside.filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeBytes(notes, "a person's own notes"));
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    QVERIFY(writeBytes(m_work.filePath(kRegisterFileName), registerBytesWith(kUsedEntries)));
    const QString path = m_work.filePath(kFullListFile);
    const CommandResult result = runListCommand(
        m_work, saveListCommand(),
        shimEnvironment(
            {{QStringLiteral("QUORVANE_FAULT_SWAP"), path},
             {link ? QStringLiteral("QUORVANE_FAULT_SWAP_LINK") : QStringLiteral("QUORVANE_FAULT_SWAP_FILE"), notes}}));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.error, QStringLiteral("\"Full.lst\" was replaced while it was being saved; nothing was written."));
    // Every file as the swap left it: the notes unchanged under either name, no version kept.
    QCOMPARE(fileBytes(notes), QByteArray("a person's own notes"));
    QCOMPARE(fileBytes(path), QByteArray("a person's own notes"));
    QCOMPARE(QFileInfo(path).isSymLink(), link);
    QCOMPARE(fileBytes(m_work.filePath(kRegisterFileName)), registerBytesWith(kUsedEntries));
    QCOMPARE(keptVersions(m_work, kFullListFile).size(), 0);
    // The exact file list also rules out temporary files left behind in the working folder.
    QCOMPARE(m_work.entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{kFullListFile, kRegisterFileName}));
}

QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"
