/*
 * Runs the command-line program in a working folder and judges an export from outside: by the
 * bytes it writes, the text on its error output and its exit status. Tests chain several runs, so
 * that what one writes is read by the next, by khard, or by a byte comparison with the list it
 * came from. The refusal test first brings a folder into one of several states, takes a snapshot,
 * exports, and then demands either an untouched tree or exactly the list's cards. File and folder
 * arguments resolve against the working folder, while --dir picks the subfolder that holds the
 * lists.
 */
#include <QtTest>

#include <algorithm>

#include "tests/cli/commandfolders.h"

// quorvane-cli export: a list as vCard or CSV, read back by import and by khard, into a file, a
// folder of cards or standard output, and the folders a sync keeps that it refuses.
class ExportCommandTest : public CommandFolderTest
{
    Q_OBJECT

private slots:
    // Qt Test finds a test's table by its name plus _data and runs the test once for each row, so
    // the two functions of a pair must be renamed together.
    void roundTrip_data();
    void roundTrip();
    void vdirRoundTrip_data();
    void vdirRoundTrip();
    void exportRefusesAFolderThatASyncKeeps_data();
    void exportRefusesAFolderThatASyncKeeps();
    void exportReadByKhard_data();
    void exportReadByKhard();
    void exportToStandardOutput_data();
    void exportToStandardOutput();
};

void ExportCommandTest::roundTrip_data()
{
    // Extra options for the export, not the format itself: the CSV row has none, because the
    // ending of out.csv is what makes the export and the import use CSV.
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("vCard 4.0") << QStringList{} << "out.vcf";
    QTest::newRow("vCard 3.0") << QStringList{"--vcard-version", "3.0"} << "out.vcf";
    QTest::newRow("CSV") << QStringList{} << "out.csv";
}

void ExportCommandTest::roundTrip()
{
    QFETCH(QStringList, format);
    QFETCH(QString, file);
    ListBuilder source;
    // Texts that collide with the syntax of vCard or CSV: separators, quotes, backslashes, the
    // three kinds of line break, a line long enough to need folding, characters beyond ASCII, an
    // empty text, and values that look like several phones or e-mails.
    const QStringList tricky{QStringLiteral("a, b; c"),
                             QStringLiteral("\"quoted\""),
                             QStringLiteral("back\\slash"),
                             QStringLiteral("two\nlines"),
                             QStringLiteral("Ærø €"),
                             QStringLiteral("x").repeated(500),
                             QString(),
                             QStringLiteral("cr\rcrlf\r\nlf\nend\r"),
                             QStringLiteral("555 1 (cell), 555 2, tel:3 (work)"),
                             QStringLiteral("mailto:a@b, , (cell)")};
    // Free name and alias slots between the used ones, as Delete Name and Delete Alias leave them.
    int turn = 0;
    // Turn runs from 1 to 4 and shifts the texts by one more place for each name, so that a text
    // lands in a different detail field each time. Slot 2 has turn 1: its details start with the
    // quoted text, which its name ends with too, and it gets aliases up to number 14 without 1, 6
    // and 11. Slot 50 has turn 4 and goes up to alias 50.
    for (int slot : {2, 3, 7, 50}) {
        QStringList details = tricky;
        std::rotate(details.begin(), details.begin() + ++turn, details.end());
        source.name(slot, QStringLiteral("Name %1, %2").arg(slot).arg(tricky[turn])).details(slot, details);
        for (int alias = 1; alias <= 12 * turn + 2; ++alias) {
            if (alias % 5 != turn)
                source.alias(slot, alias, tricky[alias % 6] + QString::number(alias));
        }
    }
    // Phones and e-mails that export writes as several properties, and breaks of every kind.
    source.name(9, QStringLiteral("Many values"))
        .details(9, {{}, tricky[7], {}, tricky[8], tricky[9], tricky[7], tricky[7]})
        .alias(9, 1, tricky[7]);
    // The lists live in two subfolders, so that the import into "copy" cannot find the source list
    // and has to build everything from the exported file.
    source.writeTo(subfolder("fresh"), QStringLiteral("Source.lst"));
    QVERIFY(folder().dir().mkdir(QStringLiteral("copy")));

    // Comparing the error text before the status makes a failed run show its message in the test
    // log, not just a number.
    Run run = runCli(QStringList{"--dir", "fresh", "export", "Source", "-o", file} + format);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // Imported under the same name, so that the cards' UIDs are the same too.
    run = runCli({"--dir", "copy", "import", "Source", file, "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // Equality of the whole file covers the gaps too: a name or alias that came back in the next
    // free slot instead of its own would change the bytes.
    QCOMPARE(fileBytes(subfolder("copy").filePath(QStringLiteral("Source.lst"))), source.bytes());
    // With --create the import also has to enter the new list in the register of that folder.
    QCOMPARE(fileBytes(subfolder("copy").filePath(kRegisterFileName)), registerOf({"Source"}));
    // This export goes to standard output, where no file name ending tells the format, so CSV has
    // to be asked for. Its bytes must equal those of the first export, which shows that the round
    // trip loses nothing and that exporting twice gives the same result.
    run = runCli(QStringList{"--dir", "copy", "export", "Source"} + format +
                 (file.endsWith(QStringLiteral(".csv")) ? QStringList{"--format", "csv"} : QStringList{}));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, fileBytes(folder().path(file)));
}

void ExportCommandTest::vdirRoundTrip_data()
{
    QTest::addColumn<QStringList>("version");
    QTest::newRow("vCard 4.0") << QStringList{};
    QTest::newRow("vCard 3.0") << QStringList{"--vcard-version", "3.0"};
}

// One file a name, named after its card's UID, as khard reads an address book; read back by
// import, the list is the same.
void ExportCommandTest::vdirRoundTrip()
{
    QFETCH(QStringList, version);
    Run run = runCli(QStringList{"--dir", "whole", "export", "Friends", "--vdir", "book"} + version);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // Given with -c, this configuration replaces the user's own, so that khard sees the exported
    // folder as its one address book.
    const QString config = folder().path(QStringLiteral("khard.conf"));
    QVERIFY(writeBytes(config, "[addressbooks]\n[[book]]\npath = " + folder().path(QStringLiteral("book")).toUtf8() +
                                   "\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n"));
    QProcess khard;
    khard.start(QStringLiteral("khard"), {"-c", config, "list", "--parsable"});
    QVERIFY(khard.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(khard.readAllStandardError()), QString());
    QStringList cards;
    // The first field ends in the card's UID after a colon: from "x:abc" the test takes "abc" and
    // expects book/abc.vcf. Without a colon lastIndexOf gives -1, the slice starts at 0 and the
    // whole field is used.
    for (const QString &line : QString::fromUtf8(khard.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        const QString file = fields[0].sliced(fields[0].lastIndexOf(u':') + 1) + QStringLiteral(".vcf");
        QVERIFY2(QFileInfo::exists(folder().path(QStringLiteral("book/") + file)), qPrintable(file));
        cards.append(fields.value(1));
    }
    // Sorted, so that the order in which khard prints its cards does not matter. Two contacts
    // share the name Ann, and both must have a card of their own.
    std::sort(cards.begin(), cards.end());
    QCOMPARE(cards, (QStringList{"Ann", "Ann", "Bob"}));
    // Hidden files count too, so an export that left a dot file or a temporary file beside the
    // three cards would fail here.
    QCOMPARE(QDir(folder().path(QStringLiteral("book"))).entryList(QDir::Files | QDir::Hidden).size(), 3);

    run = runCli({"--dir", "fresh", "import", "Friends", "book", "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    // The slots 1, 3 and 5 show that the gaps between the contacts survive the way through single
    // files, which a folder lists in no particular order of slots.
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Friends.lst: 3 contacts imported, into slots 1, 3, 5\n"));
    QCOMPARE(fileBytes(subfolder("fresh").filePath(QStringLiteral("Friends.lst"))),
             fileBytes(subfolder("whole").filePath(QStringLiteral("Friends.lst"))));
}

namespace {

// What the folder that export --vdir is given held before it.
enum class FolderBefore
{
    Missing,
    ThisListsEarlierExport,
    KeptBySync,
    KeptBySyncThroughALink,
    PhonesCard,
    ExportedCardChangedOnThePhone,
    AnotherListsExport,
    KeptByAnotherListsSync,
    PhonesCardWithTheListSyncedElsewhere,
};

} // namespace

// Lets the enum travel in a test table through addColumn and QFETCH. The macro has to stand at
// global scope, hence after the namespace is closed.
Q_DECLARE_METATYPE(FolderBefore)

void ExportCommandTest::exportRefusesAFolderThatASyncKeeps_data()
{
    QTest::addColumn<FolderBefore>("before");
    QTest::addColumn<QString>("folder"); // as export is given it
    QTest::addColumn<QString>("error");  // empty where it exports
    // Keeps a %1 of its own for the folder. In "kept" one arg() call fills this place and the one
    // at the start of the message together; "foreign" fills it beforehand with "book", which
    // leaves its remaining %1 for the card's name.
    const QString useSync = QStringLiteral(" Use \"quorvane-cli sync Friends %1\" to keep the list in step with it, or "
                                           "export into a folder of its own.\n");
    const QString kept = QStringLiteral("quorvane-cli: Cannot export into \"%1\": the sync of \"Friends\" keeps it in "
                                        "step (\".Friends.lst.sync\" names it).") +
                         useSync;
    const QString foreign = QStringLiteral("quorvane-cli: Cannot export into \"book\": it holds \"%1\", a card that no "
                                           "export of \"Friends\" wrote, as a folder that a sync keeps in step does.") +
                            useSync.arg(QStringLiteral("book"));
    QTest::newRow("a new folder") << FolderBefore::Missing << "book" << QString();
    QTest::newRow("the list's own folder, exported again after a change")
        << FolderBefore::ThisListsEarlierExport << "book" << QString();
    QTest::newRow("a folder that a sync keeps") << FolderBefore::KeptBySync << "book" << kept.arg("book");
    // The message names the link without the trailing slash it was given, but advises a sync with
    // the real folder. That path is not known while the rows are built, so %book stands for it
    // until the test runs, as %card does for a card's name.
    QTest::newRow("the same through a link")
        << FolderBefore::KeptBySyncThroughALink << "link/"
        << kept.arg("link").replace(QStringLiteral("sync Friends link"), QStringLiteral("sync Friends %book"));
    QTest::newRow("a folder with a phone's card") << FolderBefore::PhonesCard << "book" << foreign.arg("4F3A-99B1.vcf");
    QTest::newRow("a card of the list's export that the phone changed")
        << FolderBefore::ExportedCardChangedOnThePhone << "book" << foreign.arg("%card");
    // The first of its cards by name, as the folder lists them.
    QTest::newRow("another list's export") << FolderBefore::AnotherListsExport << "book" << foreign.arg("%card");
    // The advice names a sync that is not refused in turn.
    QTest::newRow("a folder that another list's sync keeps")
        << FolderBefore::KeptByAnotherListsSync << "book"
        << "quorvane-cli: Cannot export into \"book\": the sync of \"Club\" keeps it in step (\".Club.lst.sync\" names "
           "it). Use \"quorvane-cli sync Club book\" to keep \"Club\" in step with it, or export \"Friends\" into a "
           "folder of its own.\n";
    // Here the message suggests no sync, so the test's later check that runs the suggested command
    // is skipped for this row.
    QTest::newRow("a folder with a phone's card, the list synced with another")
        << FolderBefore::PhonesCardWithTheListSyncedElsewhere << "book"
        << "quorvane-cli: Cannot export into \"book\": it holds \"4F3A-99B1.vcf\", a card that no export of "
           "\"Friends\" wrote, as a folder that a sync keeps in step does. Export into a folder of its own.\n";
}

// A folder that vdirsyncer and a sync keep in step is the sync's: an export beside it would make
// each of its contacts twice and write over what a phone added to a card.
void ExportCommandTest::exportRefusesAFolderThatASyncKeeps()
{
    QFETCH(FolderBefore, before);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    // The fetched column "folder" hides the method of that name, so the method is reached through
    // this->.
    const QDir book(this->folder().path(QStringLiteral("book")));
    switch (before) {
    case FolderBefore::Missing:
        break;
    case FolderBefore::ThisListsEarlierExport: {
        QCOMPARE(runCli({"--dir", "whole", "export", "Friends", "--vdir", "book"}).status, 0);
        // Changes the list after its export, so that a card in the folder is out of date. The next
        // export must still take the folder for its own and write that card anew.
        ListFile list = ReadListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst")));
        list.Names[2].Nickname = list.holdBytes("Bobby");
        WriteListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst")), list);
        break;
    }
    case FolderBefore::KeptBySync:
    case FolderBefore::KeptBySyncThroughALink:
        QCOMPARE(runCli({"--dir", "whole", "sync", "Friends", "book"}).status, 0);
        // Made in both cases; the row's "folder" column decides whether the export goes through
        // the link or straight to the folder.
        QVERIFY(QFile::link(book.path(), this->folder().path(QStringLiteral("link"))));
        break;
    case FolderBefore::KeptByAnotherListsSync:
        QCOMPARE(runCli({"--dir", "whole", "sync", "Club", "book"}).status, 0);
        break;
    case FolderBefore::PhonesCardWithTheListSyncedElsewhere:
    case FolderBefore::PhonesCard:
        // Tying the list to another folder first is what takes the advice to sync with "book" out
        // of the expected message.
        if (before == FolderBefore::PhonesCardWithTheListSyncedElsewhere)
            QCOMPARE(runCli({"--dir", "whole", "sync", "Friends", "elsewhere"}).status, 0);
        QVERIFY(book.mkpath(QStringLiteral(".")));
        // As a phone puts it and vdirsyncer stores it: vCard 3.0, the phone's UID, line feeds.
        QVERIFY(writeBytes(book.filePath(QStringLiteral("4F3A-99B1.vcf")),
                           "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Phone//Contacts 2.1//EN\nUID:4F3A-99B1\n"
                           "N:Doe;Jane;;;\nFN:Jane Doe\nORG:Acme Inc.\nTEL;TYPE=CELL:+41 79 123 45 67\nEND:VCARD\n"));
        break;
    case FolderBefore::ExportedCardChangedOnThePhone:
    case FolderBefore::AnotherListsExport: {
        const QString list =
            before == FolderBefore::AnotherListsExport ? QStringLiteral("Club") : QStringLiteral("Friends");
        QCOMPARE(runCli({"--dir", "whole", "export", list, "--vdir", "book"}).status, 0);
        // The first card in name order, because that is the one the message must name when none of
        // the cards is this list's.
        const QString card = book.entryList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name).first();
        if (before == FolderBefore::ExportedCardChangedOnThePhone) {
            QByteArray bytes = fileBytes(book.filePath(card));
            // Adds two properties in front of the closing line and leaves the file name and the
            // rest of the card alone. The card is then no longer as the export wrote it, though it
            // still belongs to a contact of the list.
            bytes.replace("END:VCARD", "ORG:Acme Inc.\r\nBDAY:1990-04-01\r\nEND:VCARD");
            QVERIFY(writeBytes(book.filePath(card), bytes));
        }
        error.replace(QStringLiteral("%card"), card);
        break;
    }
    }
    // The folder as a sync's status names it.
    error.replace(QStringLiteral("%book"), book.path());
    // Taken after all preparation, so that the comparison below sees just what the export under
    // test did.
    const FolderFiles files = snapshot();

    const Run run = runCli({"--dir", "whole", "export", "Friends", "--vdir", folder});

    QCOMPARE(QString::fromUtf8(run.err), error);
    if (!error.isEmpty()) {
        QCOMPARE(run.status, 2);
        QCOMPARE(snapshot(), files);
        // The sync the message gives, run as given, does what it says.
        static const QRegularExpression advice(QStringLiteral("Use \"quorvane-cli sync (\\S+) (\\S+)\""));
        // For the advice "sync Club book" the captures are "Club" and "book"; the closing quote
        // ends the second one. Neither the list's name nor the path may hold a space, or the
        // pattern does not match.
        const QRegularExpressionMatch given = advice.match(error);
        if (given.hasMatch()) {
            const Run sync = runCli({"--dir", "whole", "sync", given.captured(1), given.captured(2)});
            QCOMPARE(QString::fromUtf8(sync.err), QString());
            QCOMPARE(sync.status, 0);
        }
        return;
    }
    QCOMPARE(run.status, 0);
    // The folder holds the list's cards as export writes them, and nothing else.
    const Run whole = runCli({"--dir", "whole", "export", "Friends", "-o", "-"});
    QByteArrayList expected;
    // Cuts the output after each closing line, so that a piece runs from BEGIN:VCARD up to and
    // including the line break behind END:VCARD. This relies on the output ending with that line.
    for (qsizetype at = 0; at < whole.out.size();) {
        const qsizetype end = whole.out.indexOf("END:VCARD\r\n", at) + qsizetype(qstrlen("END:VCARD\r\n"));
        expected.append(whole.out.sliced(at, end - at));
        at = end;
    }
    QByteArrayList cards;
    for (const QString &card : book.entryList(QDir::Files | QDir::Hidden))
        cards.append(fileBytes(book.filePath(card)));
    // The folder gives its cards by file name and standard output gives them in the export's
    // order, so both are sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(cards.begin(), cards.end());
    QCOMPARE(cards, expected);
}

// Several phones and e-mails come out as properties of their own, which khard lists one by one.
void ExportCommandTest::exportReadByKhard_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("vCard 3.0") << "3.0";
    QTest::newRow("vCard 4.0") << "4.0";
}

void ExportCommandTest::exportReadByKhard()
{
    QFETCH(QString, version);
    if (QStandardPaths::findExecutable(QStringLiteral("khard")).isEmpty())
        QSKIP("khard is not installed");
    // Both phones carry a note in brackets, but just the first of the two e-mails does, which
    // tests a value with no kind as well.
    ListBuilder()
        .name(1, QStringLiteral("Ann Smith"))
        .details(1, {{},
                     {},
                     {},
                     QStringLiteral("+1 555 0100 (cell), +1 555 0199 (work)"),
                     QStringLiteral("ann@example.org (home), ann@work.example")})
        .writeTo(subfolder("fresh"), QStringLiteral("People.lst"));
    const Run run = runCli({"--dir", "fresh", "export", "People", "--vcard-version", version});
    QCOMPARE(run.status, 0);
    // khard keeps one card a file in a folder of its own, as vdirsyncer leaves them.
    QVERIFY(subfolder("fresh").mkpath(QStringLiteral("book")));
    QVERIFY(writeBytes(subfolder("fresh").filePath(QStringLiteral("book/ann.vcf")), run.out));
    const QString config = folder().path(QStringLiteral("khard.conf"));
    QVERIFY(writeBytes(config, "[addressbooks]\n[[book]]\npath = " + subfolder("fresh").filePath("book").toUtf8() +
                                   "\n[general]\neditor = /bin/true\nmerge_editor = /bin/true\n"));
    const auto khard = [&](const QString &what) {
        QProcess process;
        process.start(QStringLiteral("khard"), {QStringLiteral("-c"), config, what, QStringLiteral("--parsable")});
        process.waitForFinished(30000);
        // Less the line that says what it looks for.
        QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        // Splitting keeps the empty piece behind the last line break, so joining the rest restores
        // that break, and the expected texts end with one.
        lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("searching for")); });
        return lines.join(u'\n');
    };
    // The bracketed notes must have become the types that khard prints in its third column, no
    // longer part of the number.
    QCOMPARE(khard(QStringLiteral("phone")),
             QStringLiteral("+1 555 0100\tAnn Smith\tcell\n+1 555 0199\tAnn Smith\twork\n"));
    // khard calls an address of no kind an internet address.
    QCOMPARE(khard(QStringLiteral("email")),
             QStringLiteral("ann@example.org\tAnn Smith\thome\nann@work.example\tAnn Smith\tinternet\n"));
}

void ExportCommandTest::exportToStandardOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("-o -") << "-";
    QTest::newRow("-o /dev/stdout, a pipe here") << "/dev/stdout";
}

void ExportCommandTest::exportToStandardOutput()
{
    QFETCH(QString, output);
    const Run plain = runCli({"--dir", "whole", "export", "Friends"});
    const Run run = runCli({"--dir", "whole", "export", "Friends", "-o", output});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, plain.out);
    // Without this check two empty outputs would count as equal and the test would pass on an
    // export that printed nothing.
    QVERIFY(plain.out.startsWith("BEGIN:VCARD\r\n"));
}

// Makes a main with a QCoreApplication, so the tests need no display. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ExportCommandTest)
#include "tst_exportcommand.moc"
