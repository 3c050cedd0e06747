// A sync ended before each of its steps in turn, or stopped by a full disk, and then run twice:
// the first run finishes it, with every contact once in the list and once in the folder, none
// doubled and none left out, and the second run writes nothing.

#include <QtTest>

#include "tests/common/clirun.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/syncedfolder.h"
#include "tests/common/workingfoldertest.h"

namespace {

// A phone's card as a phone app puts it.
QByteArray phoneCard(const QByteArray &uid, const QByteArray &name, const QByteArray &phone)
{
    return "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Phone//Contacts 2.1//EN\nUID:" + uid + "\nN:;" + name +
           ";;;\nFN:" + name + "\nORG:Acme Inc.\nBDAY:1990-04-01\nTEL;TYPE=CELL:" + phone +
           "\nX-PHONE-RINGTONE:bells\nEND:VCARD\n";
}

// The names of a list, sorted.
QStringList listed(const QDir &work, const QString &fileName)
{
    const ListFile list = ReadListFile(work, ListFileName(fileName));
    QStringList names;
    for (const NameRecord &record : list.Names) {
        if (!record.Name.isEmpty())
            names.append(text(record.Name));
    }
    names.sort();
    return names;
}

// The FN of every card of a folder, sorted; a UID found twice is named as such.
QStringList carded(const QDir &folder)
{
    QStringList names;
    QStringList uids;
    for (const QString &file : folder.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        const QByteArray card = fileBytes(folder.filePath(file)).replace("\r\n", "\n");
        const auto value = [&](const QByteArray &property) {
            const qsizetype at = card.indexOf("\n" + property + ":") + property.size() + 2;
            return QString::fromUtf8(card.mid(at, card.indexOf('\n', at) - at));
        };
        names.append(value("FN"));
        if (uids.contains(value("UID")))
            names.append(QStringLiteral("(a second card of UID %1)").arg(value("UID")));
        uids.append(value("UID"));
    }
    names.sort();
    return names;
}

} // namespace

class KilledSyncTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void killedBeforeEachStep_data();
    void killedBeforeEachStep();
    void stoppedByAFullDisk_data();
    void stoppedByAFullDisk();

private:
    // quorvane-cli in trial/work, in environment; its exit code, or -1 when it was killed.
    static int cli(const QString &trial, const QStringList &arguments,
                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // The two runs after the one that was ended: the first finishes it, the second writes nothing.
    void finishedByTheNextRuns(const QString &trial, const QStringList &arguments);

    // The folders of a trial as the run to be ended finds them.
    static void prepare(const QString &trial);
};

// Friends (Ann, Bob, Cy) and Club (Cleo) in step with their folders; then the phone deletes Bob's
// card and adds Zoe's and Yan's, and the list deletes Cy: the run frees two slots and fills them.
// Made anew for every trial: a copy would give every card a new stamp, as a card rewritten.
void KilledSyncTest::prepare(const QString &trial)
{
    const QDir work(trial + QStringLiteral("/work"));
    QVERIFY(work.mkpath(QStringLiteral(".")));
    ListBuilder()
        .name(1, QStringLiteral("Ann"))
        .details(1, {QStringLiteral("Annie"), {}, {}, QStringLiteral("555 1234")})
        .name(2, QStringLiteral("Bob"))
        .name(3, QStringLiteral("Cy"))
        .writeTo(work, QStringLiteral("Friends.lst"));
    ListBuilder().name(1, QStringLiteral("Cleo")).writeTo(work, QStringLiteral("Club.lst"));
    QVERIFY(writeBytes(work.filePath(QStringLiteral("Lists.dat")), registerOf({"Friends", "Club"})));
    QCOMPARE(cli(trial, {"sync", "--all", "../books"}), 0);
    const QDir friends(trial + QStringLiteral("/books/Friends"));
    const QDir club(trial + QStringLiteral("/books/Club"));
    QVERIFY(writeBytes(club.filePath(QStringLiteral("dd01.vcf")), phoneCard("dd01", "Dora", "+41 79 000 00 04")));
    QCOMPARE(cli(trial, {"sync", "--all", "../books"}), 0);

    for (const QString &file : friends.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        if (fileBytes(friends.filePath(file)).contains("FN:Bob"))
            QVERIFY(QFile::remove(friends.filePath(file)));
    }
    QVERIFY(writeBytes(friends.filePath(QStringLiteral("aa01.vcf")), phoneCard("aa01", "Zoe", "+41 79 000 00 01")));
    QVERIFY(writeBytes(friends.filePath(QStringLiteral("aa02.vcf")), phoneCard("aa02", "Yan", "+41 79 000 00 02")));
    ListFile list = ReadListFile(work, ListFileName(QStringLiteral("Friends.lst")));
    list.Names[2] = NameRecord();
    WriteListFile(work, ListFileName(QStringLiteral("Friends.lst")), list);
    QVERIFY(writeBytes(club.filePath(QStringLiteral("dd02.vcf")), phoneCard("dd02", "Cleo", "+41 79 000 00 05")));
}

int KilledSyncTest::cli(const QString &trial, const QStringList &arguments, const QProcessEnvironment &environment)
{
    CliSettings settings;
    settings.environment = environment;
    return runCliBytes(QStringLiteral(QUORVANE_CLI), trial + QStringLiteral("/work"), arguments, settings).status;
}

void KilledSyncTest::finishedByTheNextRuns(const QString &trial, const QStringList &arguments)
{
    QCOMPARE(cli(trial, arguments), 0);
    const QDir work(trial + QStringLiteral("/work"));
    const QStringList friends{"Ann", "Yan", "Zoe"};
    QCOMPARE(listed(work, QStringLiteral("Friends.lst")), friends);
    QCOMPARE(carded(QDir(trial + QStringLiteral("/books/Friends"))), friends);
    if (arguments.contains(QStringLiteral("--all"))) {
        // Two people of one name stay two: the list names the second one apart.
        QCOMPARE(listed(work, QStringLiteral("Club.lst")), QStringList({"Cleo", "Cleo (2)", "Dora"}));
        QCOMPARE(carded(QDir(trial + QStringLiteral("/books/Club"))), QStringList({"Cleo", "Cleo", "Dora"}));
    }
    const auto before = readTreeStates(trial);
    QCOMPARE(cli(trial, arguments), 0);
    QCOMPARE(readTreeStates(trial), before);
}

void KilledSyncTest::killedBeforeEachStep_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("sync LIST DIR") << QStringList{"sync", "Friends", "../books/Friends"};
    QTest::newRow("sync --all") << QStringList{"sync", "--all", "../books"};
}

void KilledSyncTest::killedBeforeEachStep()
{
    QFETCH(QStringList, arguments);
    int step = 1;
    for (;; ++step) {
        const QString trial = folder().path(QStringLiteral("%1-%2").arg(QTest::currentDataTag()).arg(step));
        prepare(trial);
        if (QTest::currentTestFailed())
            return;
        const int status = cli(trial, arguments,
                               shimEnvironment({{QStringLiteral("QUORVANE_FAULT_FOLDER"), trial},
                                                {QStringLiteral("QUORVANE_KILL_AT_STEP"), QString::number(step)}}));
        finishedByTheNextRuns(trial, arguments);
        if (QTest::currentTestFailed()) {
            qWarning("killed before step %d", step);
            return;
        }
        QDir(trial).removeRecursively();
        // A run that ends of itself had fewer steps than this one: each was tried.
        if (status != -1)
            break;
        QCOMPARE_LT(step, 1000);
    }
    // Cards, the list, its history, the pending status and the status: steps enough to matter.
    QVERIFY2(step > 10, qPrintable(QString::number(step)));
    qInfo("ended before each of its %d steps, each followed by two runs", step - 1);
}

void KilledSyncTest::stoppedByAFullDisk_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("offset");
    // The list's folder full: the list, its history and the status cannot be saved; the cards'
    // folder full: no card can be written.
    QTest::newRow("lists' folder, every write") << "work"
                                                << "write" << 0;
    QTest::newRow("lists' folder, past the first 4 KiB") << "work"
                                                         << "write" << 4096;
    QTest::newRow("lists' folder, fdatasync") << "work"
                                              << "fdatasync" << 0;
    QTest::newRow("cards' folder, every write") << "books"
                                                << "write" << 0;
}

void KilledSyncTest::stoppedByAFullDisk()
{
    QFETCH(QString, folder);
    QFETCH(QString, call);
    QFETCH(int, offset);
    const QString trial = this->folder().path(QStringLiteral("full-") + QString::fromUtf8(QTest::currentDataTag()));
    prepare(trial);
    if (QTest::currentTestFailed())
        return;
    const QStringList arguments{"sync", "--all", "../books"};
    cli(trial, arguments,
        shimEnvironment({{QStringLiteral("QUORVANE_FAULT_FOLDER"), trial + u'/' + folder},
                         {QStringLiteral("QUORVANE_FAULT_CALL"), call},
                         {QStringLiteral("QUORVANE_FAULT_OFFSET"), QString::number(offset)},
                         {QStringLiteral("QUORVANE_FAULT_ERRNO"), QString::number(ENOSPC)}}));
    finishedByTheNextRuns(trial, arguments);
}

QTEST_GUILESS_MAIN(KilledSyncTest)
#include "tst_killedsync.moc"
