/*
 * Runs quorvane-cli import on small address files and compares its standard output, standard
 * error, exit status and the files it leaves with exact expectations. A typical test writes its
 * input into the fixture's folder, takes a snapshot() once the input is in place, runs one
 * command, then reads the result back through show, search, export or ReadListFile. Tests that
 * must act while the program runs, to lock, race, kill or pipe, start it through QProcess instead
 * of runCli. The class keeps no fields of its own. The tests and their rows reuse the same folder
 * and list names, such as New in fresh, so they depend on the fixture setting the folders up anew
 * for each run.
 */
#include <QtTest>

#include <map>

#include "storage/folderlock.h"
#include "tests/cli/commandfolders.h"

// quorvane-cli import: contacts from files, folders and pipes placed in a list's slots, what it
// refuses with every file left as it was, and imports that meet a busy folder, each other or a kill.
class ImportCommandTest : public CommandFolderTest
{
    Q_OBJECT

private slots:
    // Qt Test calls private slots in the order they are declared here. Tests that build on the
    // same starting folders must not count on what an earlier one left behind.
    void importPlacesInFreeSlots();
    void importCreateKeepsRecordedSlots();
    // Qt Test pairs a slot with its _data twin by name: the twin fills a table first, and the test
    // then runs once for each row. Renaming one of the two without the other leaves QFETCH with no
    // table to read from.
    void importRefusedLeavesEveryFile_data();
    void importRefusedLeavesEveryFile();
    void importReadsAddressBookFiles_data();
    void importReadsAddressBookFiles();
    void importUpdatesNames_data();
    void importUpdatesNames();
    void importReplacesCharacters();
    void importCreateFinishesOnlyItsOwnList_data();
    void importCreateFinishesOnlyItsOwnList();
    void importWaitsForTheFolderLock_data();
    void importWaitsForTheFolderLock();
    void importsAtOnceKeepEveryContact();
    void killedCreateIsFinishedNextTime();
    void pipeReadsAsAFile_data();
    void pipeReadsAsAFile();
    void largeFileIsRefusedUnread_data();
    void largeFileIsRefusedUnread();
    void largeInputIsRefusedEarly_data();
    void largeInputIsRefusedEarly();
};

// Friends starts with names in slots 1, 3 and 5, so the two cards have to land in the gaps, 2 and
// 4, in file order. The show output then proves that the three old names kept their slots.
void ImportCommandTest::importPlacesInFreeSlots()
{
    // The two cards differ on purpose: one is version 4.0 with CR LF and asks for name slot 40 and
    // alias slot 7, the other is 3.0 with bare LF and two labelled phones. One file may therefore
    // mix versions and line ends.
    QVERIFY(writeBytes(folder().path(QStringLiteral("new.vcf")),
                       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cleo\r\nX-QUORVANE-SLOT:40\r\n"
                       "NICKNAME;TYPE=x-alias;X-QUORVANE-SLOT=7:C\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\nVERSION:3.0\nFN:Dan\nTEL;TYPE=home:1\nTEL;TYPE=work:2\nEND:VCARD\n"));
    const Run run = runCli({"--dir", "whole", "import", "Friends", "new.vcf"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Friends.lst: 2 contacts imported, into slots 2, 4\n"));
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "show", "Friends"}).out),
             QStringLiteral("1\tAnn\n2\tCleo\n3\tBob\n4\tDan\n5\tAnn\n"));
    // Two terms in one search: Cleo's row carries the alias C, while Dan, who was given no alias,
    // shows -- in that column.
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "search", "Dan", "C"}).out),
             QStringLiteral("Friends\tCleo\tC\nFriends\tDan\t--\n"));
    QVERIFY(runCli({"--dir", "whole", "show", "Friends", "Dan"}).out.contains("phone\t1 (home), 2 (work)\n"));
    // The slots the file records are for a new list: here the first free ones are taken.
    const ListFile list = ReadListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst")));
    // The arrays count from 0 and slots from 1, so Names[1] is slot 2, Cleo. Her alias asked for
    // slot 7 and must sit in Aliases[0], with Aliases[6] empty; likewise Names[39], the slot 40
    // she asked for, stays free.
    QCOMPARE(list.Names[1].Aliases[0], StoredText("C"));
    QVERIFY(list.Names[1].Aliases[6].isEmpty());
    QVERIFY(list.Names[39].Name.isEmpty());

    // Slots 1 to 5 are taken by now, so the next free one is 6. The message also changes to the
    // singular, "1 contact" and "slot", which scripts comparing the text would notice.
    QVERIFY(writeBytes(folder().path(QStringLiteral("one.vcf")), "BEGIN:VCARD\nVERSION:4.0\nFN:Eve\nEND:VCARD\n"));
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "import", "Friends", "one.vcf"}).out),
             QStringLiteral("Friends.lst: 1 contact imported, into slot 6\n"));
}

// A new list takes the slots its file records, the first contact to ask for one winning; the
// others go to the first free slots, in file order.
void ImportCommandTest::importCreateKeepsRecordedSlots()
{
    // Traced: Ann asks for 3 and gets it, Bob asks for 3 too late, Cy asks for nothing and Di gets
    // 50. Bob and Cy then fill 1 and 2. The message lists the slots in file order, hence 3, 1, 2,
    // 50 and not sorted.
    QVERIFY(writeBytes(folder().path(QStringLiteral("new.csv")),
                       "Name,Slot,Alias 5,Alias 6,Alias 9\r\nAnn,3,a5,a6,\r\nBob,3,,,b9\r\nCy,,c5,,\r\n"
                       "Di,50,,,\r\n"));
    const Run run = runCli({"--dir", "fresh", "import", "New", "new.csv", "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("New.lst: 4 contacts imported, into slots 3, 1, 2, 50\n"));
    QCOMPARE(run.status, 0);
    const ListFile list = ReadListFile(subfolder("fresh"), ListFileName(QStringLiteral("New.lst")));
    // Keyed by name slot and alias slot, both counted from 1. The alias numbers come from the
    // CSV's column headings, so a5 stays in alias slot 5 instead of closing up to slot 1, and b9
    // follows Bob to name slot 1.
    const std::map<std::pair<int, int>, QByteArray> aliases = {
        {{3, 5}, "a5"}, {{3, 6}, "a6"}, {{1, 9}, "b9"}, {{2, 5}, "c5"}};
    // Walks the whole grid and expects an empty text wherever the map has no entry, so an alias
    // written twice or into a neighbouring slot fails as surely as a missing one.
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        for (int alias = 1; alias <= kAliasSlots; ++alias) {
            const auto expected = aliases.find({slot, alias});
            QCOMPARE(list.Names[slot - 1].Aliases[alias - 1],
                     StoredText(expected == aliases.end() ? QByteArray() : expected->second));
        }
    }
}

// Each row gives a command line, the bytes put into the input files and the exact message
// expected. The number after the file name in a message is a line of the input, so changing a
// card's lines here means recounting that number.
void ImportCommandTest::importRefusedLeavesEveryFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("err");
    const QByteArray ann = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nEND:VCARD\r\n";
    const QStringList intoFriends{"--dir", "whole", "import", "Friends", "in.vcf"};
    const QStringList intoFriendsCsv{"--dir", "whole", "import", "Friends", "in.csv"};

    QTest::newRow("no free name slot")
        << QStringList{"--dir", "whole", "import", "Full", "in.vcf"} << ann
        << "quorvane-cli: in.vcf:1: contact \"Ann\": no free name slot is left in Full.lst\n";
    QTest::newRow("the 48th contact finds the list full")
        << intoFriends << ann.repeated(48)
        << "quorvane-cli: in.vcf:189: contact \"Ann\": no free name slot is left in Friends.lst\n";
    QByteArray aliases = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\n";
    for (int i = 1; i <= 51; ++i)
        aliases += "NICKNAME;TYPE=x-alias:a" + QByteArray::number(i) + "\r\n";
    QTest::newRow("51 aliases") << intoFriends << aliases + "END:VCARD\r\n"
                                << "quorvane-cli: in.vcf:54: contact \"Ann\", NICKNAME: more than the 50 aliases a "
                                   "name holds\n";
    QTest::newRow("a character Windows-1252 cannot hold, in the second contact")
        << intoFriends << ann + "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zoë\r\nNOTE:fine\r\nNOTE:smile 😀\r\nEND:VCARD\r\n"
        << "quorvane-cli: in.vcf:8: contact \"Zoë\", NOTE: Cannot store the character \"😀\" (U+1F600): list files "
           "hold only the characters of Windows-1252 (Western European). Please remove or replace it.\n";
    QTest::newRow("a damaged line")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nthis is no property\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact \"Ann\": not a vCard line: a property name and a colon were expected\n";
    // The message gives two lines: 7, the last line of the input, and 5, where the unfinished card
    // begins. The complete card before it must not be imported either.
    QTest::newRow("a card that does not end")
        << intoFriends << ann + "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bob\r\n"
        << "quorvane-cli: in.vcf:7: contact \"Bob\": the card that begins on line 5 has no END:VCARD\n";
    QTest::newRow("a card without a name")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nNOTE:who?\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact 1: the card has no name (FN, N or ORG), and an empty name would be a "
           "free slot\n";
    QTest::newRow("a vCard version not read")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:5.0\r\nFN:Ann\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:2: contact 1, VERSION: 5.0 is not read; vCard 2.1, 3.0 and 4.0 are\n";
    QTest::newRow("a damaged quoted-printable value")
        << intoFriends
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ray\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=4\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact \"Ray\", NOTE: a damaged quoted-printable value: \"=\" must be "
           "followed by two hexadecimal digits\n";
    QTest::newRow("a damaged base64 value")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ray\r\nNOTE;ENCODING=b:*\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact \"Ray\", NOTE: a damaged base64 value\n";
    // The bytes after the colon are written as raw escapes, not as UTF-8. The charset is refused
    // on the FN line itself, so the contact has no name yet and is called contact 1.
    QTest::newRow("a charset not read")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=SHIFT_JIS:\x93\x92\x86\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:3: contact 1, FN: CHARSET=SHIFT_JIS is not read; UTF-8, ISO-8859-1, WINDOWS-1252 "
           "and US-ASCII are\n";
    QTest::newRow("--strict and a property a list has no place for")
        << QStringList{"--dir", "whole", "import", "Friends", "in.vcf", "--strict"}
        << ann + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nURL:https://bob.example\r\nURL:https://b.example\r\n"
                 "BDAY:1990-01-01\r\nEND:VCARD\r\n"
        << "quorvane-cli: in.vcf:5: contact \"Bob\": a list has no place for BDAY, URL (2); nothing was imported "
           "(--strict)\n";
    // Slots run from 1 to 50, so 51 is the nearest value past the end. It is refused even though
    // an existing list would not use the recorded slot anyway.
    QTest::newRow("a name slot past the last")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ray\r\nX-QUORVANE-SLOT:51\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact \"Ray\", X-QUORVANE-SLOT: \"51\" is not a slot number from 1 to 50\n";
    QTest::newRow("an alias slot that is no number")
        << intoFriends
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ray\r\nNICKNAME;TYPE=x-alias;X-QUORVANE-SLOT=two:R\r\n"
                      "END:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact \"Ray\", NICKNAME: X-QUORVANE-SLOT \"two\" is not a slot number from 1 "
           "to 50\n";
    QTest::newRow("csv: a slot that is no number")
        << intoFriendsCsv << QByteArray("Slot,Name\r\n1,Ann\r\n1.5,Bob\r\n")
        << "quorvane-cli: in.csv:3: contact 2, Slot: \"1.5\" is not a slot number from 1 to 50\n";
    // The single byte F6 followed by a line break cannot occur in UTF-8. The import must not guess
    // a code page: the message names the two values of --encoding instead.
    QTest::newRow("not UTF-8") << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Z\xF6\r\nEND:VCARD\r\n")
                               << "quorvane-cli: in.vcf:3: not UTF-8 text; save the file as UTF-8, or give the code "
                                  "page it is in with --encoding windows-1252 or --encoding iso-8859-1\n";
    QTest::newRow("csv: a character Windows-1252 cannot hold")
        << intoFriendsCsv << QByteArray("Name,Location\r\nAnn,Kyiv\r\nBob,Київ\r\n")
        << "quorvane-cli: in.csv:3: contact \"Bob\", Location: Cannot store the character \"К\" (U+041A): list files "
           "hold only the characters of Windows-1252 (Western European). Please remove or replace it.\n";
    QTest::newRow("csv: a row with a field too many")
        << intoFriendsCsv << QByteArray("Name,Phone\r\nAnn,1\r\n\"Bob\nthe second\",2,3\r\n")
        << "quorvane-cli: in.csv:3: 3 fields where the header has 2\n";
    QTest::newRow("csv: no column for the name")
        << intoFriendsCsv << QByteArray("Phone,Birthday\r\n1,1 May\r\n")
        << "quorvane-cli: in.csv:1: the header has no column for the name: Name, Display Name, First Name, Last "
           "Name or Company was expected\n";
    QTest::newRow("csv: a quote left open")
        << intoFriendsCsv << QByteArray("Name,Description\r\nAnn,\"open\r\nBob,x\r\n")
        << "quorvane-cli: in.csv:2: a quoted field has no closing quote\n";
    QTest::newRow("csv: an empty name") << intoFriendsCsv << QByteArray("Name,Alias 1\r\n,lost\r\n")
                                        << "quorvane-cli: in.csv:2: contact 1, Name: the name is empty, and an "
                                           "empty name would be a free slot\n";
    // Names that would lead out of the folder, hide the file or leave it without a name. The row's
    // label and the expected message are both built from the name, so another case needs only
    // another entry in this list.
    for (const char *name : {"../Evil", "", ".hidden", "sub/New", "a..b"}) {
        QTest::addRow("--create named \"%s\"", name)
            << QStringList{"--dir", "whole", "import", name, "in.vcf", "--create"} << ann
            << QStringLiteral("quorvane-cli: Not a list name: \"%1\". A list's name is its file's name without .lst, "
                              "in the folder itself: not empty, not beginning with a dot, and without /, \\ or ..\n")
                   .arg(QLatin1String(name));
    }
    // The text differs from the one importCreateFinishesOnlyItsOwnList expects for a list that is
    // there but unregistered: Friends is registered, so the advice is to use --update or to drop
    // --create.
    QTest::newRow("--create over an existing list")
        << QStringList{"--dir", "whole", "import", "Friends", "in.vcf", "--create"} << ann
        << "quorvane-cli: List already exists: \"Friends.lst\". Give --update instead of --create to update its names "
           "from the file, or leave out --create to add to it.\n";
    // The entry in the way is a folder called Folder.lst. This row covers making a list of that
    // name, and the next one covers adding to it, each with its own message.
    QTest::newRow("--create where a folder has the list's name")
        << QStringList{"--dir", "whole", "import", "Folder", "in.vcf", "--create"} << ann
        << "quorvane-cli: Cannot add the list: a folder named \"Folder.lst\" is in the way.\n";
    QTest::newRow("into a folder that has a list's name")
        << QStringList{"--dir", "whole", "import", "Folder", "in.vcf"} << ann
        << "quorvane-cli: Not a file but a folder: \"Folder.lst\"\n";
    // A new list needs an entry in Lists.dat as well as its own file. With all 100 entries used
    // the import has to refuse before it leaves a New.lst that the search would not find, and the
    // snapshot comparison checks that.
    QTest::newRow("--create with every register entry used")
        << QStringList{"--dir", "fullregister", "import", "New", "in.vcf", "--create"} << ann
        << "quorvane-cli: \"Lists.dat\" has no free entry: all 100 are used, so the search would not find \"New\".\n";
    QTest::newRow("--create with a damaged register")
        << QStringList{"--dir", "badregister", "import", "New", "in.vcf", "--create"} << ann
        << "quorvane-cli: Input past end of file: \"Lists.dat\" (item 51 of 100)\n";
    QTest::newRow("a list that is damaged")
        << QStringList{"--dir", "damaged", "import", "Cut", "in.vcf"} << ann
        << "quorvane-cli: Damaged file: \"Cut.lst\" (line 1124, item 1286 of 2902): a text has no closing "
           "double quote\n";
    // The test still writes its input to in.vcf; the command asks for a name that nothing creates.
    QTest::newRow("an input file that is not there")
        << QStringList{"--dir", "whole", "import", "Friends", "missing.vcf"} << ann
        << "quorvane-cli: File not found: \"missing.vcf\"\n";
    QTest::newRow("a folder as CSV")
        << QStringList{"--dir", "whole", "import", "Friends", "cards", "--format", "csv"} << ann
        << "quorvane-cli: The folder \"cards\" is read as vCard files: give it without --format csv\n";
    // The test puts the good card into cards/a.vcf and a card whose third line has no colon into
    // cards/b.vcf. The message carries the path inside the folder, and the contact number is the
    // card's place in b.vcf. The good card must not be imported on its own.
    QTest::newRow("a folder with a damaged card")
        << QStringList{"--dir", "whole", "import", "Friends", "cards"} << ann
        << "quorvane-cli: cards/b.vcf:3: contact 1: not a vCard line: a property name and a colon were "
           "expected\n";
}

void ImportCommandTest::importRefusedLeavesEveryFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, err);
    // The same bytes go under both names, so a row picks its format simply by naming in.vcf or
    // in.csv in its arguments.
    QVERIFY(writeBytes(folder().path(QStringLiteral("in.vcf")), input));
    QVERIFY(writeBytes(folder().path(QStringLiteral("in.csv")), input));
    // These files are written for all rows, though just the two rows that import the folder cards
    // read them.
    QVERIFY(folder().dir().mkpath(QStringLiteral("cards")));
    QVERIFY(writeBytes(folder().path(QStringLiteral("cards/a.vcf")), input));
    QVERIFY(writeBytes(folder().path(QStringLiteral("cards/b.vcf")),
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN Old Phone\r\nEND:VCARD\r\n"));
    // Taken after the input files are written, so they count as part of the state before the
    // import. Taken any earlier, it would differ from the later snapshot in every row.
    const auto before = snapshot();
    const Run run = runCli(arguments);
    QCOMPARE(QString::fromUtf8(run.err), err);
    // A refusal keeps standard output empty, so a script reading it sees no partial success, and
    // exits with 2.
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 2);
    QCOMPARE(snapshot(), before);
}

// What address books, phones and mail programs write, each read into a new list and shown as the
// list's own CSV export, with what was left out named on standard error.
void ImportCommandTest::importReadsAddressBookFiles_data()
{
    // The rows column leaves out the CSV header, which the test puts in front. Its fields are
    // slot, name, nickname, height, weight, phone, email, description and location, so a contact
    // with just a name and a phone reads 1,Ann,,,,1,,,
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("err");

    // Points to keep: the "=" at a line's end joins "la" and "ng" into "lang", =0D=0A becomes a
    // line break inside a quoted CSV field, and the photo's base64 runs over two lines up to the
    // blank one. The second card has its name in N alone, in ISO-8859-1. Its literal is split
    // after \xED because C++ would read the following "a" as another hexadecimal digit.
    QTest::newRow("a phone's vCard 2.1: quoted-printable, charsets, a photo")
        << "in.vcf"
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
                      "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n"
                      "TEL;CELL;PREF:+49 170 1234567\r\nTEL;WORK;VOICE:+49 30 1234\r\n"
                      "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0Azweite Zeile, sehr la=\r\n"
                      "ng\r\n"
                      "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\nAAAAAAAA\r\n\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:Garc\xED"
                      "a;Jos\xE9"
                      ";;;\r\nTEL;HOME:+34 91 123\r\n"
                      "END:VCARD\r\n")
        << QStringList{}
        << "1,Jürgen Müller,,,,\"+49 170 1234567 (cell), +49 30 1234 (work)\",,\"Erste Zeile\r\nzweite Zeile, "
           "sehr lang\",\r\n2,José García,,,,+34 91 123 (home),,,\r\n"
        << "quorvane-cli: in.vcf:1: contact \"Jürgen Müller\": left out, as a list has no place for them: PHOTO\n";
    // A label on a separate X-ABLabel line belongs to the property with the same group prefix:
    // item1 makes the email "(other)" and item5's Mobile becomes "(cell)". The number grouped with
    // the label Office comes out bare, and X-ABLABEL is among the properties reported as left out.
    // The address parts are joined with commas and its empty parts dropped.
    QTest::newRow("a 3.0 card with groups and labels")
        << "in.vcf"
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\nN:Doe;Jane;;;\r\n"
                      "FN:Jane Doe\r\nORG:Acme Corp.;Sales\r\nTITLE:Manager\r\n"
                      "item1.EMAIL;type=INTERNET;type=pref:jane@example.com\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"
                      "item2.EMAIL;type=INTERNET;type=WORK:jane@acme.example\r\n"
                      "item3.ADR;type=HOME:;;1 Main St;Springfield;IL;62701;USA\r\nitem3.X-ABADR:us\r\n"
                      "LABEL;TYPE=HOME:1 Main St\\nSpringfield\\, IL 62701\r\n"
                      "TEL;type=CELL;type=VOICE;type=pref:(555) 010-0100\r\nitem4.TEL:555 0199\r\n"
                      "item4.X-ABLabel:Office\r\nitem5.TEL:555 0101\r\nitem5.X-ABLabel:_$!<Mobile>!$_\r\n"
                      "BDAY:1980-04-01\r\nEND:VCARD\r\n")
        << QStringList{}
        << "1,Jane Doe,,,,\"(555) 010-0100 (cell), 555 0199, 555 0101 (cell)\",\"jane@example.com (other), "
           "jane@acme.example (work)\",,\"1 Main St, "
           "Springfield, IL, 62701, USA\"\r\n"
        << "quorvane-cli: in.vcf:1: contact \"Jane Doe\": left out, as a list has no place for them: BDAY, LABEL, "
           "ORG, TITLE, X-ABADR, X-ABLABEL\n";
    // The name is put together from N as prefix, given name and family name. The tel: and mailto:
    // prefixes are dropped, and unfolding removes the line break and one space, so "fo" and "lded"
    // make "folded". The byte order mark is a literal of its own, since the B of BEGIN would
    // otherwise be read as part of the \xBF escape.
    QTest::newRow("4.0 with URIs and a name only in N; a byte order mark, folded lines, LF")
        << "in.vcf"
        << QByteArray("\xEF\xBB\xBF"
                      "BEGIN:VCARD\nVERSION:4.0\nN:Tanaka;Yuki;;Dr.;\n"
                      "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+81-3-1234-5678\nEMAIL:mailto:yuki@example.jp\n"
                      "NOTE:a long note that is fo\n lded over two lines\nEND:VCARD\n")
        << QStringList{}
        << "1,Dr. Yuki Tanaka,,,,+81-3-1234-5678 (home),yuki@example.jp,a long note that is folded over two lines,\r\n"
        << "";
    QTest::newRow("a card named by its organisation alone")
        << "in.vcf"
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Acme Plumbing;Emergencies\r\nTEL;TYPE=work:555 0100\r\n"
                      "END:VCARD\r\n")
        << QStringList{} << "1,\"Acme Plumbing, Emergencies\",,,,555 0100 (work),,,\r\n"
        << "";
    // The name comes from two columns, first name before last. Byte 80 is the euro sign in
    // Windows-1252 but a control character in ISO-8859-1, so this row would fail if the two
    // encodings were treated alike.
    QTest::newRow("Outlook CSV in Windows-1252, given with --encoding")
        << "in.csv"
        << QByteArray("First Name,Last Name,E-mail Address,Notes\r\nJos\xE9,Garc\xED"
                      "a,jose@example.es,\x80 20\r\n")
        << QStringList{"--encoding", "windows-1252"} << "1,José García,,,,,jose@example.es,€ 20,\r\n"
        << "";
    // With tab as the delimiter, the comma and semicolon are plain text. The export, which
    // separates with commas, therefore has to put that field in quotes.
    QTest::newRow("tabs, given with --delimiter") << "in.csv" << QByteArray("Name\tDescription\nEve\ta, b; c\n")
                                                  << QStringList{"--delimiter", "tab"} << "1,Eve,,,,,,\"a, b; c\",\r\n"
                                                  << "";
    QTest::newRow("a column no detail holds")
        << "in.csv" << QByteArray("Name,Birthday,Phone\r\nAnn,1 May,1\r\nBob,,2\r\n") << QStringList{}
        << "1,Ann,,,,1,,,\r\n2,Bob,,,,2,,,\r\n"
        << "quorvane-cli: in.csv:2: contact \"Ann\": left out, as a list has no place for them: Birthday\n";
}

void ImportCommandTest::importReadsAddressBookFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, rows);
    QFETCH(QString, err);
    QVERIFY(writeBytes(folder().path(file), input));
    // Needs a fresh folder without a Book in each row, as --create refuses a list that already
    // exists.
    const Run run = runCli(QStringList{"--dir", "fresh", "import", "Book", file, "--create"} + options);
    // Standard error may hold warnings here although the import succeeds, so the text is compared
    // with the row's and the status must still be 0.
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.status, 0);
    const Run exported = runCli({"--dir", "fresh", "export", "Book", "--format", "csv"});
    // Reads the list back through the program's own export, so these rows also depend on how
    // export quotes its fields: a change there shows up here as well.
    QCOMPARE(QString::fromUtf8(exported.out),
             QStringLiteral("Slot,Name,Nickname,Height,Weight,Phone,Email,Description,Location\r\n") + rows);
}

// An update puts each contact in place of the name it matches, by the UID that export writes or
// else by the name, and the others into free slots; importing one's own export again changes
// nothing.
void ImportCommandTest::importUpdatesNames_data()
{
    // A vCard input is the list's own export with one text replaced and cards added.
    QTest::addColumn<QString>("file");
    // In a vCard row the first text is searched for in the list's export and the second put in its
    // place, and the cards in "added" follow at the end. In a CSV row there is no export, and
    // "added" is the whole file.
    QTest::addColumn<QByteArray>("replaced");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("err");
    QTest::newRow("its own export, unchanged") << "in.vcf" << QByteArray() << QByteArray() << QByteArray()
                                               << "Friends.lst: 0 contacts imported; 3 unchanged, in slots 1, 3, 5"
                                               << "1\tAnn\n3\tBob\n5\tAnn\n"
                                               << QString();
    // Both FN and N change, so the name no longer matches Bob and only the UID from the export can
    // lead to slot 3. Cy matches nothing and takes the first free slot, 2.
    QTest::newRow("a name changed elsewhere, found by its UID, and a new one")
        << "in.vcf" << QByteArray("FN:Bob\r\nN:;Bob;;;\r\n")
        << QByteArray("FN:Robert\r\nN:;Robert;;;\r\nTEL;TYPE=cell:555 0100\r\n")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cy\r\nEND:VCARD\r\n")
        << "Friends.lst: 1 contact imported, into slot 2; 1 updated, in slot 3; 2 unchanged, in slots 1, 5"
        << "1\tAnn\n2\tCy\n3\tRobert\n5\tAnn\n"
        << QString();
    QTest::newRow("a CSV, by the names") << "in.csv" << QByteArray() << QByteArray()
                                         << QByteArray("Name,Phone\r\nAnn,1\r\nAnn,2\r\nAnn,3\r\n")
                                         << "Friends.lst: 1 contact imported, into slot 2; 2 updated, in slots 1, 5"
                                         << "1\tAnn\n2\tAnn (2)\n3\tBob\n5\tAnn\n"
                                         << "quorvane-cli: in.csv:4: contact \"Ann\": Friends.lst holds another "
                                            "\"Ann\", so it is named \"Ann (2)\"\n";
}

void ImportCommandTest::importUpdatesNames()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, replaced);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, added);
    QFETCH(QString, out);
    QFETCH(QString, shown);
    QFETCH(QString, err);
    const QByteArray before = fileBytes(subfolder("whole").filePath(QStringLiteral("Friends.lst")));
    QByteArray input;
    if (file.endsWith(QStringLiteral(".vcf"))) {
        input = runCli({"--dir", "whole", "export", "Friends"}).out;
        // Guards the row itself: if the export came to be written differently, the replacement
        // would find nothing, and the row would quietly test an unchanged file. With both texts
        // empty the replacement leaves the export as it is.
        QVERIFY(replaced.isEmpty() || input.contains(replaced));
        input.replace(replaced, replacement);
    }
    QVERIFY(writeBytes(folder().path(file), input + added));
    // Taken after the export and after the input is written, so a difference later on can only
    // come from the import.
    const auto files = snapshot();
    const Run run = runCli({"--dir", "whole", "import", "Friends", file, "--update"});
    QCOMPARE(QString::fromUtf8(run.err), err);
    // The table leaves out the final line break, which is added here.
    QCOMPARE(QString::fromUtf8(run.out), out + u'\n');
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "show", "Friends"}).out), shown);
    const QByteArray after = fileBytes(subfolder("whole").filePath(QStringLiteral("Friends.lst")));
    // Nothing changed, so nothing is written: no list saved anew, no version kept in the history.
    if (QByteArrayView(QTest::currentDataTag()) == "its own export, unchanged") {
        // Compares the list's bytes first, which gives a narrower failure, then the whole
        // snapshot, which also catches files that the import might have added beside the list.
        QCOMPARE(after, before);
        QCOMPARE(snapshot(), files);
    }
    // In place: slot 1's details and aliases are the file's now.
    if (file.endsWith(QStringLiteral(".csv")))
        QCOMPARE(ReadListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst"))).Names[0].Aliases[0],
                 StoredText());
}

// With --replace a character that list files cannot hold is stored as a close one, and each text
// so stored is named.
void ImportCommandTest::importReplacesCharacters()
{
    // The characters cover different outcomes: Ł, Đ, đ and ő lose their marks, ǆ becomes the two
    // characters dž, and 山, 田 and the emoji become one question mark each, the emoji too although
    // UTF-16 needs two units for it. The ó and ë are in Windows-1252 and stay.
    QVERIFY(writeBytes(folder().path(QStringLiteral("in.vcf")),
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Łukasz Wróbel\r\nNOTE:山田, Zoë 😀, Đorđe, ǆ, ő\r\n"
                       "END:VCARD\r\n"));
    const Run run = runCli({"--dir", "fresh", "import", "New", "in.vcf", "--create", "--replace"});
    // Both messages call the contact by the name in the file, not the stored one, so a reader can
    // find the card again.
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("quorvane-cli: in.vcf:3: contact \"Łukasz Wróbel\", FN: stored as \"Lukasz Wróbel\"\n"
                            "quorvane-cli: in.vcf:4: contact \"Łukasz Wróbel\", NOTE: stored as \"??, Zoë ?, "
                            "Dorde, dž, o\"\n"));
    QCOMPARE(run.status, 0);
    // The contact has to be looked up by its stored name, with L. Index 7 is the eighth line of
    // what show prints, so a line added before the description moves it.
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "fresh", "show", "New", "Lukasz Wróbel"}).out.split('\n').value(7)),
             QStringLiteral("description\t??, Zoë ?, Dorde, dž, o"));
}

// An import --create stopped between its two saves is finished by the same import; a list file
// the register does not name that holds anything else is refused, and nothing changes.
void ImportCommandTest::importCreateFinishesOnlyItsOwnList_data()
{
    QTest::addColumn<bool>("same");
    QTest::newRow("the list this import writes") << true;
    QTest::newRow("another list") << false;
}

void ImportCommandTest::importCreateFinishesOnlyItsOwnList()
{
    QFETCH(bool, same);
    QVERIFY(writeBytes(folder().path(QStringLiteral("in.vcf")),
                       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nTEL:1\r\nEND:VCARD\r\n"));
    // The same import in a separate folder supplies the exact bytes that a finished run writes,
    // without the test having to know the list format.
    QVERIFY(folder().dir().mkdir(QStringLiteral("other")));
    QCOMPARE(runCli({"--dir", "other", "import", "New", "in.vcf", "--create"}).status, 0);
    const QByteArray written = fileBytes(subfolder("other").filePath(QStringLiteral("New.lst")));
    // The other list also holds an Ann in slot 1 but lacks her phone. Matching names are thus not
    // enough for the import to take a file as its own unfinished work.
    const QByteArray left = same ? written : ListBuilder().name(1, QStringLiteral("Ann")).bytes();
    // A New.lst is put into whole while its Lists.dat still names just Friends and Club: the state
    // after the first save and before the second. The second file stands for a save that was cut
    // off halfway.
    QVERIFY(writeBytes(subfolder("whole").filePath(QStringLiteral("New.lst")), left));
    QVERIFY(writeBytes(subfolder("whole").filePath(QStringLiteral(".New.lst.saving-Ab3dE9")), "cut sh"));
    const auto before = snapshot();
    const Run run = runCli({"--dir", "whole", "import", "New", "in.vcf", "--create"});
    if (!same) {
        QCOMPARE(
            QString::fromUtf8(run.err),
            QStringLiteral("quorvane-cli: List already exists: \"New.lst\", but \"Lists.dat\" does not register it, so "
                           "the search does not visit it. Move it out of the folder to make the list anew.\n"));
        QCOMPARE(run.status, 2);
        // The refusal has to leave the cut-off save file alone too, as it is part of the snapshot.
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // The list keeps the bytes it had, so the contacts are not added a second time. The register
    // gains New after the two lists it held, and the cut-off save file is cleared away.
    QCOMPARE(fileBytes(subfolder("whole").filePath(QStringLiteral("New.lst"))), written);
    QCOMPARE(fileBytes(subfolder("whole").filePath(kRegisterFileName)), registerOf({"Friends", "Club", "New"}));
    QVERIFY(!QFileInfo::exists(subfolder("whole").filePath(QStringLiteral(".New.lst.saving-Ab3dE9"))));
}

void ImportCommandTest::importWaitsForTheFolderLock_data()
{
    QTest::addColumn<QStringList>("arguments");
    // How long the test keeps the lock, in milliseconds; -1 means until the import has given up by
    // itself.
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("list");
    const QStringList intoFriends{"--dir", "whole", "import", "Friends", "in.vcf"};
    const QStringList asNew{"--dir", "whole", "import", "New", "in.vcf", "--create"};
    // Another copy of the program holds the folder for a short command, then for longer than an
    // import waits.
    QTest::newRow("into a list, after a short command") << intoFriends << 400 << "Friends";
    QTest::newRow("as a new list, after a short command") << asNew << 400 << "New";
    QTest::newRow("into a list, on a folder kept busy") << intoFriends << -1 << "Friends";
    QTest::newRow("as a new list, on a folder kept busy") << asNew << -1 << "New";
}

void ImportCommandTest::importWaitsForTheFolderLock()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, holdMs);
    QFETCH(QString, list);
    QVERIFY(
        writeBytes(folder().path(QStringLiteral("in.vcf")), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Late\r\nEND:VCARD\r\n"));
    // Both snapshots are taken while the test does not hold the lock, this one before taking it
    // and the last one after releasing it, so the lock itself cannot make them differ.
    const auto before = snapshot();
    // The test process plays the other copy of the program. The lock must be held before the
    // import starts, or a quick import could finish without meeting it.
    auto busy = std::make_unique<FolderLock>(subfolder("whole"), FolderLock::Mode::Exclusive);
    QProcess import;
    import.setWorkingDirectory(root());
    QElapsedTimer clock;
    clock.start();
    import.start(QStringLiteral(QUORVANE_CLI), arguments);
    QVERIFY(import.waitForStarted());
    if (holdMs > 0) {
        // Here a timeout is the wanted result: waitForFinished has to return false after holdMs,
        // which shows that the import is still waiting. Releasing the lock then lets it go on.
        QVERIFY2(!import.waitForFinished(holdMs), "the import did not wait for the folder");
        busy.reset();
    }
    // The limit is longer than the 8000 ms allowed further down, so an import that waits too long
    // is reported with its time.
    QVERIFY(import.waitForFinished(10000));
    const qint64 elapsed = clock.elapsed();
    busy.reset();
    const QString err = QString::fromUtf8(import.readAllStandardError());
    if (holdMs > 0) {
        QCOMPARE(err, QString());
        QCOMPARE(import.exitCode(), 0);
        // The clock began before the process did and the lock was held for at least holdMs after
        // that, so a shorter time would mean that the import did not wait.
        QCOMPARE_GE(elapsed, holdMs);
        QVERIFY(runCli({"--dir", "whole", "show", list, "Late"}).out.startsWith("slot\t"));
        return;
    }
    QCOMPARE(import.exitCode(), 2);
    // Checks the beginning, middle and end of the message and leaves out the part between, where
    // the folder is named.
    QVERIFY2(err.startsWith(QStringLiteral("quorvane-cli: The folder ")) &&
                 err.contains(QStringLiteral("is busy: another copy of Quorvane")) &&
                 err.endsWith(QStringLiteral("Nothing was changed; try again in a moment.\n")),
             qPrintable(err));
    // The lower bound shows that the import kept trying for a while before giving up, the upper
    // one that it does not hang. The range is wide to allow for slow machines.
    QVERIFY2(elapsed >= 2500 && elapsed < 8000, qPrintable(QStringLiteral("gave up after %1 ms").arg(elapsed)));
    QCOMPARE(import.readAllStandardOutput(), QByteArray());
    QCOMPARE(snapshot(), before);
}

// Two imports started together into one list, each adding one contact at a time: under the
// folder's lock each reads the other's last save, so no contact is lost and no slot is taken twice.
void ImportCommandTest::importsAtOnceKeepEveryContact()
{
    // Two times 20 contacts makes 40, which fits the 50 slots of a list. Above 25 the imports
    // would fail for lack of room, not because of a race.
    constexpr int kEach = 20;
    QStringList expected;
    for (const char *who : {"a", "b"}) {
        for (int i = 1; i <= kEach; ++i) {
            const QString name = QStringLiteral("%1%2").arg(QLatin1String(who)).arg(i);
            expected.append(name);
            QVERIFY(writeBytes(folder().path(name + QStringLiteral(".vcf")),
                               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + name.toUtf8() + "\r\nEND:VCARD\r\n"));
        }
    }
    // Makes the list before the race starts, because the loops import without --create. As a1 is
    // in already, the first loop counts from 2 and the second from 1.
    QCOMPARE(runCli({"--dir", "fresh", "import", "Shared", "a1.vcf", "--create"}).status, 0);
    std::array<QProcess, 2> loops;
    for (qsizetype p = 0; p < 2; ++p) {
        loops[p].setWorkingDirectory(root());
        loops[p].setProgram(QStringLiteral("/bin/sh"));
        // The program's path is passed as the argument after the script, which sh makes available
        // as $0, so a path with spaces needs no escaping. The loop ends at its first failure, and
        // its standard error is left open for the message further down.
        loops[p].setArguments({QStringLiteral("-c"),
                               QStringLiteral("for i in $(seq %1 %2); do \"$0\" --dir fresh import Shared %3$i.vcf "
                                              ">/dev/null || exit 1; done")
                                   .arg(p == 0 ? 2 : 1)
                                   .arg(kEach)
                                   .arg(QLatin1String(p == 0 ? "a" : "b")),
                               QStringLiteral(QUORVANE_CLI)});
        loops[p].start();
    }
    // Waits for both loops before looking at either result, so a failure of one is not judged
    // while the other still writes.
    for (QProcess &loop : loops)
        QVERIFY(loop.waitForFinished(30000));
    for (QProcess &loop : loops)
        QVERIFY2(loop.exitCode() == 0, loop.readAllStandardError().constData());
    const Run shown = runCli({"--dir", "fresh", "show", "--json", "Shared"});
    QCOMPARE(shown.status, 0);
    QStringList names;
    // show --json prints one object per line. A lost contact makes the list of names shorter and
    // one added twice makes it longer, so comparing the sorted lists finds both. The order in the
    // slots depends on how the two loops interleave and is not checked.
    for (const QByteArray &line : shown.out.split('\n')) {
        if (!line.isEmpty())
            names.append(QJsonDocument::fromJson(line).object().value(QStringLiteral("name")).toString());
    }
    names.sort();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(names, expected);
}

// import --create killed anywhere, then run again: the list ends up made and registered once,
// holding the contacts once, with nothing of the killed run left.
void ImportCommandTest::killedCreateIsFinishedNextTime()
{
    QByteArray cards;
    for (int i = 1; i <= 20; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:P" + QByteArray::number(i) + "\r\nEND:VCARD\r\n";
    QVERIFY(writeBytes(folder().path(QStringLiteral("in.vcf")), cards));
    // An undisturbed run supplies the bytes that the list must have after every kill.
    QCOMPARE(runCli({"--dir", "fresh", "import", "New", "in.vcf", "--create"}).status, 0);
    const QByteArray made = fileBytes(subfolder("fresh").filePath(QStringLiteral("New.lst")));
    // The seed appears in the failure messages and in the closing line. Using it again repeats the
    // same delays, though not the exact point that the process had reached.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int finished = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const QString where = QStringLiteral("trial %1, seed %2").arg(trial).arg(seed);
        // The local variable hides the fixture's folder() function, hence this->folder(). Each
        // trial empties the folder and makes it again, so nothing carries over from the trial
        // before; for the first one there is nothing to remove, which counts as success.
        QDir folder(this->folder().path(QStringLiteral("kill")));
        QVERIFY(folder.removeRecursively() && folder.mkpath(QStringLiteral(".")));
        QProcess killed;
        killed.setWorkingDirectory(root());
        killed.start(QStringLiteral(QUORVANE_CLI), {"--dir", "kill", "import", "New", "in.vcf", "--create"});
        QVERIFY(killed.waitForStarted());
        // Waits from 0 to just under 12 ms, so that over 40 trials the kill lands at different
        // points of the run, before, between or after the saves.
        QThread::usleep(random.bounded(12000));
        killed.kill();
        QVERIFY(killed.waitForFinished());
        const Run again = runCli({"--dir", "kill", "import", "New", "in.vcf", "--create"});
        // A second run that fails is accepted for one reason alone: the first had finished before
        // the kill, so the list exists and is registered. The message for an unregistered list
        // begins differently and would fail the check.
        const bool wasDone = again.status != 0;
        QVERIFY2(!wasDone || again.err.startsWith("quorvane-cli: List already exists: \"New.lst\". Give --update"),
                 qPrintable(QString::fromUtf8(again.err) + where));
        finished += wasDone ? 0 : 1;
        QVERIFY2(fileBytes(folder.filePath(QStringLiteral("New.lst"))) == made, qPrintable(where));
        QVERIFY2(fileBytes(folder.filePath(kRegisterFileName)) == registerOf({"New"}), qPrintable(where));
        // QDir::Hidden is needed here: a leftover save file begins with a dot, and without the
        // flag it would go unnoticed.
        QVERIFY2(folder.entryList(QDir::Files | QDir::Hidden) == QStringList({"Lists.dat", "New.lst"}),
                 qPrintable(folder.entryList(QDir::Files | QDir::Hidden).join(u' ') + u' ' + where));
    }
    // The count shows whether the delays still hit the run. If it were always 0, the kills would
    // be coming too late to test anything.
    qInfo("40 kills (seed %u): the next import made or finished the list %d times; the others found it done", seed,
          finished);
}

// Standard input is read a block at a time: lines across the blocks' ends come out as from a file.
void ImportCommandTest::pipeReadsAsAFile_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("LF") << QByteArray("\n") << QByteArray();
    QTest::newRow("CR LF, after a byte order mark") << QByteArray("\r\n") << QByteArray("\xEF\xBB\xBF");
}

void ImportCommandTest::pipeReadsAsAFile()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, start);
    QByteArray cards = start;
    // The notes grow by 3001 characters from card to card, so the block ends fall at different
    // places in the lines. The 50 notes come to 3001 * 1275 = 3,826,275 characters, well under the
    // 32 MiB limit, and the last one, with 150,050, is longer than two whole blocks.
    for (int i = 1; i <= kNameSlots; ++i) {
        for (const QByteArray &line :
             {QByteArray("BEGIN:VCARD"), QByteArray("VERSION:3.0"), "FN:Person " + QByteArray::number(i),
              "NOTE:" + QByteArray(qsizetype(i) * 3001, 'x'), "NICKNAME;TYPE=x-alias:a" + QByteArray::number(i),
              QByteArray("END:VCARD")})
            cards += line + lineEnd;
    }
    // Lines cross the ends of the 64 KiB blocks that standard input is read in.
    QCOMPARE_GT(cards.size(), qsizetype(4) * 64 * 1024);
    QVERIFY(writeBytes(folder().path(QStringLiteral("in.vcf")), cards));
    QVERIFY(folder().dir().mkdir(QStringLiteral("piped")));
    QCOMPARE(runCli({"--dir", "fresh", "import", "Book", "in.vcf", "--create"}).status, 0);
    QProcess shell;
    shell.setWorkingDirectory(root());
    // The name "-" stands for standard input. Going through cat makes it a real pipe; redirecting
    // the file would hand the program a file whose size can be asked for.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("cat in.vcf | \"$0\" --dir piped import Book - --create"),
                 QStringLiteral(QUORVANE_CLI)});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QCOMPARE(shell.exitCode(), 0);
    const QByteArray fromFile = fileBytes(subfolder("fresh").filePath(QStringLiteral("Book.lst")));
    QCOMPARE(fileBytes(subfolder("piped").filePath(QStringLiteral("Book.lst"))), fromFile);
    // Equal lists alone could both be cut short in the same way, so the last slot is checked to
    // hold the last card.
    QCOMPARE(ReadListFile(subfolder("fresh"), ListFileName(QStringLiteral("Book.lst"))).Names[49].Name,
             StoredText("Person 50"));
}

// A file larger than an import reads is refused by its size, before it is read: with too little
// memory to read it, the message is the size's.
void ImportCommandTest::largeFileIsRefusedUnread_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shown");
    // The limit is on address space: of 80,000,000 bytes the program itself takes about 60 MB, and
    // the 20 MB left cannot hold a file of over 32 MiB. An import that read first would fail with
    // the message for lack of memory instead.
    QTest::newRow("a named file") << "prlimit --as=80000000 \"$0\" --dir whole import Friends big.vcf"
                                  << "big.vcf";
    // Redirected, not piped, so the size is known here as well; the message has to say "standard
    // input", because the program is not given the file's name.
    QTest::newRow("standard input from a file") << "prlimit --as=80000000 \"$0\" --dir whole import Friends - < big.vcf"
                                                << "standard input";
}

void ImportCommandTest::largeFileIsRefusedUnread()
{
    QFETCH(QString, command);
    QFETCH(QString, shown);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
    QFile big(folder().path(QStringLiteral("big.vcf")));
    // One byte over the limit: 32 * 1024 * 1024 + 1 = 33,554,433. Setting the size gives the file
    // its length without the test having to write the contents.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize((qint64(32) << 20) + 1));
    big.close();
    const auto before = snapshot();
    QProcess shell;
    shell.setWorkingDirectory(root());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, QStringLiteral(QUORVANE_CLI)});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
             QStringLiteral("quorvane-cli: %1 is larger than 32 MiB, more than a list's 50 contacts could come from; "
                            "split it, or leave out what a list has no place for (photos)\n")
                 .arg(shown));
    QCOMPARE(shell.exitCode(), 2);
    QCOMPARE(snapshot(), before);
}

// However much comes down a pipe, an import stops early and says why, within a memory limit far
// below what the input would take.
void ImportCommandTest::largeInputIsRefusedEarly_data()
{
    // A shell command that never stops by itself. It ends when the import closes its end of the
    // pipe, so an import that went on reading would keep the whole pipeline running.
    QTest::addColumn<QString>("producer");
    // Of address space, in bytes: the program itself takes about 60 MB of it.
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("err");
    // 256 MiB, eight times the 32 MiB an import reads at most, so in the rows that use it the
    // import's own limits are reached before memory runs out.
    const QString enough = QStringLiteral("268435456");
    QTest::newRow("cards without end") << "yes 'BEGIN:VCARD\nVERSION:3.0\nFN:A\nEND:VCARD'" << enough
                                       << "quorvane-cli: standard input:189: contact \"A\": no free name slot is left "
                                          "in Friends.lst\n";
    QTest::newRow("aliases without end")
        << "{ printf 'BEGIN:VCARD\\nVERSION:3.0\\nFN:A\\n'; yes 'NICKNAME;TYPE=x-alias:a'; }" << enough
        << "quorvane-cli: standard input:54: contact \"A\", NICKNAME: more than the 50 aliases a name holds\n";
    const QString tooLarge = QStringLiteral("quorvane-cli: standard input is larger than 32 MiB, more than a list's "
                                            "50 contacts could come from; split it, or leave out what a list has no "
                                            "place for (photos)\n");
    // No contact is ever complete here, and in the row after this one not even a line is, so
    // neither the slots nor the alias count can stop the import. The size is what does.
    QTest::newRow("a card without end") << "{ printf 'BEGIN:VCARD\\nVERSION:3.0\\nFN:A\\n'; yes 'NOTE:words'; }"
                                        << enough << tooLarge;
    QTest::newRow("a line without end") << "tr '\\0' x < /dev/zero" << enough << tooLarge;
    // The same input as above with about 20 MB to spare, so memory ends before 32 MiB have come
    // in. The import must still leave by its own message and status, not by a crash.
    QTest::newRow("memory running out on the way")
        << "tr '\\0' x < /dev/zero"
        << "80000000"
        << "quorvane-cli: Not enough memory to go on; a save that was not finished changed nothing\n";
}

void ImportCommandTest::largeInputIsRefusedEarly()
{
    QFETCH(QString, producer);
    QFETCH(QString, limit);
    QFETCH(QString, err);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
    const auto before = snapshot();
    QProcess shell;
    shell.setWorkingDirectory(root());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 producer + QStringLiteral(" | prlimit --as=%1 \"$0\" --dir whole import Friends -").arg(limit),
                 QStringLiteral(QUORVANE_CLI)});
    QElapsedTimer clock;
    clock.start();
    // Waits twice as long as the next line allows, so that a run that is merely slow fails with
    // the time it took.
    QVERIFY(shell.waitForFinished(20000));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
    // The producer and the import share the shell's standard error, so a complaint from either
    // would show up in this comparison.
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), err);
    QCOMPARE(shell.exitCode(), 2);
    QCOMPARE(snapshot(), before);
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ImportCommandTest)
#include "tst_importcommand.moc"
