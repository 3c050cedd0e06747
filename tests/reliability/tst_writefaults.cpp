// Saves while writes and syncs fail, as on a full or failing disk: every save must report the
// error and leave each file byte for byte as it was (or, once a file has taken its place, as saved).
// And reads that a file system refuses while a file is open without blocking, which must not fail.

#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <sys/statvfs.h>
#include <unistd.h>

#include "storage/listfile.h"
#include "tests/common/folderfiles.h"
#include "tests/common/workingfoldertest.h"
#include "tests/reliability/fixture.h"

namespace {

// SaveList rewrites the full list, RegisterList the register alone, and AddList writes a new list
// and then the register.
const QStringList kSaveList = {QStringLiteral("SaveList"), kFullListFile, kWorkedName,
                               QStringLiteral("Saved under a write fault")};
const QStringList kRegisterList = {QStringLiteral("RegisterList"), QStringLiteral("Added")};
const QStringList kAddList = {QStringLiteral("AddList"), QStringLiteral("Fresh")};
constexpr int kUsedEntries = 97;
constexpr qint64 kPage = 4096;

void putStartingFiles(const QDir &folder)
{
    QVERIFY(writeBytes(folder.filePath(kFullListFile), fullListBytes()));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("Lists.dat")), registerBytesWith(kUsedEntries)));
}

// What the command leaves when nothing fails, from a copy of the starting files.
FolderFiles savedFiles(const QStringList &command, const QDir &scratch)
{
    putStartingFiles(scratch);
    const CommandResult result = runListCommand(scratch, command);
    if (result.exitCode != 0)
        qFatal("%s fails without a fault: %s", qPrintable(command.first()), qPrintable(result.error));
    return readFolderFiles(scratch);
}

// The environment that runs a command with the shim making call fail in folder.
QProcessEnvironment faultEnvironment(const QDir &folder, const QString &call)
{
    return shimEnvironment(
        {{QStringLiteral("QUORVANE_FAULT_FOLDER"), folder.path()}, {QStringLiteral("QUORVANE_FAULT_CALL"), call}});
}

} // namespace

class WriteFaultsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void failingCallKeepsFiles_data();
    void failingCallKeepsFiles();
    void fullDiskKeepsFiles_data();
    void fullDiskKeepsFiles();
    void refusedNonBlockingReadsAreRetried_data();
    void refusedNonBlockingReadsAreRetried();

private:
    void setUp() override;
    void tearDown() override;
    QDir m_work;
    QDir m_scratch;
    std::optional<SmallDisk> m_disk;
};

void WriteFaultsTest::setUp()
{
    const QDir root(QFileInfo(folder().dir().path()).canonicalFilePath());
    QVERIFY(root.mkdir(QStringLiteral("work")) && root.mkdir(QStringLiteral("scratch")));
    m_work = QDir(root.filePath(QStringLiteral("work")));
    m_scratch = QDir(root.filePath(QStringLiteral("scratch")));
}

void WriteFaultsTest::tearDown()
{
    m_disk.reset();
}

void WriteFaultsTest::failingCallKeepsFiles_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("call");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("keepsOld");
    QTest::addColumn<bool>("noTmpFile");

    const struct
    {
        QStringList command;
        qint64 size;
    } saves[] = {
        {kSaveList, fullListBytes().size()},
        {kRegisterList, registerBytesWith(kUsedEntries).size()},
        {kAddList, listFileBytes(NewListFile()).size()},
    };
    const struct
    {
        const char *call;
        int error;
        const char *label;
    } writeFaults[] = {{"write", ENOSPC, "ENOSPC"}, {"write", EIO, "EIO"}, {"short-write", ENOSPC, "ENOSPC"}};
    // Where no unnamed files can be made the file is named from the start: one fault of each kind
    // shows that the name goes with a failed save.
    for (const bool noTmpFile : {false, true}) {
        const char *where = noTmpFile ? " without unnamed files" : "";
        for (const auto &save : saves) {
            const QByteArray name = save.command.first().toLatin1();
            const char *command = name.constData();
            QTest::addRow("%s%s, no fault", command, where)
                << save.command << QStringLiteral("none") << qint64(0) << 0 << false << noTmpFile;
            for (qint64 offset = 0; offset < save.size; offset += 512) {
                for (const auto &fault : writeFaults) {
                    if (!noTmpFile || (offset == 512 && fault.error == EIO) || (offset == 0 && fault.error == ENOSPC))
                        QTest::addRow("%s%s, %s %s at byte %lld", command, where, fault.call, fault.label, offset)
                            << save.command << QString::fromLatin1(fault.call) << offset << fault.error << true
                            << noTmpFile;
                }
            }
            QTest::addRow("%s%s, fdatasync EIO", command, where)
                << save.command << QStringLiteral("fdatasync") << qint64(0) << EIO << true << noTmpFile;
            // Only the folder is synced with fsync, once the new file has taken the old one's place.
            QTest::addRow("%s%s, fsync EIO", command, where)
                << save.command << QStringLiteral("fsync") << qint64(0) << EIO << false << noTmpFile;
        }
    }
}

void WriteFaultsTest::failingCallKeepsFiles()
{
    QFETCH(QStringList, command);
    QFETCH(QString, call);
    QFETCH(qint64, offset);
    QFETCH(int, error);
    QFETCH(bool, keepsOld);
    QFETCH(bool, noTmpFile);
    putStartingFiles(m_work);
    const FolderFiles before = readFolderFiles(m_work);
    const FolderFiles saved = savedFiles(command, m_scratch);

    QProcessEnvironment environment = faultEnvironment(m_work, call);
    environment.insert(QStringLiteral("QUORVANE_FAULT_OFFSET"), QString::number(offset));
    environment.insert(QStringLiteral("QUORVANE_FAULT_ERRNO"), QString::number(error));
    if (noTmpFile)
        environment.insert(QStringLiteral("QUORVANE_FAULT_NO_TMPFILE"), QStringLiteral("1"));
    const CommandResult result = runListCommand(m_work, command, environment);
    const FolderFiles after = readFolderFiles(m_work);

    if (call == QLatin1String("none")) {
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(after, saved);
        return;
    }
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.error.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(result.error));
    if (keepsOld)
        QCOMPARE(after, before);
    else
        QVERIFY2(filesNeitherOldNorNew(before, saved, after).isEmpty(),
                 qPrintable(filesNeitherOldNorNew(before, saved, after)));
}

void WriteFaultsTest::fullDiskKeepsFiles_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<qint64>("freePages");
    QTest::addColumn<bool>("succeeds");
    // Each free page more lets the save's write get further before the disk is full.
    const qint64 listPages = (fullListBytes().size() + kPage - 1) / kPage;
    for (qint64 pages = 0; pages < listPages; ++pages)
        QTest::addRow("SaveList with %lld pages free", pages) << kSaveList << pages << false;
    QTest::newRow("SaveList with room") << kSaveList << listPages + 1 << true;
    QTest::newRow("RegisterList with no page free") << kRegisterList << qint64(0) << false;
    QTest::newRow("RegisterList with room") << kRegisterList << qint64(2) << true;
    // The new list takes three pages; with those free the register is the save that fails.
    for (qint64 pages = 0; pages <= 3; ++pages)
        QTest::addRow("AddList with %lld pages free", pages) << kAddList << pages << false;
    QTest::newRow("AddList with room") << kAddList << qint64(6) << true;
}

void WriteFaultsTest::fullDiskKeepsFiles()
{
    QFETCH(QStringList, command);
    QFETCH(qint64, freePages);
    QFETCH(bool, succeeds);
    if (!m_disk.emplace(m_work.path(), QStringLiteral("256k")).isMounted())
        QSKIP("cannot mount a small disk here (that needs root)");
    putStartingFiles(m_work);
    const FolderFiles saved = savedFiles(command, m_scratch);

    struct statvfs disk;
    QCOMPARE(::statvfs(QFile::encodeName(m_work.path()).constData(), &disk), 0);
    QVERIFY(writeBytes(m_work.filePath(QStringLiteral("filler")),
                       QByteArray(qint64(disk.f_bavail) * disk.f_bsize - freePages * kPage, 'f')));
    QCOMPARE(::statvfs(QFile::encodeName(m_work.path()).constData(), &disk), 0);
    QCOMPARE(qint64(disk.f_bavail), freePages);
    const FolderFiles before = readFolderFiles(m_work);

    const CommandResult result = runListCommand(m_work, command);
    const FolderFiles after = readFolderFiles(m_work);
    QCOMPARE(result.exitCode, succeeds ? 0 : 1);
    if (!succeeds)
        QVERIFY2(result.error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(result.error));
    FolderFiles savedWithFiller = saved;
    savedWithFiller.insert(QStringLiteral("filler"), before.value(QStringLiteral("filler")));
    QVERIFY2(filesNeitherOldNorNew(before, savedWithFiller, after).isEmpty(),
             qPrintable(filesNeitherOldNorNew(before, savedWithFiller, after)));
    // A failed Add List takes its new list away again, whichever of its two saves failed.
    QCOMPARE(after, succeeds ? savedWithFiller : before);
    // Nothing of a failed save stays behind to fill the disk.
    QCOMPARE(::statvfs(QFile::encodeName(m_work.path()).constData(), &disk), 0);
    if (!succeeds)
        QCOMPARE(qint64(disk.f_bavail), freePages);
}

void WriteFaultsTest::refusedNonBlockingReadsAreRetried_data()
{
    QTest::addColumn<QStringList>("command");
    // Each reads a file before it saves: the list, the register, or both.
    QTest::newRow("SaveList") << kSaveList;
    QTest::newRow("AddAlias") << QStringList{QStringLiteral("AddAlias"), kFullListFile, kWorkedName,
                                             QStringLiteral("Read again")};
    QTest::newRow("RegisterList") << kRegisterList;
    QTest::newRow("AddList") << kAddList;
}

void WriteFaultsTest::refusedNonBlockingReadsAreRetried()
{
    QFETCH(QStringList, command);
    putStartingFiles(m_work);
    const FolderFiles saved = savedFiles(command, m_scratch);

    const CommandResult result =
        runListCommand(m_work, command, faultEnvironment(m_work, QStringLiteral("nonblocking-read")));
    QVERIFY2(result.exitCode == 0, qPrintable(result.error));
    QCOMPARE(readFolderFiles(m_work), saved);
}

QTEST_GUILESS_MAIN(WriteFaultsTest)
#include "tst_writefaults.moc"
