// The versions a save keeps of the file it replaces, their bound, and saves that refuse to replace
// a file other than the one they read.

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/filehistory.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "tests/common/errorof.h"
#include "tests/common/listbuilder.h"

namespace {

const QString kList = QStringLiteral("Friends.lst");

// Slot 1 of the builder is Names[0] of a ListFile, so a save that sets Names[0] can be compared
// with these bytes.
QByteArray listWithName(const QString &name)
{
    return ListBuilder().name(1, name).bytes();
}

// A version's file of the given moment, as a save long ago would have left it.
QString versionStamp(const QDateTime &moment)
{
    // The zeros are literal and pad milliseconds to six digits: 5.678 seconds end the name as
    // 05.678000. All fields have a fixed width, so the names sort as text in the order of their
    // moments.
    return moment.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss.zzz000"));
}

// What happens to the list between its read and its save.
enum class Swap
{
    Nothing,
    // The path becomes a symbolic link into another temporary folder; the file there must stay as
    // it is.
    LinkToOutsideFile,
    // The new file is a valid list under the same name, so neither its name nor its format gives
    // the swap away.
    AnotherFile,
    Removed,
};

} // namespace

// Lets a test data column hold a Swap. The macro has to stand at global scope, hence after the
// unnamed namespace.
Q_DECLARE_METATYPE(Swap)

class FileHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveKeepsTheVersionItReplaces_data();
    void saveKeepsTheVersionItReplaces();
    void versionIsALinkToTheReplacedFile();
    void pruningKeepsTheBound_data();
    void pruningKeepsTheBound();
    void endedSavesLeaveNoExtraVersion_data();
    void endedSavesLeaveNoExtraVersion();
    void saveGoesOnWithoutHistory_data();
    void saveGoesOnWithoutHistory();
    void saveReplacesOnlyTheFileItRead_data();
    void saveReplacesOnlyTheFileItRead();
    void saveThroughALinkReplacesItsTarget();
    void versionsGoInTheOrderOfKeeping_data();
    void versionsGoInTheOrderOfKeeping();

private:
    QDir dir() const { return QDir(m_dir->path()); }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Each file has its own folder of versions, named after it, inside the one history folder
    // beside the lists.
    QString historyOf(const QString &name) const { return path(kHistoryFolderName + u'/' + name); }

    // Made anew for each test and data row, so no versions carry over from one to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_notices;
};

void FileHistoryTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_notices.clear();
    // The handler captures this object, so cleanup takes it out again.
    setHistoryNotice([this](const QString &notice) { m_notices.append(notice); });
}

void FileHistoryTest::cleanup()
{
    setHistoryNotice(nullptr);
    // saveGoesOnWithoutHistory takes away write permission, without which entries in the folder
    // could not be deleted. It has to come back before the reset below removes the tree. Where no
    // such folder exists the call fails, and that is ignored.
    QFile::setPermissions(historyOf(kList), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

void FileHistoryTest::saveKeepsTheVersionItReplaces_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("a list") << kList;
    QTest::newRow("the register") << kRegisterFileName;
}

void FileHistoryTest::saveKeepsTheVersionItReplaces()
{
    QFETCH(QString, file);
    const bool isRegister = file == kRegisterFileName;
    // Reads the file afresh each time, so every save replaces exactly the file it has just read.
    // Each round changes another entry, which makes the bytes differ between rounds.
    const auto save = [&](int round) {
        if (isRegister) {
            ListRegister listRegister = ReadRegister(dir());
            listRegister.Entries[std::size_t(round)] = listRegister.holdBytes(QByteArray::number(round));
            WriteRegister(dir(), listRegister);
        } else {
            ListFile list = ReadListFile(dir(), ListFileName(file));
            list.Names[std::size_t(round)].Name = list.holdBytes(QByteArray::number(round));
            WriteListFile(dir(), ListFileName(file), list);
        }
    };
    QVERIFY(writeBytes(path(file), isRegister ? registerOf({}) : listWithName(QString())));
    // Newest first, with the file's present bytes at the front. After round 2 it holds the states
    // after 2, after 1 and the original, while the versions are the last two; hence versions[i] is
    // compared with saved[i + 1].
    QList<QByteArray> saved = {fileBytes(path(file))};
    for (int round = 1; round <= 4; ++round) {
        save(round);
        saved.prepend(fileBytes(path(file)));
        const QList<KeptVersion> versions = keptVersions(dir(), file);
        QCOMPARE(versions.size(), round);
        // Newest first, each the bytes the save after it replaced.
        for (int i = 0; i < round; ++i)
            QCOMPARE(fileBytes(versions[i].path), saved[i + 1]);
        // In round 1 the first and the last are the same version, so no order can be asked of
        // them.
        QVERIFY(versions.first().id > versions.last().id || round == 1);
    }
    // The folder's own listing still shows only the file and the hidden history folder.
    QCOMPARE(dir().entryList(QDir::Files), QStringList{file});
    // A notice would mean that keeping a version had failed.
    QCOMPARE(m_notices, QStringList());
}

void FileHistoryTest::versionIsALinkToTheReplacedFile()
{
    QVERIFY(writeBytes(path(kList), listWithName(QStringLiteral("Ann"))));
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path(kList)).constData(), &before), 0);
    // The list is saved unchanged, and the file it replaces is kept all the same.
    WriteListFile(dir(), ListFileName(kList), ReadListFile(dir(), ListFileName(kList)));
    const QList<KeptVersion> versions = keptVersions(dir(), kList);
    QCOMPARE(versions.size(), 1);
    struct stat kept;
    QCOMPARE(::stat(QFile::encodeName(versions.first().path).constData(), &kept), 0);
    // The same inode shows that the old file was linked into the history, not copied.
    QCOMPARE(kept.st_ino, before.st_ino);
    // The list's path now leads to a new file, so the history entry is the only link left to the
    // old one.
    QCOMPARE(kept.st_nlink, nlink_t(1));
}

void FileHistoryTest::pruningKeepsTheBound_data()
{
    QTest::addColumn<int>("oldVersions"); // replaced more than the kept days ago
    QTest::addColumn<int>("recentVersions");
    QTest::addColumn<int>("kept");
    // 10 old, 5 recent and the one just replaced make 16: age alone removes nothing while the
    // number is within the bound.
    QTest::newRow("fewer than the kept versions") << 10 << 5 << 16;
    // The version just replaced counts towards the bound, so 21 of the old ones go.
    QTest::newRow("old versions beyond the kept number") << kKeptVersions + 20 << 0 << kKeptVersions;
    // Versions within the kept days stay even beyond the number: the 20 extra and the one just
    // replaced.
    QTest::newRow("recent versions beyond the kept number") << 0 << kKeptVersions + 20 << kKeptVersions + 21;
    // The recent ones already exceed the number, so all 30 old ones go.
    QTest::newRow("old and recent beyond the kept number") << 30 << kKeptVersions + 5 << kKeptVersions + 6;
}

void FileHistoryTest::pruningKeepsTheBound()
{
    QFETCH(int, oldVersions);
    QFETCH(int, recentVersions);
    QFETCH(int, kept);
    QVERIFY(writeBytes(path(kList), listWithName(QStringLiteral("Ann"))));
    QVERIFY(QDir().mkpath(historyOf(kList)));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList made;
    // The old versions lie a day beyond the kept days and the recent ones below a day within them,
    // so the time the test takes cannot move one across the limit. Steps of a second give each its
    // own name.
    for (int i = 0; i < oldVersions; ++i)
        made.append(versionStamp(now.addDays(-kKeptDays - 1).addSecs(-i)));
    for (int i = 0; i < recentVersions; ++i)
        made.append(versionStamp(now.addDays(-kKeptDays + 1).addSecs(i)));
    for (const QString &stamp : made)
        QVERIFY(writeBytes(historyOf(kList) + u'/' + stamp, listWithName(stamp)));
    // The old stamps were made from newest to oldest; the index at the end needs the oldest first.
    std::sort(made.begin(), made.end());

    WriteListFile(dir(), ListFileName(kList), ReadListFile(dir(), ListFileName(kList)));
    const QList<KeptVersion> versions = keptVersions(dir(), kList);
    QCOMPARE(versions.size(), kept);
    // The newest is the one just replaced, and what went was the oldest.
    QCOMPARE(fileBytes(versions.first().path), listWithName(QStringLiteral("Ann")));
    // One of the kept versions is the file just replaced, which is not in made, so kept - 1 of
    // made remain. With 15 made and 16 kept the index is 0, the oldest of all.
    QCOMPARE(versions.last().id, made[made.size() - kept + 1]);
}

void FileHistoryTest::endedSavesLeaveNoExtraVersion_data()
{
    QTest::addColumn<int>("endedSaves");    // each ended after it kept the list and before it replaced it
    QTest::addColumn<bool>("olderVersion"); // whether a version from before them is kept too
    QTest::newRow("one ended save") << 1 << false;
    QTest::newRow("three ended saves") << 3 << false;
    QTest::newRow("three ended saves above a version") << 3 << true;
}

void FileHistoryTest::endedSavesLeaveNoExtraVersion()
{
    QFETCH(int, endedSaves);
    QFETCH(bool, olderVersion);
    QVERIFY(writeBytes(path(kList), listWithName(QStringLiteral("Ann"))));
    QVERIFY(QDir().mkpath(historyOf(kList)));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (olderVersion)
        QVERIFY(
            writeBytes(historyOf(kList) + u'/' + versionStamp(now.addSecs(-100)), listWithName(QStringLiteral("Old"))));
    // A hard link to the current list is what a save leaves when it ends between keeping and
    // replacing. The stamps are a second apart, 10 seconds back at most, and so newer than the
    // older version at 100 seconds.
    for (int i = 0; i < endedSaves; ++i)
        QCOMPARE(::link(QFile::encodeName(path(kList)).constData(),
                        QFile::encodeName(historyOf(kList) + u'/' + versionStamp(now.addSecs(i - 10))).constData()),
                 0);
    // Links of the list itself are no versions yet.
    QCOMPARE(keptVersions(dir(), kList).size(), olderVersion ? 1 : 0);

    // Once the list is replaced, all the links left behind would show the same old file as
    // separate versions; just one of them may remain.
    WriteListFile(dir(), ListFileName(kList), ReadListFile(dir(), ListFileName(kList)));
    const QList<KeptVersion> versions = keptVersions(dir(), kList);
    QCOMPARE(versions.size(), olderVersion ? 2 : 1);
    QCOMPARE(fileBytes(versions.first().path), listWithName(QStringLiteral("Ann")));
    // Counts the entries on disk, hidden ones too, so surplus links must be deleted and not just
    // left out of keptVersions.
    QCOMPARE(QDir(historyOf(kList)).entryList(QDir::Files | QDir::Hidden).size(), versions.size());
}

void FileHistoryTest::saveGoesOnWithoutHistory_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("reason");
    QTest::newRow("history folder is a file")
        << QStringLiteral("a file in the way") << QStringLiteral("Not a directory");
    QTest::newRow("history folder is read-only") << QStringLiteral("read-only") << QStringLiteral("Permission denied");
}

void FileHistoryTest::saveGoesOnWithoutHistory()
{
    QFETCH(QString, blocked);
    QFETCH(QString, reason);
    QVERIFY(writeBytes(path(kList), listWithName(QStringLiteral("Ann"))));
    if (blocked == u"read-only") {
        // Permission bits do not stop root, so the save would keep its version and no notice would
        // come.
        if (::geteuid() == 0)
            QSKIP("root writes to a read-only folder (tests/reliability tests it as another user)");
        QVERIFY(QDir().mkpath(historyOf(kList)));
        // Reading and entering stay allowed, so the folder can still be listed; only adding a
        // version fails.
        QVERIFY(QFile::setPermissions(historyOf(kList), QFile::ReadOwner | QFile::ExeOwner));
    } else {
        // A plain file takes the name of the history folder, so no folder for the list can be made
        // under it.
        QVERIFY(writeBytes(path(kHistoryFolderName), "mine"));
    }
    // Both saves must reach the list itself, the second one after the history has already failed.
    for (const QString &name : {QStringLiteral("Bob"), QStringLiteral("Cy")}) {
        ListFile list = ReadListFile(dir(), ListFileName(kList));
        list.Names[0].Name = list.holdBytes(name.toLatin1());
        WriteListFile(dir(), ListFileName(kList), list);
        QCOMPARE(fileBytes(path(kList)), listWithName(name));
    }
    // Told once, for both saves, saying why.
    QCOMPARE(m_notices.size(), 1);
    QVERIFY2(m_notices.first().startsWith(QStringLiteral("Earlier versions of \"Friends.lst\" are not being kept")) &&
                 m_notices.first().contains(reason),
             qPrintable(m_notices.first()));
    QCOMPARE(keptVersions(dir(), kList).size(), 0);
}

void FileHistoryTest::saveReplacesOnlyTheFileItRead_data()
{
    QTest::addColumn<Swap>("swap");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing changed") << Swap::Nothing << true;
    QTest::newRow("swapped for a link to a file outside") << Swap::LinkToOutsideFile << false;
    QTest::newRow("swapped for another file") << Swap::AnotherFile << false;
    QTest::newRow("removed") << Swap::Removed << false;
}

void FileHistoryTest::saveReplacesOnlyTheFileItRead()
{
    QFETCH(Swap, swap);
    QFETCH(bool, saved);
    QTemporaryDir outside;
    const QString notes = outside.filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeBytes(notes, "my notes"));
    QVERIFY(writeBytes(path(kList), listWithName(QStringLiteral("Ann"))));
    // Read before the swap: WriteListFile gets this list back and must notice that its path no
    // longer holds the file it was read from.
    ListFile list = ReadListFile(dir(), ListFileName(kList));
    list.Names[1].Name = list.holdBytes("Bob");
    switch (swap) {
    case Swap::Nothing:
        break;
    case Swap::LinkToOutsideFile:
        QVERIFY(QFile::remove(path(kList)) && QFile::link(notes, path(kList)));
        break;
    case Swap::AnotherFile:
        QVERIFY(QFile::remove(path(kList)) && writeBytes(path(kList), listWithName(QStringLiteral("Other"))));
        break;
    case Swap::Removed:
        QVERIFY(QFile::remove(path(kList)));
        break;
    }
    // Taken after the swap, so it is the content now at the path that a refused save has to leave
    // alone.
    const QByteArray before = fileBytes(path(kList));
    const Failure failure = failureOf([&] { WriteListFile(dir(), ListFileName(kList), list); });
    // The kind is empty when nothing was thrown.
    QCOMPARE(failure.kind.has_value(), !saved);
    // Checked in every row, though only the link leads to this file: writing through it would show
    // here.
    QCOMPARE(fileBytes(notes), QByteArray("my notes"));
    if (saved) {
        QCOMPARE(fileBytes(path(kList)), listFileBytes(list));
        return;
    }
    QCOMPARE(failure.kind, StorageError::Kind::Replaced);
    // The middle of the message is left open, as it may differ with what happened to the file.
    QVERIFY2(failure.message.startsWith(quoted(kList) + QStringLiteral(" was ")) &&
                 failure.message.endsWith(QStringLiteral("while it was being saved; nothing was written.")),
             qPrintable(failure.message));
    QCOMPARE(fileBytes(path(kList)), before);
    // The link must still be a link, neither replaced by a list nor followed.
    QCOMPARE(QFileInfo(path(kList)).isSymLink(), swap == Swap::LinkToOutsideFile);
    // A refused save adds nothing to the history either.
    QCOMPARE(keptVersions(dir(), kList).size(), 0);
    // Hidden and system entries are listed too, so a temporary file left by the refused save would
    // show.
    QCOMPARE(dir().entryList(QDir::Files | QDir::Hidden | QDir::System),
             swap == Swap::Removed ? QStringList() : QStringList{kList});
}

void FileHistoryTest::saveThroughALinkReplacesItsTarget()
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(kList);
    QVERIFY(writeBytes(target, listWithName(QStringLiteral("Ann"))));
    // The link is there before the list is read, so it is no swap and the save has to go through.
    QVERIFY(QFile::link(target, path(kList)));
    ListFile list = ReadListFile(dir(), ListFileName(kList));
    list.Names[1].Name = list.holdBytes("Bob");
    WriteListFile(dir(), ListFileName(kList), list);
    // The new bytes go to the target, and the link in the folder stays a link.
    QVERIFY(QFileInfo(path(kList)).isSymLink());
    QCOMPARE(fileBytes(target), listFileBytes(list));
    // The target is on the same file system here, so its version is a link again.
    const QList<KeptVersion> versions = keptVersions(dir(), kList);
    // The version is found under the folder that holds the link, not under that of the target.
    QCOMPARE(versions.size(), 1);
    QCOMPARE(fileBytes(versions.first().path), listWithName(QStringLiteral("Ann")));
}

void FileHistoryTest::versionsGoInTheOrderOfKeeping_data()
{
    QTest::addColumn<int>("oldVersions"); // named by their moments alone, as before numbers
    QTest::addColumn<int>("saves");
    // More than one walk of the folder hands out; a moment in the future named by an older program
    // or a clock set back.
    QTest::newRow("a few") << 3 << 2;
    QTest::newRow("more than a walk holds") << 2500 << 3;
}

void FileHistoryTest::versionsGoInTheOrderOfKeeping()
{
    QFETCH(int, oldVersions);
    QFETCH(int, saves);
    QVERIFY(QDir().mkpath(historyOf(kList)));
    // Old versions, the last of them dated long after every save here.
    QStringList expected;
    // Within the kept days, so that pruning keeps them all.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < oldVersions; ++i) {
        // The last old version is dated 50 years ahead. Prepending gives newest first: for three
        // versions, the future one, then start plus 1 second, then start.
        const QString name = versionStamp(i + 1 == oldVersions ? start.addYears(50) : start.addSecs(i));
        QVERIFY(writeBytes(historyOf(kList) + u'/' + name, listWithName(QString::number(i))));
        expected.prepend(name);
    }
    QVERIFY(writeBytes(path(kList), listWithName(QStringLiteral("Saved 0"))));
    // Round 1 replaces "Saved 0", so the list always holds the number of the last save, and the
    // newest version the number before it.
    for (int round = 1; round <= saves; ++round) {
        ListFile list = ReadListFile(dir(), ListFileName(kList));
        list.Names[0].Name = list.holdBytes(QStringLiteral("Saved %1").arg(round).toLatin1());
        WriteListFile(dir(), ListFileName(kList), list);
    }
    const QList<KeptVersion> versions = keptVersions(dir(), kList);
    QCOMPARE(versions.size(), oldVersions + saves);
    // The newest kept is the list as the last save found it, whatever the names' moments say.
    for (int i = 0; i < saves; ++i) {
        // With 2 saves, versions[0] holds "Saved 1" and versions[1] holds "Saved 0".
        QCOMPARE(fileBytes(versions[i].path), listWithName(QStringLiteral("Saved %1").arg(saves - 1 - i)));
        // New ids begin with a ten-digit count, 0000000002 before 0000000001 here. Old ids begin
        // with the year, so sorting all ids as plain text would put the old ones first.
        QCOMPARE(versions[i].id.left(10), QString::number(saves - i).rightJustified(10, u'0'));
    }
    QStringList older;
    for (qsizetype i = saves; i < versions.size(); ++i)
        older.append(versions[i].id);
    // Among themselves the old versions still go by their moments, with the future one at their
    // head but below every numbered one.
    QCOMPARE(older, expected);
    // "1" means the first counted from the newest, not the version whose own number is 1, which is
    // the oldest of the numbered ones.
    QCOMPARE(findVersion(dir(), kList, QStringLiteral("1")).id, versions.first().id);
}

QTEST_GUILESS_MAIN(FileHistoryTest)
#include "tst_filehistory.moc"
