#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include "cli/quorvanecli.h"
#include "contacts/inputerror.h"
#include "sync/listsync.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/syncedfolder.h"
#include "tests/common/workingfoldertest.h"

// What another program does to a list in step, or to its folder or its status.
enum class Change
{
    ListInPlace,
    ListReplaced,
    CardInPlace,
    CardReplaced,
    CardTouched,
    CardAdded,
    CardRemoved,
    StatusRewritten,
    StatusRemoved,
    StatusPending,
};
Q_DECLARE_METATYPE(Change)

// A list in step with its folder is passed over by the next sync, reading no card, and a list that
// any program changed since is never: the sync then does its whole work, as it always did.
class SyncStepTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void inStepIsPassedOver();
    void changeIsNeverPassedOver_data();
    void changeIsNeverPassedOver();
    void dryRun();
    void stepOfAnOlderStatus();

private:
    void setUp() override;
    QDir dir() const { return folder().dir(); }
    QDir vdir() const { return QDir(folder().path(QStringLiteral("phone"))); }
    QString statusPath() const { return dir().filePath(QStringLiteral(".Friends.lst.sync")); }
    SyncReport sync(const SyncOptions &options = {}) const
    {
        return syncList(dir(), ListName(QStringLiteral("Friends")), vdir(), options);
    }
    // quorvane-cli's output and exit status, in this process.
    QByteArray cli(const QStringList &arguments, int *status) const;
    bool stepped() const;
};

// A phone's card, vCard 3.0 with a foreign UID and two numbers.
const QByteArray kJane = "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Phone//Contacts 2.1//EN\nUID:4F3A-99B1\n"
                         "N:Doe;Jane;;;\nFN:Jane Doe\nORG:Acme Inc.\nTEL;TYPE=CELL:+41 79 123 45 67\n"
                         "TEL;TYPE=WORK,VOICE:+41 44 987 65 43\nEND:VCARD\n";

// Bytes in place of a file, keeping its time of last writing: in the file itself (the same inode)
// or in a new file renamed over it.
void rewrite(const QString &path, const QByteArray &from, const QByteArray &to, bool inPlace)
{
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.contains(from));
    bytes.replace(from, to);
    const QString written = inPlace ? path : path + QStringLiteral(".new");
    QVERIFY(writeBytes(written, bytes));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(written).constData(), times, 0), 0);
    if (!inPlace)
        QCOMPARE(::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()), 0);
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
}

void SyncStepTest::setUp()
{
    writeAnnAndBob(dir());
    QVERIFY(dir().mkdir(QStringLiteral("phone")));
    QVERIFY(writeBytes(vdir().filePath(QStringLiteral("4F3A-99B1.vcf")), kJane));
    // The first sync writes the cards and the status, which notes the step for the next one.
    const SyncReport first = sync();
    QCOMPARE(first.cardsWritten, 2);
    QVERIFY(!first.passedOver);
    QVERIFY(stepped());
}

QByteArray SyncStepTest::cli(const QStringList &arguments, int *status) const
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    *status = runQuorvaneCli(QStringList{QStringLiteral("--dir"), dir().path()} + arguments, out, out);
    return out.data();
}

bool SyncStepTest::stepped() const
{
    const QByteArrayList lines = fileBytes(statusPath()).split('\n');
    return lines.size() > 2 && lines[1].startsWith("vdir\t") && lines[1].contains("\tstep\t");
}

// Passed over, it writes nothing and says what a sync in step says; another folder is refused as
// before.
void SyncStepTest::inStepIsPassedOver()
{
    const auto before = readTreeStates(dir().path());
    const SyncReport report = sync();
    QVERIFY(report.passedOver);
    QCOMPARE(report.sent + report.taken + report.conflicts + report.left, QStringList());
    QCOMPARE(readTreeStates(dir().path()), before);
    int status = -1;
    QCOMPARE(cli({QStringLiteral("sync"), QStringLiteral("Friends"), vdir().path()}, &status),
             "Friends.lst and " + vdir().path().toUtf8() + ": in step, nothing written\n");
    QCOMPARE(status, 0);
    QCOMPARE(readTreeStates(dir().path()), before);
    QVERIFY(dir().mkdir(QStringLiteral("other")));
    QVERIFY_THROWS_EXCEPTION(InputError, syncList(dir(), ListName(QStringLiteral("Friends")),
                                                  QDir(dir().filePath(QStringLiteral("other")))));
}

void SyncStepTest::changeIsNeverPassedOver_data()
{
    QTest::addColumn<Change>("change");
    // What the sync then did: the lines it reported of changes sent and taken, and whether it
    // saved a status that says more than before.
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("statusSaved");
    QTest::newRow("list rewritten in place, same size and time") << Change::ListInPlace << 1 << true;
    QTest::newRow("list replaced, same size and time") << Change::ListReplaced << 1 << true;
    QTest::newRow("card rewritten in place, same size and time") << Change::CardInPlace << 1 << true;
    QTest::newRow("card replaced by another inode, same size and time") << Change::CardReplaced << 1 << true;
    QTest::newRow("card's mode changed") << Change::CardTouched << 0 << true;
    QTest::newRow("card added") << Change::CardAdded << 1 << true;
    QTest::newRow("card removed") << Change::CardRemoved << 1 << true;
    QTest::newRow("status rewritten") << Change::StatusRewritten << 0 << true;
    QTest::newRow("status absent") << Change::StatusRemoved << 0 << true;
    QTest::newRow("status in the making beside it") << Change::StatusPending << 0 << false;
}

void SyncStepTest::changeIsNeverPassedOver()
{
    QFETCH(Change, change);
    QFETCH(int, changes);
    QFETCH(bool, statusSaved);
    const QString list = dir().filePath(QStringLiteral("Friends.lst"));
    const QString jane = vdir().filePath(QStringLiteral("4F3A-99B1.vcf"));
    switch (change) {
    case Change::ListInPlace:
    case Change::ListReplaced:
        rewrite(list, "555 1234", "555 4321", change == Change::ListInPlace);
        break;
    case Change::CardInPlace:
    case Change::CardReplaced:
        rewrite(jane, "+41 79 123 45 67", "+41 79 765 43 21", change == Change::CardInPlace);
        break;
    case Change::CardTouched:
        QVERIFY(QFile::setPermissions(jane, QFile::ReadOwner | QFile::WriteOwner));
        break;
    case Change::CardAdded:
        QVERIFY(writeBytes(vdir().filePath(QStringLiteral("b2c1e0a4.vcf")),
                           "BEGIN:VCARD\nVERSION:3.0\nUID:b2c1e0a4\nFN:Zoe\nEND:VCARD\n"));
        break;
    case Change::CardRemoved:
        for (const QString &file : vdir().entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
            if (fileBytes(vdir().filePath(file)).contains("FN:Bob"))
                QVERIFY(QFile::remove(vdir().filePath(file)));
        }
        break;
    case Change::StatusRewritten: {
        // Bob's card dropped from it, as an older status would have it; the step line stays.
        QByteArrayList lines = fileBytes(statusPath()).split('\n');
        const qsizetype before = lines.size();
        lines.removeIf([](const QByteArray &line) { return line.startsWith("card\t") && line.contains("\tBob\t"); });
        QCOMPARE(lines.size(), before - 1);
        QVERIFY(writeBytes(statusPath(), lines.join('\n')));
        QVERIFY(stepped());
        break;
    }
    case Change::StatusRemoved:
        QVERIFY(QFile::remove(statusPath()));
        break;
    case Change::StatusPending: {
        // As a sync ended before it saved the list leaves it: the status it meant, with no step.
        QByteArrayList lines = fileBytes(statusPath()).split('\n');
        lines[1].truncate(lines[1].indexOf("\tstep\t"));
        QVERIFY(writeBytes(statusPath() + QStringLiteral(".new"), lines.join('\n')));
        break;
    }
    }
    const SyncReport report = sync();
    QVERIFY(!report.passedOver);
    QCOMPARE(report.conflicts + report.left, QStringList());
    QCOMPARE(report.sent.size() + report.taken.size(), changes);
    QCOMPARE(report.statusSaved, statusSaved);
    // Each change reached the other side.
    const QByteArray cards = [&] {
        QByteArray all;
        for (const QString &file : vdir().entryList({QStringLiteral("*.vcf")}, QDir::Files))
            all += fileBytes(vdir().filePath(file));
        return all;
    }();
    const QString names = namesAndPhones(dir(), QStringLiteral("Friends.lst"));
    if (change == Change::ListInPlace || change == Change::ListReplaced)
        QVERIFY(cards.contains("555 4321"));
    if (change == Change::CardInPlace || change == Change::CardReplaced)
        QVERIFY2(names.contains(QStringLiteral("+41 79 765 43 21")), qPrintable(names));
    if (change == Change::CardAdded)
        QVERIFY2(names.contains(QStringLiteral("Zoe")), qPrintable(names));
    if (change == Change::CardRemoved)
        QVERIFY2(!names.contains(QStringLiteral("Bob")), qPrintable(names));
    QVERIFY(!QFileInfo::exists(statusPath() + QStringLiteral(".new")));
}

// A dry run passes a list in step over as a sync does, saying so in its words; it does the whole
// work for a list changed since, and notes no step, as it writes nothing.
void SyncStepTest::dryRun()
{
    SyncOptions dry;
    dry.dryRun = true;
    int status = -1;
    const QStringList arguments{QStringLiteral("sync"), QStringLiteral("Friends"), vdir().path(),
                                QStringLiteral("--dry-run")};
    auto before = readTreeStates(dir().path());
    QVERIFY(sync(dry).passedOver);
    QCOMPARE(cli(arguments, &status),
             "Friends.lst and " + vdir().path().toUtf8() + ", a dry run: in step, nothing to write\n");
    QCOMPARE(status, 0);
    QCOMPARE(readTreeStates(dir().path()), before);

    QVERIFY(writeBytes(vdir().filePath(QStringLiteral("b2c1e0a4.vcf")),
                       "BEGIN:VCARD\nVERSION:3.0\nUID:b2c1e0a4\nFN:Zoe\nEND:VCARD\n"));
    before = readTreeStates(dir().path());
    const SyncReport report = sync(dry);
    QVERIFY(!report.passedOver);
    QCOMPARE(report.taken.size(), 1);
    QVERIFY2(report.taken.first().startsWith(QStringLiteral("would take ")), qPrintable(report.taken.first()));
    QCOMPARE(readTreeStates(dir().path()), before);

    // Nor does it note the step into a status that has none.
    QVERIFY(QFile::remove(vdir().filePath(QStringLiteral("b2c1e0a4.vcf"))));
    QByteArrayList lines = fileBytes(statusPath()).split('\n');
    lines[1].truncate(lines[1].indexOf("\tstep\t"));
    QVERIFY(writeBytes(statusPath(), lines.join('\n')));
    before = readTreeStates(dir().path());
    QVERIFY(!sync(dry).passedOver);
    QCOMPARE(readTreeStates(dir().path()), before);
    QVERIFY(!stepped());
}

// A status of an earlier version, in step, gets its step once, reported as no write; one whose
// step is out of date while nothing changed is left as it is, as a sync in step writes nothing.
void SyncStepTest::stepOfAnOlderStatus()
{
    QByteArrayList lines = fileBytes(statusPath()).split('\n');
    lines[1].truncate(lines[1].indexOf("\tstep\t"));
    QVERIFY(writeBytes(statusPath(), lines.join('\n')));
    QVERIFY(!stepped());
    const SyncReport upgraded = sync();
    QVERIFY(!upgraded.passedOver);
    QCOMPARE(upgraded.sent + upgraded.taken + upgraded.conflicts + upgraded.left, QStringList());
    QVERIFY(!upgraded.statusSaved);
    QVERIFY(stepped());
    QVERIFY(sync().passedOver);

    // The list's mode changed and changed back: its time of change is new, its bytes are not.
    const QString list = dir().filePath(QStringLiteral("Friends.lst"));
    const QFile::Permissions permissions = QFile::permissions(list);
    QVERIFY(QFile::setPermissions(list, permissions | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(list, permissions));
    const auto before = readTreeStates(dir().path());
    for (int run = 0; run < 2; ++run) {
        const SyncReport report = sync();
        QVERIFY(!report.passedOver);
        QVERIFY(!report.statusSaved);
        QCOMPARE(readTreeStates(dir().path()), before);
    }
}

QTEST_GUILESS_MAIN(SyncStepTest)
#include "tst_syncstep.moc"
