#include <QtTest>

#include <map>

#include "storage/folderlock.h"
#include "storage/listregister.h"
#include "tests/common/listbuilder.h"

// quorvane-cli run as a user runs it: a process in a folder of real list files, its output, its
// messages and its exit status compared whole.
class QuorvaneCliTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void importPlacesInFreeSlots();
    void importCreateKeepsRecordedSlots();
    void importRefusedLeavesEveryFile_data();
    void importRefusedLeavesEveryFile();
    void roundTrip_data();
    void roundTrip();
    void vdirRoundTrip_data();
    void vdirRoundTrip();
    void importWaitsForTheFolderLock_data();
    void importWaitsForTheFolderLock();
    void importsAtOnceKeepEveryContact();
    void fullStandardOutputIsAnError_data();
    void fullStandardOutputIsAnError();

private:
    struct Run
    {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };
    // With outputFile, standard output goes there and Run::out stays empty.
    Run runCli(const QStringList &arguments, const QString &outputFile = QString()) const;
    QDir subfolder(const QString &name) const { return QDir(m_root->filePath(name)); }
    // Every file under the root, by path, with its bytes.
    std::map<QString, QByteArray> snapshot() const;

    std::unique_ptr<QTemporaryDir> m_root;
};

QuorvaneCliTest::Run QuorvaneCliTest::runCli(const QStringList &arguments, const QString &outputFile) const
{
    QProcess process;
    process.setWorkingDirectory(m_root->path());
    process.setStandardInputFile(QProcess::nullDevice());
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(QUORVANE_CLI), arguments);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

std::map<QString, QByteArray> QuorvaneCliTest::snapshot() const
{
    std::map<QString, QByteArray> files;
    QDirIterator it(m_root->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = fileBytes(path);
    }
    return files;
}

// whole/: two registered lists, a full one and a folder named like a list; damaged/: a list
// missing, one cut short, one with a stray quote; badregister/: a register of 50 lines; fresh/:
// nothing at all.
void QuorvaneCliTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const char *folder : {"whole", "damaged", "badregister", "fresh", "fullregister"})
        QVERIFY(QDir(m_root->path()).mkdir(QString::fromLatin1(folder)));
    ListBuilder friends;
    friends.name(1, QStringLiteral("Ann"))
        .details(1, {QStringLiteral("Annie"),
                     QStringLiteral("1,70 m"),
                     {},
                     QStringLiteral("555 1234"),
                     {},
                     QStringLiteral("Tall\tand\\kind\nfriend"),
                     QStringLiteral("Zürich")})
        .alias(1, 1, QStringLiteral("Nan"))
        .alias(1, 3, QStringLiteral("--"))
        .name(3, QStringLiteral("Bob"))
        .name(5, QStringLiteral("Ann"))
        .alias(5, 1, QStringLiteral("Nan"));
    ListBuilder club;
    club.name(2, QStringLiteral("Ann")).name(4, QStringLiteral("ann"));
    ListBuilder full;
    for (int slot = 1; slot <= kNameSlots; ++slot)
        full.name(slot, QStringLiteral("Member %1").arg(slot));
    friends.writeTo(subfolder("whole"), QStringLiteral("Friends.lst"));
    club.writeTo(subfolder("whole"), QStringLiteral("Club.lst"));
    full.writeTo(subfolder("whole"), QStringLiteral("Full.lst"));
    QVERIFY(writeBytes(subfolder("whole").filePath(kRegisterFileName), registerOf({"Friends", "Club"})));
    QVERIFY(subfolder("whole").mkdir(QStringLiteral("Folder.lst")));

    friends.writeTo(subfolder("damaged"), QStringLiteral("Friends.lst"));
    club.writeTo(subfolder("damaged"), QStringLiteral("Club.lst"));
    QVERIFY(writeBytes(subfolder("damaged").filePath(QStringLiteral("Cut.lst")), club.bytes().first(5000)));
    QByteArray quoted = club.bytes();
    quoted.insert(quoted.indexOf("\"Ann\"") + 2, '"');
    QVERIFY(writeBytes(subfolder("damaged").filePath(QStringLiteral("Quote.lst")), quoted));
    QVERIFY(writeBytes(subfolder("damaged").filePath(kRegisterFileName),
                       registerOf({"Friends", "Gone", "Cut", "Quote", "Club"})));

    QVERIFY(
        writeBytes(subfolder("badregister").filePath(kRegisterFileName), registerOf({"Friends"}).first(50 * 4 + 7)));
    friends.writeTo(subfolder("badregister"), QStringLiteral("Friends.lst"));

    QList<QByteArray> hundred;
    for (int i = 1; i <= kRegisterEntries; ++i)
        hundred.append("List " + QByteArray::number(i));
    QVERIFY(writeBytes(subfolder("fullregister").filePath(kRegisterFileName), registerOf(hundred)));
}

void QuorvaneCliTest::cleanup()
{
    m_root.reset();
}

void QuorvaneCliTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");
    const QString whole = QStringLiteral("whole");

    QTest::newRow("search: a name in two lists and twice in one")
        << QStringList{"--dir", whole, "search", "Ann"} << "Friends\tAnn\t--\nFriends\tAnn\t--\nClub\tAnn\t--\n"
        << "" << 0;
    QTest::newRow("search: an alias, in slot order")
        << QStringList{"--dir", whole, "search", "", "Nan"} << "Friends\tAnn\tNan\nFriends\tAnn\tNan\n"
        << "" << 0;
    QTest::newRow("search: name and alias hits together, by slot")
        << QStringList{"--dir=whole", "search", "Bob", "Nan"}
        << "Friends\tAnn\tNan\nFriends\tBob\t--\nFriends\tAnn\tNan\n"
        << "" << 0;
    QTest::newRow("search: case counts, so nothing is found") << QStringList{"--dir", whole, "search", "ANN"} << ""
                                                              << "" << 1;
    QTest::newRow("search: empty texts find nothing") << QStringList{"--dir", whole, "search", ""} << ""
                                                      << "" << 1;
    QTest::newRow("search: --json tells a name hit from the alias --")
        << QStringList{"--dir", whole, "search", "--json", "--", "Bob", "--"}
        << "{\"alias\":\"--\",\"list\":\"Friends\",\"name\":\"Ann\"}\n"
           "{\"alias\":null,\"list\":\"Friends\",\"name\":\"Bob\"}\n"
        << "" << 0;
    // Hits are written as they are read, so a list cut short still gives those before the cut.
    QTest::newRow("search: lists passed over are named, and make it an error")
        << QStringList{"--dir", "damaged", "search", "Ann"}
        << "Friends\tAnn\t--\nFriends\tAnn\t--\nCut\tAnn\t--\nClub\tAnn\t--\n"
        << "quorvane-cli: passed over Gone: File not found: Gone.lst\n"
           "quorvane-cli: passed over Cut: Damaged file: Cut.lst (line 1124, item 1286 of 2902): a text has no "
           "closing double quote\n"
           "quorvane-cli: passed over Quote: Damaged file: Quote.lst (line 53, item 61 of 2902): a comma or a line "
           "end (CR LF) was expected after an item\n"
        << 2;
    QTest::newRow("search: a damaged register") << QStringList{"--dir", "badregister", "search", "Ann"} << ""
                                                << "quorvane-cli: Input past end of file: Lists.dat (item 51 of 100)\n"
                                                << 2;
    QTest::newRow("search: no register, no hits") << QStringList{"--dir", "fresh", "search", "Ann"} << ""
                                                  << "" << 1;

    QTest::newRow("show: the names in slot order")
        << QStringList{"--dir", whole, "show", "Friends"} << "1\tAnn\n3\tBob\n5\tAnn\n"
        << "" << 0;
    QTest::newRow("show: each slot of a name, texts on one line")
        << QStringList{"--dir", whole, "show", "Friends", "Ann"}
        << "slot\t1\nname\tAnn\nnickname\tAnnie\nheight\t1,70 m\nweight\t\nphone\t555 1234\nemail\t\n"
           "description\tTall\\tand\\\\kind\\nfriend\nlocation\tZürich\nalias\tNan\nalias\t--\n\n"
           "slot\t5\nname\tAnn\nnickname\t\nheight\t\nweight\t\nphone\t\nemail\t\ndescription\t\nlocation\t\n"
           "alias\tNan\n"
        << "" << 0;
    QTest::newRow("show: --json")
        << QStringList{"--dir", whole, "show", "--json", "Friends", "Bob"}
        << "{\"aliases\":[],\"description\":\"\",\"email\":\"\",\"height\":\"\",\"location\":\"\",\"name\":\"Bob\","
           "\"nickname\":\"\",\"phone\":\"\",\"slot\":3,\"weight\":\"\"}\n"
        << "" << 0;
    QTest::newRow("show: a name no slot bears") << QStringList{"--dir", whole, "show", "Friends", "ann"} << ""
                                                << "quorvane-cli: No name \"ann\" in Friends.lst\n"
                                                << 1;
    QTest::newRow("show: a missing list") << QStringList{"--dir", whole, "show", "Gone"} << ""
                                          << "quorvane-cli: File not found: Gone.lst\n"
                                          << 2;

    QTest::newRow("check: everything whole")
        << QStringList{"--dir", whole, "check"} << "Lists.dat: whole\nFriends.lst: whole\nClub.lst: whole\n"
        << "" << 0;
    QTest::newRow("check: missing and damaged lists, where they stop")
        << QStringList{"--dir", "damaged", "check"}
        << "Lists.dat: whole\nFriends.lst: whole\nGone.lst: File not found: Gone.lst\n"
           "Cut.lst: Damaged file: Cut.lst (line 1124, item 1286 of 2902): a text has no closing double quote\n"
           "Quote.lst: Damaged file: Quote.lst (line 53, item 61 of 2902): a comma or a line end (CR LF) was "
           "expected after an item\n"
           "Club.lst: whole\n"
        << "" << 1;
    QTest::newRow("check: only the lists named") << QStringList{"--dir", "damaged", "check", "Club", "Friends"}
                                                 << "Lists.dat: whole\nClub.lst: whole\nFriends.lst: whole\n"
                                                 << "" << 0;
    QTest::newRow("check: a damaged register") << QStringList{"--dir", "badregister", "check"}
                                               << "Lists.dat: Input past end of file: Lists.dat (item 51 of 100)\n"
                                               << "" << 1;
    QTest::newRow("check: a folder without a register")
        << QStringList{"--dir", "fresh", "check"} << "Lists.dat: not there: no list is registered yet\n"
        << "" << 0;

    QTest::newRow("--version") << QStringList{"--version"} << "quorvane-cli " QUORVANE_VERSION "\n"
                               << "" << 0;
    QTest::newRow("an unknown command") << QStringList{"frobnicate"} << ""
                                        << "quorvane-cli: Unknown command frobnicate; see quorvane-cli --help\n"
                                        << 2;
    QTest::newRow("an unknown option") << QStringList{"search", "--loud", "Ann"} << ""
                                       << "quorvane-cli: Unknown option --loud; see quorvane-cli search --help\n"
                                       << 2;
    QTest::newRow("too few arguments")
        << QStringList{"show"} << ""
        << "quorvane-cli: Usage: quorvane-cli [--dir DIR] show [--json] LIST [NAME]; see quorvane-cli show --help\n"
        << 2;
    QTest::newRow("an unknown format") << QStringList{"--dir", whole, "export", "Friends", "--format", "xml"} << ""
                                       << "quorvane-cli: Unknown format xml: give --format vcard or --format csv\n"
                                       << 2;
    QTest::newRow("a folder that is not there") << QStringList{"--dir", "nowhere", "check"} << ""
                                                << "quorvane-cli: Folder not found: nowhere\n"
                                                << 2;
}

void QuorvaneCliTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, status);
    const auto before = snapshot();
    const Run run = runCli(arguments);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(run.status, status);
    QVERIFY(snapshot() == before);
}

void QuorvaneCliTest::importPlacesInFreeSlots()
{
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("new.vcf")),
                       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cleo\r\nX-QUORVANE-SLOT:40\r\n"
                       "NICKNAME;TYPE=x-alias;X-QUORVANE-SLOT=7:C\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\nVERSION:3.0\nFN:Dan\nTEL;TYPE=home:1\nTEL;TYPE=work:2\nEND:VCARD\n"));
    const Run run = runCli({"--dir", "whole", "import", "Friends", "new.vcf"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Friends.lst: 2 contacts imported, into slots 2, 4\n"));
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "show", "Friends"}).out),
             QStringLiteral("1\tAnn\n2\tCleo\n3\tBob\n4\tDan\n5\tAnn\n"));
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "search", "Dan", "C"}).out),
             QStringLiteral("Friends\tCleo\tC\nFriends\tDan\t--\n"));
    QVERIFY(runCli({"--dir", "whole", "show", "Friends", "Dan"}).out.contains("phone\t1, 2\n"));
    // The slots the file records are for a new list: here the first free ones are taken.
    const ListFile list = ReadListFile(subfolder("whole"), QStringLiteral("Friends.lst"));
    QCOMPARE(list.Names[1].Aliases[0], StoredText("C"));
    QVERIFY(list.Names[1].Aliases[6].isEmpty());
    QVERIFY(list.Names[39].Name.isEmpty());

    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("one.vcf")), "BEGIN:VCARD\nVERSION:4.0\nFN:Eve\nEND:VCARD\n"));
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "import", "Friends", "one.vcf"}).out),
             QStringLiteral("Friends.lst: 1 contact imported, into slot 6\n"));
}

// A new list takes the slots its file records, the first contact to ask for one winning; the
// others go to the first free slots, in file order.
void QuorvaneCliTest::importCreateKeepsRecordedSlots()
{
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("new.csv")),
                       "Name,Slot,Alias 5,Alias 6,Alias 9\r\nAnn,3,a5,a6,\r\nBob,3,,,b9\r\nCy,,c5,,\r\n"
                       "Di,50,,,\r\n"));
    const Run run = runCli({"--dir", "fresh", "import", "New", "new.csv", "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("New.lst: 4 contacts imported, into slots 3, 1, 2, 50\n"));
    QCOMPARE(run.status, 0);
    const ListFile list = ReadListFile(subfolder("fresh"), QStringLiteral("New.lst"));
    const std::map<std::pair<int, int>, QByteArray> aliases = {
        {{3, 5}, "a5"}, {{3, 6}, "a6"}, {{1, 9}, "b9"}, {{2, 5}, "c5"}};
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        for (int alias = 1; alias <= kAliasSlots; ++alias) {
            const auto expected = aliases.find({slot, alias});
            QCOMPARE(list.Names[slot - 1].Aliases[alias - 1],
                     StoredText(expected == aliases.end() ? QByteArray() : expected->second));
        }
    }
}

void QuorvaneCliTest::importRefusedLeavesEveryFile_data()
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
                                << "quorvane-cli: in.vcf:54: contact \"Ann\", NICKNAME: 51 aliases, more than the "
                                   "50 a name holds\n";
    QTest::newRow("a character Windows-1252 cannot hold, in the second contact")
        << intoFriends << ann + "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zoë\r\nNOTE:fine\r\nNOTE:smile 😀\r\nEND:VCARD\r\n"
        << "quorvane-cli: in.vcf:8: contact \"Zoë\", NOTE: Cannot store the character \"😀\" (U+1F600): list files "
           "hold only the characters of Windows-1252 (Western European). Please remove or replace it.\n";
    QTest::newRow("a damaged line")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nthis is no property\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact \"Ann\": not a vCard line: a property name and a colon were expected\n";
    QTest::newRow("a card that does not end")
        << intoFriends << ann + "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bob\r\n"
        << "quorvane-cli: in.vcf:7: contact \"Bob\": the card that begins on line 5 has no END:VCARD\n";
    QTest::newRow("a card without a name")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nNOTE:who?\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact 1: the card has no name (FN), and an empty name would be a free slot\n";
    QTest::newRow("vCard 2.1") << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann\r\nEND:VCARD\r\n")
                               << "quorvane-cli: in.vcf:2: contact 1, VERSION: 2.1 is not read; vCard 3.0 and 4.0 "
                                  "are\n";
    QTest::newRow("an encoded value")
        << intoFriends
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ray\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=41\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:4: contact \"Ray\", NOTE: encoded values are not read\n";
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
    QTest::newRow("not UTF-8") << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Z\xF6\r\nEND:VCARD\r\n")
                               << "quorvane-cli: in.vcf:3: not UTF-8 text; save the file as UTF-8 and try again\n";
    QTest::newRow("csv: a character Windows-1252 cannot hold")
        << intoFriendsCsv << QByteArray("Name,Location\r\nAnn,Kyiv\r\nBob,Київ\r\n")
        << "quorvane-cli: in.csv:3: contact \"Bob\", Location: Cannot store the character \"К\" (U+041A): list files "
           "hold only the characters of Windows-1252 (Western European). Please remove or replace it.\n";
    QTest::newRow("csv: a row with a field too many")
        << intoFriendsCsv << QByteArray("Name,Phone\r\nAnn,1\r\n\"Bob\nthe second\",2,3\r\n")
        << "quorvane-cli: in.csv:3: 3 fields where the header has 2\n";
    QTest::newRow("csv: an unknown column")
        << intoFriendsCsv << QByteArray("Name,Birthday\r\nAnn,1 May\r\n")
        << "quorvane-cli: in.csv:1: unknown column \"Birthday\"; the columns are Slot, Name, Nickname, Height, "
           "Weight, Phone, Email, Description, Location and Alias 1, Alias 2, ...\n";
    QTest::newRow("csv: a quote left open")
        << intoFriendsCsv << QByteArray("Name,Description\r\nAnn,\"open\r\nBob,x\r\n")
        << "quorvane-cli: in.csv:2: a quoted field has no closing quote\n";
    QTest::newRow("csv: an empty name") << intoFriendsCsv << QByteArray("Name,Alias 1\r\n,lost\r\n")
                                        << "quorvane-cli: in.csv:2: contact 1, Name: the name is empty, and an "
                                           "empty name would be a free slot\n";
    QTest::newRow("--create over an existing list")
        << QStringList{"--dir", "whole", "import", "Friends", "in.vcf", "--create"} << ann
        << "quorvane-cli: List already exists: Friends.lst. Import into it without --create.\n";
    QTest::newRow("--create where a folder has the list's name")
        << QStringList{"--dir", "whole", "import", "Folder", "in.vcf", "--create"} << ann
        << "quorvane-cli: Cannot add the list: a folder named Folder.lst is in the way.\n";
    QTest::newRow("into a folder that has a list's name")
        << QStringList{"--dir", "whole", "import", "Folder", "in.vcf"} << ann
        << "quorvane-cli: Not a file but a folder: Folder.lst\n";
    QTest::newRow("--create with every register entry used")
        << QStringList{"--dir", "fullregister", "import", "New", "in.vcf", "--create"} << ann
        << "quorvane-cli: Lists.dat has no free entry: all 100 are used, so the search would not find New.\n";
    QTest::newRow("--create with a damaged register")
        << QStringList{"--dir", "badregister", "import", "New", "in.vcf", "--create"} << ann
        << "quorvane-cli: Input past end of file: Lists.dat (item 51 of 100)\n";
    QTest::newRow("a list that is damaged")
        << QStringList{"--dir", "damaged", "import", "Cut", "in.vcf"} << ann
        << "quorvane-cli: Damaged file: Cut.lst (line 1124, item 1286 of 2902): a text has no closing "
           "double quote\n";
    QTest::newRow("an input file that is not there")
        << QStringList{"--dir", "whole", "import", "Friends", "missing.vcf"} << ann
        << "quorvane-cli: File not found: missing.vcf\n";
    QTest::newRow("a folder as CSV")
        << QStringList{"--dir", "whole", "import", "Friends", "cards", "--format", "csv"} << ann
        << "quorvane-cli: The folder cards is read as vCard files: give it without --format csv\n";
    QTest::newRow("a folder with a damaged card")
        << QStringList{"--dir", "whole", "import", "Friends", "cards"} << ann
        << "quorvane-cli: cards/b.vcf:2: contact 1, VERSION: 2.1 is not read; vCard 3.0 and 4.0 are\n";
}

void QuorvaneCliTest::importRefusedLeavesEveryFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, err);
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.vcf")), input));
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.csv")), input));
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("cards")));
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("cards/a.vcf")), input));
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("cards/b.vcf")),
                       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Old;Phone\r\nEND:VCARD\r\n"));
    const auto before = snapshot();
    const Run run = runCli(arguments);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 2);
    QVERIFY(snapshot() == before);
}

void QuorvaneCliTest::roundTrip_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("vCard 4.0") << QStringList{} << "out.vcf";
    QTest::newRow("vCard 3.0") << QStringList{"--vcard-version", "3.0"} << "out.vcf";
    QTest::newRow("CSV") << QStringList{} << "out.csv";
}

void QuorvaneCliTest::roundTrip()
{
    QFETCH(QStringList, format);
    QFETCH(QString, file);
    ListBuilder source;
    const QStringList tricky{QStringLiteral("a, b; c"),
                             QStringLiteral("\"quoted\""),
                             QStringLiteral("back\\slash"),
                             QStringLiteral("two\nlines"),
                             QStringLiteral("Ærø €"),
                             QStringLiteral("x").repeated(500),
                             QString()};
    // Free name and alias slots between the used ones, as Delete Name and Delete Alias leave them.
    int turn = 0;
    for (int slot : {2, 3, 7, 50}) {
        QStringList details = tricky;
        std::rotate(details.begin(), details.begin() + ++turn, details.end());
        source.name(slot, QStringLiteral("Name %1, %2").arg(slot).arg(tricky[turn])).details(slot, details);
        for (int alias = 1; alias <= 12 * turn + 2; ++alias) {
            if (alias % 5 != turn)
                source.alias(slot, alias, tricky[alias % 6] + QString::number(alias));
        }
    }
    source.writeTo(subfolder("fresh"), QStringLiteral("Source.lst"));
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("copy")));

    Run run = runCli(QStringList{"--dir", "fresh", "export", "Source", "-o", file} + format);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // Imported under the same name, so that the cards' UIDs are the same too.
    run = runCli({"--dir", "copy", "import", "Source", file, "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(fileBytes(subfolder("copy").filePath(QStringLiteral("Source.lst"))), source.bytes());
    QCOMPARE(fileBytes(subfolder("copy").filePath(kRegisterFileName)), registerOf({"Source"}));
    run = runCli(QStringList{"--dir", "copy", "export", "Source"} + format +
                 (file.endsWith(QStringLiteral(".csv")) ? QStringList{"--format", "csv"} : QStringList{}));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, fileBytes(m_root->filePath(file)));
}

void QuorvaneCliTest::vdirRoundTrip_data()
{
    QTest::addColumn<QStringList>("version");
    QTest::newRow("vCard 4.0") << QStringList{};
    QTest::newRow("vCard 3.0") << QStringList{"--vcard-version", "3.0"};
}

// One file a name, named after its card's UID, as khard reads an address book; read back by
// import, the list is the same.
void QuorvaneCliTest::vdirRoundTrip()
{
    QFETCH(QStringList, version);
    Run run = runCli(QStringList{"--dir", "whole", "export", "Friends", "--vdir", "book"} + version);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    const QString config = m_root->filePath(QStringLiteral("khard.conf"));
    QVERIFY(writeBytes(config, "[addressbooks]\n[[book]]\npath = " + m_root->filePath(QStringLiteral("book")).toUtf8() +
                                   "\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n"));
    QProcess khard;
    khard.start(QStringLiteral("khard"), {"-c", config, "list", "--parsable"});
    QVERIFY(khard.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(khard.readAllStandardError()), QString());
    QStringList cards;
    for (const QString &line : QString::fromUtf8(khard.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        const QString file = fields[0].sliced(fields[0].lastIndexOf(u':') + 1) + QStringLiteral(".vcf");
        QVERIFY2(QFileInfo::exists(m_root->filePath(QStringLiteral("book/") + file)), qPrintable(file));
        cards.append(fields.value(1));
    }
    cards.sort();
    QCOMPARE(cards, (QStringList{"Ann", "Ann", "Bob"}));
    QCOMPARE(QDir(m_root->filePath(QStringLiteral("book"))).entryList(QDir::Files | QDir::Hidden).size(), 3);

    run = runCli({"--dir", "fresh", "import", "Friends", "book", "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("Friends.lst: 3 contacts imported, into slots 1, 3, 5\n"));
    QCOMPARE(fileBytes(subfolder("fresh").filePath(QStringLiteral("Friends.lst"))),
             fileBytes(subfolder("whole").filePath(QStringLiteral("Friends.lst"))));
}

void QuorvaneCliTest::importWaitsForTheFolderLock_data()
{
    QTest::addColumn<QStringList>("arguments");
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

void QuorvaneCliTest::importWaitsForTheFolderLock()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, holdMs);
    QFETCH(QString, list);
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.vcf")),
                       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Late\r\nEND:VCARD\r\n"));
    const auto before = snapshot();
    auto busy = std::make_unique<FolderLock>(subfolder("whole"), FolderLock::Mode::Exclusive);
    QProcess import;
    import.setWorkingDirectory(m_root->path());
    QElapsedTimer clock;
    clock.start();
    import.start(QStringLiteral(QUORVANE_CLI), arguments);
    QVERIFY(import.waitForStarted());
    if (holdMs > 0) {
        QVERIFY2(!import.waitForFinished(holdMs), "the import did not wait for the folder");
        busy.reset();
    }
    QVERIFY(import.waitForFinished(10000));
    const qint64 elapsed = clock.elapsed();
    busy.reset();
    const QString err = QString::fromUtf8(import.readAllStandardError());
    if (holdMs > 0) {
        QCOMPARE(err, QString());
        QCOMPARE(import.exitCode(), 0);
        QVERIFY(elapsed >= holdMs);
        QVERIFY(runCli({"--dir", "whole", "show", list, "Late"}).out.startsWith("slot\t"));
        return;
    }
    QCOMPARE(import.exitCode(), 2);
    QVERIFY2(err.startsWith(QStringLiteral("quorvane-cli: The folder ")) &&
                 err.contains(QStringLiteral("is busy: another copy of Quorvane")) &&
                 err.endsWith(QStringLiteral("Nothing was changed; try again in a moment.\n")),
             qPrintable(err));
    QVERIFY2(elapsed >= 2500 && elapsed < 8000, qPrintable(QStringLiteral("gave up after %1 ms").arg(elapsed)));
    QCOMPARE(import.readAllStandardOutput(), QByteArray());
    QVERIFY(snapshot() == before);
}

// Two imports started together into one list, each adding one contact at a time: under the
// folder's lock each reads the other's last save, so no contact is lost and no slot is taken twice.
void QuorvaneCliTest::importsAtOnceKeepEveryContact()
{
    constexpr int kEach = 20;
    QStringList expected;
    for (const char *who : {"a", "b"}) {
        for (int i = 1; i <= kEach; ++i) {
            const QString name = QStringLiteral("%1%2").arg(QLatin1String(who)).arg(i);
            expected.append(name);
            QVERIFY(writeBytes(m_root->filePath(name + QStringLiteral(".vcf")),
                               "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + name.toUtf8() + "\r\nEND:VCARD\r\n"));
        }
    }
    QVERIFY(runCli({"--dir", "fresh", "import", "Shared", "a1.vcf", "--create"}).status == 0);
    std::array<QProcess, 2> loops;
    for (qsizetype p = 0; p < 2; ++p) {
        loops[p].setWorkingDirectory(m_root->path());
        loops[p].setProgram(QStringLiteral("/bin/sh"));
        loops[p].setArguments({QStringLiteral("-c"),
                               QStringLiteral("for i in $(seq %1 %2); do \"$0\" --dir fresh import Shared %3$i.vcf "
                                              ">/dev/null || exit 1; done")
                                   .arg(p == 0 ? 2 : 1)
                                   .arg(kEach)
                                   .arg(QLatin1String(p == 0 ? "a" : "b")),
                               QStringLiteral(QUORVANE_CLI)});
        loops[p].start();
    }
    for (QProcess &loop : loops)
        QVERIFY(loop.waitForFinished(30000));
    for (QProcess &loop : loops)
        QVERIFY2(loop.exitCode() == 0, loop.readAllStandardError().constData());
    const Run shown = runCli({"--dir", "fresh", "show", "--json", "Shared"});
    QCOMPARE(shown.status, 0);
    QStringList names;
    for (const QByteArray &line : shown.out.split('\n')) {
        if (!line.isEmpty())
            names.append(QJsonDocument::fromJson(line).object().value(QStringLiteral("name")).toString());
    }
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
}

QTEST_GUILESS_MAIN(QuorvaneCliTest)
void QuorvaneCliTest::fullStandardOutputIsAnError_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Qt buffers a small output and writes a large one straight through; both fail alike.
    QTest::newRow("small export") << QStringList{"--dir", "whole", "export", "Friends"};
    QTest::newRow("large export") << QStringList{"--dir", "long", "export", "Long"};
    QTest::newRow("search") << QStringList{"--dir", "whole", "search", "Ann"};
}

void QuorvaneCliTest::fullStandardOutputIsAnError()
{
    QFETCH(QStringList, arguments);
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("long")));
    ListBuilder()
        .name(1, QStringLiteral("Ann"))
        .details(1, {{}, {}, {}, {}, {}, QString(40000, u'x')})
        .writeTo(subfolder("long"), QStringLiteral("Long.lst"));

    const Run run = runCli(arguments, QStringLiteral("/dev/full"));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("cannot write standard output: No space left on device"), run.err.constData());
}

#include "tst_quorvanecli.moc"
