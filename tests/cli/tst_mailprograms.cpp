/*
 * Sets up a folder of small lists, runs the command-line program in it and compares output, errors
 * and exit status exactly. The query and search tests only read the lists, while the add-email
 * tests pipe in a mail message and then look at the list file and at what show prints. Slot
 * numbers, spellings and register order in the shared lists are part of the expected texts, so a
 * change to them reaches many rows. Across the tests, status 0 stands for success, 1 for nothing
 * found and 2 for a refusal or a damaged list.
 */
#include <QtTest>

#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"
#include "tests/common/clirun.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// What a mail program asks of the companion: the addresses for a recipient being typed (query),
// and who has a number or a place (search --any), run as processes on real list files.
class MailProgramsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void query_data();
    void query();
    void queryNamesDamagedListsThatHoldTheText();
    void searchAnyDetail_data();
    void searchAnyDetail();
    void addEmail_data();
    void addEmail();
    void addEmailAdviceWorks();

private:
    void setUp() override;
    // Runs the program inside the test's folder, where it finds the register and the lists; input
    // becomes its standard input.
    CliRun run(const QStringList &arguments, const QByteArray &input = QByteArray()) const
    {
        return runCliIn(QStringLiteral(QUORVANE_CLI), folder().dir().path(), arguments, input);
    }
};

// Friends: José with two addresses, Ann with one and an alias, Bob without; Work: a second Ann and
// a number written as a national one.
void MailProgramsTest::setUp()
{
    // Slot 3 of Friends stays empty between Ann and Bob because the add-email tests expect a new
    // name to land there. Of the seven details, the fourth is the phone, the fifth the email, the
    // sixth the description and the seventh the location, as the field names in the search results
    // show.
    const QDir dir = folder().dir();
    ListBuilder()
        .name(1, QStringLiteral("José Núñez"))
        .details(1, {{},
                     {},
                     {},
                     QStringLiteral("+41 79 555 01 02 (cell), +41 44 555 01 03 (work)"),
                     QStringLiteral("jose@example.org, jn@work.example (work)"),
                     QStringLiteral("Plays the oboe"),
                     QStringLiteral("Bahnhofstrasse 1, Zürich")})
        .name(2, QStringLiteral("Ann Stone"))
        .details(2, {{}, {}, {}, {}, QStringLiteral("ann@stone.example"), {}, {}})
        .alias(2, 7, QStringLiteral("Nannie"))
        .name(4, QStringLiteral("Bob"))
        .details(4, {{}, {}, {}, QStringLiteral("(044) 555-01-03"), {}, {}, QStringLiteral("Genève")})
        .writeTo(dir, QStringLiteral("Friends.lst"));
    // The tab inside this name would split an output line into four fields if it were printed as
    // it is; the query rows expect a backslash and a "t" in its place.
    ListBuilder()
        .name(3, QStringLiteral("Ann Tab\tName"))
        .details(3, {{}, {}, {}, {}, QStringLiteral("ann@work.example"), {}, {}})
        .writeTo(dir, QStringLiteral("Work.lst"));
    // The order given here is the order in which query reports the lists.
    QVERIFY(writeBytes(dir.filePath(kRegisterFileName), registerOf({"Friends", "Work"})));
}

void MailProgramsTest::query_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    // A query that gives no address is expected to print nothing at all, not even a first line
    // with a count, and to end with status 1.
    QTest::addColumn<int>("status");

    // A match on the name brings both of José's addresses. The note "(work)" stored after the
    // second is left out, since the field must be a bare address.
    QTest::newRow("a name without its accents: every address of it, one a line")
        << QStringList{"query", "nunez"}
        << "quorvane-cli: 2 addresses for nunez\n"
           "jose@example.org\tJosé Núñez\tFriends\n"
           "jn@work.example\tJosé Núñez\tFriends\n"
        << 0;
    // The first line repeats the text as it was typed, accent and capitals included, though
    // neither counts for the match.
    QTest::newRow("accents and capitals typed where the list has none")
        << QStringList{"query", "STÔNE"} << "quorvane-cli: 1 address for STÔNE\nann@stone.example\tAnn Stone\tFriends\n"
        << 0;
    QTest::newRow("an alias gives the name's addresses")
        << QStringList{"query", "nannie"}
        << "quorvane-cli: 1 address for nannie\nann@stone.example\tAnn Stone\tFriends\n"
        << 0;
    QTest::newRow("a part of an address gives that address alone") << QStringList{"query", "work.ex"}
                                                                   << "quorvane-cli: 2 addresses for work.ex\n"
                                                                      "jn@work.example\tJosé Núñez\tFriends\n"
                                                                      "ann@work.example\tAnn Tab\\tName\tWork\n"
                                                                   << 0;
    // Ann Stone matches three times over, by name, by address and by the alias Nannie, and is
    // still listed once.
    QTest::newRow("in register and slot order, over lists") << QStringList{"query", "ann"}
                                                            << "quorvane-cli: 2 addresses for ann\n"
                                                               "ann@stone.example\tAnn Stone\tFriends\n"
                                                               "ann@work.example\tAnn Tab\\tName\tWork\n"
                                                            << 0;
    QTest::newRow("--no-first-line: the address lines alone, as aerc reads them")
        << QStringList{"query", "--no-first-line", "nannie"} << "ann@stone.example\tAnn Stone\tFriends\n"
        << 0;
    // Bob is in slot 4 of Friends, but without an address he counts the same as a name that is not
    // there.
    QTest::newRow("a name without an address gives nothing") << QStringList{"query", "bob"} << "" << 1;
    QTest::newRow("nothing found") << QStringList{"query", "zelda"} << "" << 1;
    QTest::newRow("--json: an object an address, no first line")
        << QStringList{"query", "--json", "josé"}
        << "{\"address\":\"jose@example.org\",\"list\":\"Friends\",\"name\":\"José Núñez\",\"slot\":1}\n"
           "{\"address\":\"jn@work.example\",\"list\":\"Friends\",\"name\":\"José Núñez\",\"slot\":1}\n"
        << 0;
}

// NeoMutt reads the first line as a message and each further one as address, name and other
// information, split at tabs; each field is checked as it reads them.
void MailProgramsTest::query()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(int, status);
    const CliRun result = run(arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, out);
    QCOMPARE(result.status, status);
    // JSON rows have no tabs to split at, and rows with status 1 have no output.
    if (arguments.contains(QStringLiteral("--json")) || status != 0)
        return;
    // The output ends with a line end, so the split leaves an empty last piece. With two addresses
    // and a first line there are 4 pieces, and mid(1, 4 - 1 - 1) takes just the two address lines.
    const QStringList lines = result.out.split(u'\n');
    QCOMPARE(lines.last(), QString());
    const qsizetype first = arguments.contains(QStringLiteral("--no-first-line")) ? 0 : 1;
    for (const QString &line : lines.mid(first, lines.size() - 1 - first)) {
        const QStringList fields = line.split(u'\t');
        // A raw tab in a name would make a fourth field here.
        QCOMPARE(fields.size(), 3);
        QVERIFY2(fields[0].contains(u'@'), qPrintable(line));
    }
}

// A list is looked at whole before its items are read: one whose bytes hold the text is read,
// and named when it is damaged; a text with a double quote, doubled in the file, is still found.
void MailProgramsTest::queryNamesDamagedListsThatHoldTheText()
{
    const QDir dir = folder().dir();
    ListBuilder quoted;
    quoted.name(1, QStringLiteral("Ann \"Red\" Stone")).details(1, {{}, {}, {}, {}, QStringLiteral("red@x.example")});
    quoted.writeTo(dir, QStringLiteral("Quoted.lst"));
    // Cut.lst is the first half of the bytes of Quoted.lst, so slot 1 near the start is whole
    // while the end is missing.
    QByteArray cut = quoted.bytes();
    cut.chop(cut.size() / 2);
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("Cut.lst")), cut));
    // This register takes the place of the one from setUp, so Work is no longer listed. Cut comes
    // last, and its address is expected after the one from Quoted.
    QVERIFY(writeBytes(dir.filePath(kRegisterFileName), registerOf({"Friends", "Quoted", "Cut"})));

    // The double quotes belong to the text that is sought; the shell plays no part, as the
    // arguments go to the process directly.
    const CliRun found = run({QStringLiteral("query"), QStringLiteral("--no-first-line"), QStringLiteral("\"red\"")});
    // The slot before the cut is read, as search reads it.
    QCOMPARE(found.out, QStringLiteral("red@x.example\tAnn \"Red\" Stone\tQuoted\nred@x.example\tAnn \"Red\" "
                                       "Stone\tCut\n"));
    // The line and item numbers follow from where half of the file falls. They have to be adjusted
    // when the contents of the quoted list or the layout that ListBuilder writes change.
    QCOMPARE(found.err, QStringLiteral("quorvane-cli: passed over Cut: Damaged file: \"Cut.lst\" (line 1270, item "
                                       "1446 of 2902): the last line does not end with CR LF\n"));
    // The damage decides the status, even though addresses were found and printed.
    QCOMPARE(found.status, 2);
    // No byte of Cut.lst spells this name, so the list is not read any further and its damage goes
    // unmentioned. A damaged list thus does not disturb queries that have nothing to do with it.
    const CliRun elsewhere = run({QStringLiteral("query"), QStringLiteral("nunez")});
    QCOMPARE(elsewhere.err, QString());
    QCOMPARE(elsewhere.status, 0);
}

void MailProgramsTest::searchAnyDetail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("status");

    // The whole phone field is printed, both numbers with their notes, whichever of them matched.
    // The rows that share this text differ only in how the first number is written.
    const QString cell =
        QStringLiteral("Friends\tJosé Núñez\tphone\t+41 79 555 01 02 (cell), +41 44 555 01 03 (work)\n");
    QTest::newRow("the number as stored") << "+41 79 555 01 02" << cell << 0;
    QTest::newRow("with 00 for the plus and no spaces") << "0041795550102" << cell << 0;
    // The leading 0 takes the place of +41: after it, 79 555 01 02 is the same in both forms once
    // spaces and dashes are dropped.
    QTest::newRow("national, with dashes") << "079-555-01-02" << cell << 0;
    QTest::newRow("national, the area code in brackets") << "(079) 555 0102" << cell << 0;
    QTest::newRow("with dots, as a missed call's list shows it") << "+41.79.555.01.02" << cell << 0;
    // The reverse case: Bob's number is stored as (044) 555-01-03, and 44 555 01 03 is what it
    // shares with the text. José has the same number as his second, so both lines are due, in slot
    // order.
    QTest::newRow("a number stored national, sought with its country code")
        << "+41 44 555 01 03"
        << QStringLiteral("Friends\tJosé Núñez\tphone\t+41 79 555 01 02 (cell), +41 44 555 01 03 (work)\n"
                          "Friends\tBob\tphone\t(044) 555-01-03\n")
        << 0;
    // Only the last digit differs from José's cell number, which keeps the loose comparison from
    // accepting numbers that are merely close.
    QTest::newRow("a number no one has") << "+41 79 555 01 09"
                                         << "" << 1;
    QTest::newRow("a place without its accent") << "geneve"
                                                << "Friends\tBob\tlocation\tGenève\n"
                                                << 0;
    QTest::newRow("a word of a description") << "OBOE"
                                             << "Friends\tJosé Núñez\tdescription\tPlays the oboe\n"
                                             << 0;
    QTest::newRow("an alias, saying so") << "nann"
                                         << "Friends\tAnn Stone\talias\tNannie\n"
                                         << 0;
    QTest::newRow("an address") << "stone.ex"
                                << "Friends\tAnn Stone\temail\tann@stone.example\n"
                                << 0;
}

void MailProgramsTest::searchAnyDetail()
{
    QFETCH(QString, text);
    QFETCH(QString, out);
    QFETCH(int, status);
    // The "--" ends the options, so a text that starts with a dash would still be taken as the
    // text to seek.
    const CliRun result = run({QStringLiteral("search"), QStringLiteral("--any"), QStringLiteral("--"), text});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, out);
    QCOMPARE(result.status, status);
}

void MailProgramsTest::addEmail_data()
{
    // The message is piped in as it stands. In the first row the name comes from two encoded
    // words: the blank between them is dropped in decoding, and the space in "Chloé Legère" is the
    // underscore of the second word. The From: after the empty line is body text and must not be
    // taken for the sender.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("again");
    // The lines that show should print afterwards, in the order slot, name, email. The name in the
    // second line is also what show is asked for.
    QTest::addColumn<QString>("slot");

    // As Thunderbird writes a sender whose name is not ASCII: encoded words folded onto two lines,
    // B then Q, in two charsets, CR LF line ends; a body that holds a From: of its own.
    QTest::newRow("encoded words, B and Q, a new name")
        << QByteArray("Return-Path: <chloe@example.net>\r\n"
                      "From: =?UTF-8?B?Q2hsb8Op?= =?ISO-8859-1?Q?_Leg=E8re?=\r\n"
                      " <chloe@example.net>\r\n"
                      "To: jose@example.org\r\n"
                      "Subject: =?utf-8?q?R=C3=A9union?=\r\n"
                      "Content-Type: text/plain; charset=utf-8\r\n"
                      "\r\n"
                      "From: someone@else.example\r\n")
        << "Friends.lst: \"Chloé Legère\" added as a new name with chloe@example.net, in slot 3\n"
        << "Friends.lst: \"Chloé Legère\" in slot 3 has chloe@example.net already; nothing changed\n"
        << "slot\t3\nname\tChloé Legère\nemail\tchloe@example.net\n";
    // Only a name that is equal as a whole takes the address: "José" goes to slot 5, which
    // addEmail fills, and not to "José Núñez" in slot 1. The line ends are bare LF here, unlike in
    // the row above.
    QTest::newRow("a name that is there takes the address after its others")
        << QByteArray("From: =?windows-1252?Q?Jos=E9?= <jose@home.example>\nSubject: hi\n\nbody\n")
        << "Friends.lst: jose@home.example added to \"José\", in slot 5\n"
        << "Friends.lst: \"José\" in slot 5 has jose@home.example already; nothing changed\n"
        << "slot\t5\nname\tJosé\nemail\tjose@old.example, jose@home.example\n";
    // The address is looked for before the name, and without regard to capitals. "Jose N."
    // therefore does not become a new name, and the stored spelling of the address stays as it
    // was. Nothing is added on the first run either, so both texts are the same.
    QTest::newRow("an address that a name has, in other capitals, under another name")
        << QByteArray("From: \"Jose N.\" <JOSE@example.org>\n\n")
        << "Friends.lst: \"José Núñez\" in slot 1 has JOSE@example.org already; nothing changed\n"
        << "Friends.lst: \"José Núñez\" in slot 1 has JOSE@example.org already; nothing changed\n"
        << "slot\t1\nname\tJosé Núñez\nemail\tjose@example.org, jn@work.example (work)\n";
    // The name is taken from the brackets after the address, with its encoded word decoded.
    // Sharing "Ann" with Ann Stone in slot 2 is not enough, so it becomes a new name.
    QTest::newRow("an old-style sender, the name in a comment")
        << QByteArray("From: ann@x.example (Ann =?iso-8859-1?q?M=FCller?=)\n\n")
        << "Friends.lst: \"Ann Müller\" added as a new name with ann@x.example, in slot 3\n"
        << "Friends.lst: \"Ann Müller\" in slot 3 has ann@x.example already; nothing changed\n"
        << "slot\t3\nname\tAnn Müller\nemail\tann@x.example\n";
}

// Piped twice, as a user presses the macro twice on one message: the second run changes nothing.
void MailProgramsTest::addEmail()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, first);
    QFETCH(QString, again);
    QFETCH(QString, slot);
    const QDir dir = folder().dir();
    // Names counts from 0, so index 4 is slot 5. The second José is added here and not in setUp
    // because the query for "josé" expects the two addresses of José Núñez and no others.
    ListFile friends = ReadListFile(dir, ListFileName(QStringLiteral("Friends.lst")));
    friends.Names[4].Name = friends.holdBytes(encodeText(QStringLiteral("José")));
    friends.Names[4].Email = friends.holdBytes("jose@old.example");
    WriteListFile(dir, ListFileName(QStringLiteral("Friends.lst")), friends);

    const CliRun added = run({QStringLiteral("add-email"), QStringLiteral("Friends")}, message);
    QCOMPARE(added.err, QString());
    QCOMPARE(added.out, first);
    QCOMPARE(added.status, 0);
    // Comparing the bytes after the second run shows changes anywhere in the list, including those
    // that the message and the show output would not reveal.
    const QByteArray afterFirst = fileBytes(dir.filePath(QStringLiteral("Friends.lst")));
    const CliRun twice = run({QStringLiteral("add-email"), QStringLiteral("Friends")}, message);
    QCOMPARE(twice.out, again);
    QCOMPARE(twice.status, 0);
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("Friends.lst"))), afterFirst);

    // Sections count from 0: section 1 by lines is "name\tChloé Legère", and from its section 1 by
    // tabs onwards comes "Chloé Legère". Asking by name also checks that "José" leads to slot 5
    // and not to the longer name in slot 1.
    const CliRun shown =
        run({QStringLiteral("show"), QStringLiteral("Friends"), slot.section(u'\n', 1, 1).section(u'\t', 1)});
    QStringList kept;
    // Only the three kinds of line that a row describes are kept from what show prints. Joining
    // puts no line end after the last one, so it is added for the comparison.
    for (const QString &line : shown.out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("slot\t")) || line.startsWith(QStringLiteral("name\t")) ||
            line.startsWith(QStringLiteral("email\t")))
            kept.append(line);
    }
    QCOMPARE(kept.join(u'\n') + u'\n', slot);
}

// A sender whose name a list cannot hold is refused with the option that stores it, which then does.
void MailProgramsTest::addEmailAdviceWorks()
{
    const QByteArray message("From: =?utf-8?B?0JjQstCw0L0g0J/QtdGC0YDQvtCy?= <ivan@example.ru>\n\n");
    // Taken before the first run, so that the refusal can be shown to leave the file as it was,
    // byte for byte.
    const QByteArray before = fileBytes(folder().path(QStringLiteral("Friends.lst")));
    const CliRun refused = run({QStringLiteral("add-email"), QStringLiteral("Friends")}, message);
    QCOMPARE(refused.err, QStringLiteral("quorvane-cli: The sender's name \"Иван Петров\" holds letters that list "
                                         "files cannot hold: give --replace to store it as \"???? ??????\"; nothing "
                                         "was changed\n"));
    QCOMPARE(refused.status, 2);
    QCOMPARE(fileBytes(folder().path(QStringLiteral("Friends.lst"))), before);
    // The same message again, with nothing but the advised option added.
    const CliRun followed =
        run({QStringLiteral("add-email"), QStringLiteral("Friends"), QStringLiteral("--replace")}, message);
    // The replacement is reported on the error output although the run succeeds, so text there
    // does not by itself mean failure.
    QCOMPARE(followed.err, QStringLiteral("quorvane-cli: \"Иван Петров\" stored as \"???? ??????\"\n"));
    // The address is stored unchanged, and slot 3 is still the first free one because the refused
    // run took nothing.
    QCOMPARE(followed.out,
             QStringLiteral("Friends.lst: \"???? ??????\" added as a new name with ivan@example.ru, in slot 3\n"));
    QCOMPARE(followed.status, 0);
}

// Runs without a display, as no test needs a window. The moc include below is needed because the
// class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(MailProgramsTest)
#include "tst_mailprograms.moc"
