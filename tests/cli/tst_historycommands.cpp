/*
 * Checks how the program reports the versions kept of a list or of the register and how it brings
 * them back. Tests build lists in memory and save them through save(), whose first call just
 * creates the file, so that n saves leave n - 1 kept versions. The program then runs as a process
 * of its own on the same folder, and its output, its exit status and the files on disk are
 * compared. Versions are addressed by their id or by their place counted from the newest, which is
 * 1. As a restore is itself a save, it adds a version too, and the tests follow that count.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "storage/filehistory.h"
#include "storage/listregister.h"
#include "storage/parsebytes.h"
#include "tests/common/clirun.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// quorvane-cli history and restore, run as a process on lists saved in a real folder.
class HistoryCommandsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void historySaysWhatChanged_data();
    void historySaysWhatChanged();
    void historyAsJson();
    void historySaysWhatMadeEachVersion();
    void historySaysWhatMadeTheOldestVersion_data();
    void historySaysWhatMadeTheOldestVersion();
    void importKeepsAVersion();
    void importSaysOnceWhenNoVersionIsKept();
    void restoreCanBeUndone();
    void registerHistoryAndRestore();
    void restoreName_data();
    void restoreName();
    void restoreRefusedChangesNothing_data();
    void restoreRefusedChangesNothing();

private:
    using Run = CliRun;
    // Runs the program in the test's folder, so that relative names such as bob.csv or cards are
    // found there.
    Run runCli(const QStringList &arguments) const;
    QDir dir() const { return folder().dir(); }
    QString path(const QString &name) const { return folder().path(name); }
    // Saves bytes as Friends.lst the way every command saves, keeping the list it replaces.
    void save(const QByteArray &bytes) const;
    FolderFiles snapshot() const { return readTreeFiles(folder().dir().path()); }
};

namespace {

const QString kList = QStringLiteral("Friends.lst");

QStringList aliasesBoAndCy()
{
    return {QStringLiteral("Bo"), QStringLiteral("Cy")};
}

} // namespace

HistoryCommandsTest::Run HistoryCommandsTest::runCli(const QStringList &arguments) const
{
    return runCliIn(QStringLiteral(QUORVANE_CLI), folder().dir().path(), arguments);
}

void HistoryCommandsTest::save(const QByteArray &bytes) const
{
    // With no list yet there is nothing to replace, so the bytes are written directly and no
    // version comes of it. QVERIFY returns from this function alone: after a failure here the
    // calling test runs on, already marked as failed.
    if (!QFile::exists(path(kList))) {
        QVERIFY(writeBytes(path(kList), bytes));
        return;
    }
    ListFile list = parseListFile(bytes, kList);
    // The list comes from bytes in memory and so has no file it was read from. It takes over that
    // state from the list now on disk, as if it had been read from there, changed and saved.
    list.setReadFrom(ReadListFile(dir(), ListFileName(kList)).readFrom());
    WriteListFile(dir(), ListFileName(kList), list);
}

void HistoryCommandsTest::historySaysWhatChanged_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("changes");
    const QStringList seven = {QStringLiteral("Annie"), QStringLiteral("5'7"), QStringLiteral("60"),
                               QStringLiteral("555"),   QStringLiteral("a@b"), QStringLiteral("Tall, dark hair"),
                               QStringLiteral("Oslo")};
    // Fields 3 and 4 differ, counted from 0, and the history must name them by their labels,
    // "Phone #" and "Email", in one entry for the contact.
    QStringList changed = seven;
    changed[3] = QStringLiteral("556");
    changed[4] = QStringLiteral("ann@b");
    // Builds a new list at each call, so that a change made for one row cannot leak into another.
    const auto ann = [&] { return ListBuilder().name(3, QStringLiteral("Ann")).details(3, seven); };
    QTest::newRow("name added") << ListBuilder().bytes() << ann().bytes() << QStringLiteral("added \"Ann\"");
    QTest::newRow("name removed") << ann().bytes() << ListBuilder().bytes() << QStringLiteral("removed \"Ann\"");
    // The new name stands in the same slot 3, which is why this is one renaming and not a removal
    // and an addition.
    QTest::newRow("name renamed") << ann().bytes() << ann().name(3, QStringLiteral("Anna")).bytes()
                                  << QStringLiteral("renamed \"Ann\" to \"Anna\"");
    QTest::newRow("details changed") << ann().bytes() << ann().details(3, changed).bytes()
                                     << QStringLiteral("\"Ann\": Phone #, Email changed");
    QTest::newRow("aliases added") << ann().bytes()
                                   << ann().alias(3, 1, aliasesBoAndCy()[0]).alias(3, 7, aliasesBoAndCy()[1]).bytes()
                                   << QStringLiteral("\"Ann\": alias \"Bo\" added; \"Ann\": alias \"Cy\" added");
    QTest::newRow("alias removed") << ann().alias(3, 1, QStringLiteral("Bo")).bytes() << ann().bytes()
                                   << QStringLiteral("\"Ann\": alias \"Bo\" removed");
    // Aliases are compared by their text and not by their slot: "Bo" going from 1 to 9 alters the
    // file's bytes, yet nothing is reported.
    QTest::newRow("alias moved to another alias slot")
        << ann().alias(3, 1, QStringLiteral("Bo")).bytes() << ann().alias(3, 9, QStringLiteral("Bo")).bytes()
        << QStringLiteral("no change");
    QTest::newRow("colours changed") << ann().bytes() << ann().colors(0x00FF0000, 0x0000FF00).bytes()
                                     << QStringLiteral("window colour changed; label colour changed");
    // Slots 1, 2 and 50 have details but no name, so there is nobody to name in the message and
    // they are counted together.
    QTest::newRow("details saved into free slots")
        << ann().bytes() << ann().details(1, seven).details(2, seven).details(50, seven).bytes()
        << QStringLiteral("details of 3 free slots changed");
    // Saving identical bytes still keeps a version: the test expects two lines of history for this
    // row as for the others.
    QTest::newRow("nothing changed") << ann().bytes() << ann().bytes() << QStringLiteral("no change");
}

void HistoryCommandsTest::historySaysWhatChanged()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, changes);
    save(before);
    save(after);
    const Run run = runCli({QStringLiteral("history"), QStringLiteral("Friends")});
    QCOMPARE(run.status, 0);
    // One line for the current list and one for the single version kept, newest first.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList current = lines[0].split(u'\t');
    QCOMPARE(current.size(), 4);
    // The columns are separated by tabs: the version, a column this test does not compare, the
    // size in bytes and the changes. The saves in this test name no maker, so the last column has
    // no "made by" in front.
    QCOMPARE(current[0], QStringLiteral("current"));
    QCOMPARE(current[2], QString::number(after.size()));
    QCOMPARE(current[3], changes);
    const QStringList oldest = lines[1].split(u'\t');
    QCOMPARE(oldest[0], keptVersions(dir(), kList).first().id);
    QCOMPARE(oldest[2], QString::number(before.size()));
    QCOMPARE(oldest[3], QStringLiteral("the oldest version kept"));
}

void HistoryCommandsTest::historyAsJson()
{
    // Three saves make two kept versions and so three lines. A change is listed with the version
    // it led to: the alias with the current list, the added name with the newest version kept.
    save(ListBuilder().bytes());
    save(ListBuilder().name(2, QStringLiteral("Ann")).bytes());
    save(ListBuilder().name(2, QStringLiteral("Ann")).alias(2, 1, QStringLiteral("Bo")).bytes());
    const Run run = runCli({QStringLiteral("history"), QStringLiteral("--json"), QStringLiteral("Friends")});
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QList<KeptVersion> versions = keptVersions(dir(), kList);
    const QJsonObject current = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    const QJsonObject newest = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    QCOMPARE(current.value(QStringLiteral("version")).toString(), QStringLiteral("current"));
    // Comparing the array as compact text checks its length, keys and values at once. QJsonObject
    // keeps its keys sorted, so the text does not depend on the order in which the program wrote
    // them.
    QCOMPARE(QJsonDocument(current.value(QStringLiteral("changes")).toArray()).toJson(QJsonDocument::Compact),
             QByteArray(R"([{"alias":"Bo","change":"alias added","name":"Ann","slot":2}])"));
    QCOMPARE(newest.value(QStringLiteral("version")).toString(), versions[0].id);
    QCOMPARE(QJsonDocument(newest.value(QStringLiteral("changes")).toArray()).toJson(QJsonDocument::Compact),
             QByteArray(R"([{"change":"added","name":"Ann","slot":2}])"));
    QCOMPARE(QJsonDocument::fromJson(lines[2].toUtf8()).object().value(QStringLiteral("oldest")).toBool(), true);
}

// Each line names what made that version: the command whose save replaced the version below it.
void HistoryCommandsTest::historySaysWhatMadeEachVersion()
{
    save(ListBuilder().name(1, QStringLiteral("Ann")).bytes());
    QVERIFY(writeBytes(path(QStringLiteral("bob.csv")), "Name,Phone\r\nBob,555\r\n"));
    // This import replaces the list with Ann alone, which becomes the first version kept; the sync
    // after it keeps the list that has Bob as well.
    QCOMPARE(runCli({QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("bob.csv")}).status, 0);
    // A card a phone made, which the sync takes into the list.
    QVERIFY(folder().dir().mkpath(QStringLiteral("cards")));
    QVERIFY(writeBytes(path(QStringLiteral("cards/zed.vcf")),
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts//EN\r\nUID:zed-1\r\n"
                       "FN:Zed One\r\nN:One;Zed;;;\r\nEMAIL;TYPE=INTERNET:z@example.org\r\nEND:VCARD\r\n"));
    QCOMPARE(runCli({QStringLiteral("sync"), QStringLiteral("Friends"), QStringLiteral("cards")}).status, 0);
    // Place 2 is the older of the two versions at this point, the list with Ann alone. The restore
    // keeps the list it replaces as a third version, which makes four lines of history.
    QCOMPARE(runCli({QStringLiteral("restore"), QStringLiteral("Friends"), QStringLiteral("2")}).status, 0);

    const Run run = runCli({QStringLiteral("history"), QStringLiteral("Friends")});
    QCOMPARE(run.status, 0);
    QStringList made;
    // Takes the text from the fourth column on and cuts it at the first colon and space, so that
    // the changes behind the maker drop out. The oldest line has no maker here and stays whole.
    for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts))
        made.append(line.section(u'\t', 3).section(QStringLiteral(": "), 0, 0));
    const QStringList expected{QStringLiteral("made by a restore"), QStringLiteral("made by a sync"),
                               QStringLiteral("made by an import"), QStringLiteral("the oldest version kept")};
    QCOMPARE(made, expected);
    const Run json = runCli({QStringLiteral("history"), QStringLiteral("--json"), QStringLiteral("Friends")});
    // The second line is the newest version kept, the list as the sync left it before the restore
    // replaced it.
    QCOMPARE(QJsonDocument::fromJson(json.out.section(u'\n', 1, 1).toUtf8()).object().value("madeBy").toString(),
             QStringLiteral("sync"));
}

// The oldest version kept was made by the import that made the list, or, once pruning took the
// versions before it, by the save that replaced the last of them.
void HistoryCommandsTest::historySaysWhatMadeTheOldestVersion_data()
{
    // Zero leaves the version that the first import made as the oldest. With kKeptVersions saves
    // the last import brings the total to one more than is kept, so that this version is pruned
    // and the first save of the window becomes the oldest.
    QTest::addColumn<int>("windowSaves");
    QTest::addColumn<QString>("oldest");
    QTest::addColumn<QString>("madeBy");
    QTest::newRow("made by import --create") << 0 << "made by an import: the oldest version kept"
                                             << "import";
    QTest::newRow("the versions before it pruned") << kKeptVersions << "made by the window: the oldest version kept"
                                                   << "window";
}

void HistoryCommandsTest::historySaysWhatMadeTheOldestVersion()
{
    QFETCH(int, windowSaves);
    QFETCH(QString, oldest);
    QFETCH(QString, madeBy);
    // As a phone writes its cards.
    QVERIFY(writeBytes(path(QStringLiteral("phone.vcf")),
                       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nFN:Jane Doe\r\nTEL;CELL:+41 79 555 01 02\r\n"
                       "END:VCARD\r\n"));
    QCOMPARE(runCli({"import", "Friends", "phone.vcf", "--create"}).status, 0);
    // Saves in this process, as the window makes them; it prunes once a minute, at the first.
    setVersionMaker(QStringLiteral("window"));
    // A different guest each time gives each save its own content.
    for (int n = 1; n <= windowSaves; ++n)
        save(ListBuilder().name(1, QStringLiteral("Jane Doe")).name(2, QStringLiteral("Guest %1").arg(n)).bytes());
    setVersionMaker(QString());
    // Kept weeks ago, so that pruning keeps no more than the newest versions.
    QDir history(path(kHistoryFolderName + u'/' + kList));
    for (const QString &version : history.entryList(QDir::Files)) {
        // A version's file name starts with ten digits and a dash, 11 characters, followed by a
        // time of 22 characters such as 20000101-120000.000000. Just the time is exchanged: the
        // first 11 characters and what follows character 33 stay, so the numbering is kept. The
        // file numbered with ten zeros is left as it is.
        if (windowSaves > 0 && !version.startsWith(QStringLiteral("0000000000-")))
            QVERIFY(history.rename(version,
                                   version.left(11) + QStringLiteral("20000101-120000.000000") + version.mid(11 + 22)));
    }
    QVERIFY(writeBytes(path(QStringLiteral("bob.csv")), "Name,Phone\r\nBob,555\r\n"));
    QCOMPARE(runCli({"import", "Friends", "bob.csv"}).status, 0);
    // The window's saves keep one version each and the last import one more. Zero saves give 1;
    // kKeptVersions saves would give one above the limit, so the result is the limit itself.
    QCOMPARE(keptVersions(dir(), kList).size(), qsizetype(std::min(windowSaves + 1, kKeptVersions)));

    const Run run = runCli({"history", "Friends"});
    QCOMPARE(run.status, 0);
    // The oldest version is the last line, and its fourth column joins the maker and the note with
    // a colon.
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts).last().section(u'\t', 3), oldest);
    const Run json = runCli({"history", "--json", "Friends"});
    QCOMPARE(QJsonDocument::fromJson(json.out.split(u'\n', Qt::SkipEmptyParts).last().toUtf8())
                 .object()
                 .value("madeBy")
                 .toString(),
             madeBy);
}

void HistoryCommandsTest::importKeepsAVersion()
{
    const QByteArray before = ListBuilder().name(1, QStringLiteral("Ann")).bytes();
    save(before);
    QVERIFY(writeBytes(path(QStringLiteral("bob.csv")), "Name,Phone\r\nBob,555\r\n"));
    const Run run = runCli({QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("bob.csv")});
    QCOMPARE(run.status, 0);
    const QList<KeptVersion> versions = keptVersions(dir(), kList);
    QCOMPARE(versions.size(), 1);
    // The kept file is an exact copy of the bytes that the import replaced, not a rewritten list.
    QCOMPARE(fileBytes(versions.first().path), before);
    // An empty error output means that there was no warning about versions that could not be kept.
    QCOMPARE(run.err, QString());
}

void HistoryCommandsTest::importSaysOnceWhenNoVersionIsKept()
{
    save(ListBuilder().name(1, QStringLiteral("Ann")).bytes());
    QVERIFY(writeBytes(path(kRegisterFileName), registerOf({"Friends"})));
    // A file stands where the history folder would go: neither the list's nor the register's
    // version can be kept.
    QVERIFY(writeBytes(path(kHistoryFolderName), "in the way"));
    QVERIFY(writeBytes(path(QStringLiteral("bob.csv")), "Name\r\nBob\r\n"));
    const Run run = runCli(
        {QStringLiteral("import"), QStringLiteral("Club"), QStringLiteral("bob.csv"), QStringLiteral("--create")});
    QCOMPARE(run.status, 0);
    // Club is a new list and has no earlier version, so the register is the file that the message
    // names. The exact comparison also proves that the message comes once.
    QCOMPARE(run.err, QStringLiteral("quorvane-cli: Earlier versions of \"Lists.dat\" are not being kept: "
                                     ".quorvane-history/Lists.dat cannot be written (Not a directory). The file "
                                     "itself is saved as usual.\n"));
    // Failing to keep a version does not stop the save: the run ends with status 0 and Club is
    // registered.
    QCOMPARE(fileBytes(path(kRegisterFileName)), registerOf({"Friends", "Club"}));
    // This time the import replaces an existing list, so the message starts with that list instead
    // of the register.
    const Run second = runCli({QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("bob.csv")});
    QCOMPARE(second.status, 0);
    QVERIFY2(
        second.err.startsWith(QStringLiteral("quorvane-cli: Earlier versions of \"Friends.lst\" are not being kept")),
        qPrintable(second.err));
}

void HistoryCommandsTest::restoreCanBeUndone()
{
    const QByteArray first = ListBuilder().name(1, QStringLiteral("Ann")).bytes();
    const QByteArray second = ListBuilder().name(1, QStringLiteral("Bob")).bytes();
    save(first);
    save(second);
    // The id is read before the restore, because afterwards the first version in the list is a
    // different one.
    const QString firstId = keptVersions(dir(), kList).first().id;
    const Run restore = runCli({QStringLiteral("restore"), QStringLiteral("Friends"), firstId});
    QCOMPARE(restore.status, 0);
    QCOMPARE(restore.out, QStringLiteral("Friends.lst: version %1 restored\n").arg(firstId));
    QCOMPARE(fileBytes(path(kList)), first);
    // The list the restore replaced is the newest version now: restoring it undoes the restore.
    QCOMPARE(keptVersions(dir(), kList).size(), 2);
    QCOMPARE(fileBytes(keptVersions(dir(), kList).first().path), second);
    // The versions are now Bob, then Ann. Restoring place 1 brings Bob back and keeps the Ann it
    // replaces, which makes three; no version is used up by restoring it.
    QCOMPARE(runCli({QStringLiteral("restore"), QStringLiteral("Friends"), QStringLiteral("1")}).status, 0);
    QCOMPARE(fileBytes(path(kList)), second);
    QCOMPARE(keptVersions(dir(), kList).size(), 3);
}

void HistoryCommandsTest::registerHistoryAndRestore()
{
    const QByteArray first = registerOf({"Friends"});
    QVERIFY(writeBytes(path(kRegisterFileName), first));
    ListRegister listRegister = ReadRegister(dir());
    // Entries are counted from 0 here and from 1 in the messages: clearing index 0 and filling
    // index 2 must be reported as entry 1 and entry 3.
    listRegister.Entries[0] = StoredText();
    listRegister.Entries[2] = listRegister.holdBytes("Club");
    WriteRegister(dir(), listRegister);
    const Run history = runCli({QStringLiteral("history"), QStringLiteral("--register")});
    QCOMPARE(history.status, 0);
    const QStringList current = history.out.split(u'\n').first().split(u'\t');
    QCOMPARE(current.value(3), QStringLiteral("entry 1 no longer names \"Friends\"; registered \"Club\" in entry 3"));
    QCOMPARE(runCli({QStringLiteral("restore"), QStringLiteral("--register"), QStringLiteral("1")}).status, 0);
    // The register is restored by place like a list, and the register replaced is kept as the
    // second version.
    QCOMPARE(fileBytes(path(kRegisterFileName)), first);
    QCOMPARE(keptVersions(dir(), kRegisterFileName).size(), 2);
    // A LIST and --register together name no one file.
    const Run both = runCli({QStringLiteral("history"), QStringLiteral("--register"), QStringLiteral("Friends")});
    QCOMPARE(both.status, 2);
    QCOMPARE(both.err,
             QStringLiteral("quorvane-cli: With --register, give no LIST; see quorvane-cli history --help\n"));
}

void HistoryCommandsTest::restoreName_data()
{
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("restored"); // the list after, or empty when nothing may change
    QTest::addColumn<QString>("message");
    // The list that the test saves as the version to restore from, which restoreName() builds
    // again by itself. The two must stay alike, or the expected bytes no longer fit.
    const auto kept = [] {
        return ListBuilder()
            .name(4, QStringLiteral("Ann"))
            .details(4, {QStringLiteral("Annie"), {}, {}, QStringLiteral("555")})
            .alias(4, 2, QStringLiteral("Bo"))
            .name(6, QStringLiteral("Cy"));
    };
    // Ann comes back into her slot 4 with details and alias, while slot 6 stays Dee: the rest of
    // the version, with Cy in that slot, must not come along.
    QTest::newRow("slot free now") << ListBuilder().name(6, QStringLiteral("Dee")).bytes() << 0
                                   << kept().name(6, QStringLiteral("Dee")).bytes()
                                   << QStringLiteral("Friends.lst: \"Ann\" restored from version");
    // The same name in the slot counts as the same contact, so its details are overwritten and the
    // alias that was emptied returns.
    QTest::newRow("slot holds the same name, its details changed")
        << kept().details(4, {QStringLiteral("Changed")}).alias(4, 2, QString()).bytes() << 0 << kept().bytes()
        << QStringLiteral("Friends.lst: \"Ann\" restored from version");
    // Restoring here would overwrite Eve, so the run is refused with status 2. A name that the
    // version does not hold gives status 1 instead, as in the next row.
    QTest::newRow("slot holds another name")
        << ListBuilder().name(4, QStringLiteral("Eve")).bytes() << 2 << QByteArray()
        << QStringLiteral("Slot 4 of Friends.lst now holds \"Eve\", not \"Ann\"");
    QTest::newRow("name not in the version") << ListBuilder().bytes() << 1 << QByteArray()
                                             << QStringLiteral("No name \"Ann\" in \".quorvane-history/Friends.lst/");
}

void HistoryCommandsTest::restoreName()
{
    QFETCH(QByteArray, now);
    QFETCH(int, status);
    QFETCH(QByteArray, restored);
    QFETCH(QString, message);
    // Decided by the row's tag, so the text here must match the name of that row. That row alone
    // gets a version without Ann.
    const bool found = QTest::currentDataTag() != QByteArray("name not in the version");
    save(found ? ListBuilder()
                     .name(4, QStringLiteral("Ann"))
                     .details(4, {QStringLiteral("Annie"), {}, {}, QStringLiteral("555")})
                     .alias(4, 2, QStringLiteral("Bo"))
                     .name(6, QStringLiteral("Cy"))
                     .bytes()
               : ListBuilder().name(6, QStringLiteral("Cy")).bytes());
    // Replaces the list saved above, which makes that one place 1, the version asked for below.
    save(now);
    const auto before = snapshot();
    const Run run = runCli({QStringLiteral("restore"), QStringLiteral("Friends"), QStringLiteral("1"),
                            QStringLiteral("--name"), QStringLiteral("Ann")});
    QCOMPARE(run.status, status);
    // Both outputs are searched, as the rows cover successful restores as well as refusals.
    QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
    if (restored.isEmpty()) {
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(fileBytes(path(kList)), restored);
    // Restoring a single name also keeps the whole list as it was before, so it can be undone like
    // a full restore.
    QCOMPARE(fileBytes(keptVersions(dir(), kList).first().path), now);
}

void HistoryCommandsTest::restoreRefusedChangesNothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such place") << QStringLiteral("9") << QStringLiteral("No version 9 of Friends.lst is kept");
    QTest::newRow("no such version") << QStringLiteral("20200101-000000.000000")
                                     << QStringLiteral("No version 20200101-000000.000000 of Friends.lst is kept");
    // The id of the version is not known until the test has saved its lists, so this word stands
    // for it and is exchanged there.
    QTest::newRow("damaged version") << QStringLiteral("damaged")
                                     << QStringLiteral("Damaged file: \".quorvane-history/Friends.lst/");
    // Holds two arguments in one text, a valid place and an option with an empty value; the test
    // splits them at the space.
    QTest::newRow("empty name") << QStringLiteral("1 --name=") << QStringLiteral("Option --name needs a name");
}

void HistoryCommandsTest::restoreRefusedChangesNothing()
{
    QFETCH(QString, version);
    QFETCH(QString, message);
    save(ListBuilder().name(1, QStringLiteral("Ann")).bytes());
    save(ListBuilder().name(1, QStringLiteral("Bob")).bytes());
    // The version must be cut before the snapshot is taken, or the cut itself would count as a
    // change. Shortening the file leaves its name alone, so the id still finds it.
    if (version == u"damaged") {
        const KeptVersion kept = keptVersions(dir(), kList).first();
        // A version cut short, as a disk fault might leave it.
        QVERIFY(QFile::resize(kept.path, 2000));
        version = kept.id;
    }
    const auto before = snapshot();
    // A version's row may add options after it, separated by a space.
    const Run run = runCli(QStringList{QStringLiteral("restore"), QStringLiteral("Friends")} + version.split(u' '));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.startsWith(QStringLiteral("quorvane-cli: ") + message), qPrintable(run.err));
    // Compares the files before and after the refused restore, so a version kept needlessly would
    // be noticed as well as a changed list.
    QCOMPARE(snapshot(), before);
}

QTEST_GUILESS_MAIN(HistoryCommandsTest)
#include "tst_historycommands.moc"
