/*
 * Starts the real program, now and then beside khard or in a shell pipeline, on list folders
 * written anew for each test, and compares output, messages, exit status and the files left
 * behind. The folders are built in init and removed in cleanup; a test adds its input files, runs
 * commands in the shared root and reads the results back through the program or the storage code.
 * Tests that expect a refusal take a snapshot of the tree before the run and want the same bytes
 * after it. The row tables are built before init, so they hold just arguments and expected texts,
 * with placeholders where a path or file name is known later. Several expected numbers follow from
 * how many slots the lists of init use, so a change there reaches many rows.
 */
#include <QtTest>

#include <algorithm>
#include <map>

#include "storage/folderlock.h"
#include "storage/listregister.h"
#include "tests/common/clirun.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"

// quorvane-cli run as a user runs it: a process in a folder of real list files, its output, its
// messages and its exit status compared whole.
class QuorvaneCliTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this and cleanup around each row, and the _data slot of the same name once
    // before them. At that time m_root is empty, so a _data function must not use it, nor runCli
    // or subfolder.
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
    void exportRefusesAFolderThatASyncKeeps_data();
    void exportRefusesAFolderThatASyncKeeps();
    void importWaitsForTheFolderLock_data();
    void importWaitsForTheFolderLock();
    void importsAtOnceKeepEveryContact();
    void fullStandardOutputIsAnError_data();
    void fullStandardOutputIsAnError();
    void importReadsAddressBookFiles_data();
    void importReadsAddressBookFiles();
    void exportReadByKhard_data();
    void exportReadByKhard();
    void importUpdatesNames_data();
    void importUpdatesNames();
    void importReplacesCharacters();
    void importCreateFinishesOnlyItsOwnList_data();
    void importCreateFinishesOnlyItsOwnList();
    void pipeReadsAsAFile_data();
    void pipeReadsAsAFile();
    void largeFileIsRefusedUnread_data();
    void largeFileIsRefusedUnread();
    void killedCreateIsFinishedNextTime();
    void exportToStandardOutput_data();
    void exportToStandardOutput();
    void largeInputIsRefusedEarly_data();
    void largeInputIsRefusedEarly();
    void helpListsEachCommandApart();

private:
    using Run = CliBytes;
    // With outputFile, standard output goes there and Run::out stays empty.
    Run runCli(const QStringList &arguments, const QString &outputFile = QString()) const;
    // Gives a path and makes nothing. The folders of init are there already; a test that wants
    // another one has to create it first.
    QDir subfolder(const QString &name) const { return QDir(m_root->filePath(name)); }
    // Every file under the root, by path, with its bytes.
    FolderFiles snapshot() const { return readTreeFiles(m_root->path()); }

    // Owns the tree that the relative paths in the arguments refer to. Giving it a new folder or
    // resetting it deletes the old one with its content.
    std::unique_ptr<QTemporaryDir> m_root;
};

QuorvaneCliTest::Run QuorvaneCliTest::runCli(const QStringList &arguments, const QString &outputFile) const
{
    // The root is the working directory of the process, so arguments such as "whole" or "in.vcf"
    // are relative and the messages that repeat them hold no temporary path. That lets the tests
    // compare messages whole.
    CliSettings settings;
    settings.outputFile = outputFile;
    return runCliBytes(QStringLiteral(QUORVANE_CLI), m_root->path(), arguments, settings);
}

// whole/: two registered lists, a full one that is not registered and a folder named like a
// list; damaged/: a list missing, one cut short, one with a stray quote; badregister/: a register
// of 50 lines; fresh/: nothing at all; odd/: a name with control characters.
void QuorvaneCliTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const char *folder : {"whole", "damaged", "badregister", "fresh", "fullregister", "odd"})
        QVERIFY(QDir(m_root->path()).mkdir(QString::fromLatin1(folder)));
    // Slots 1, 3 and 5 are used, so an import goes first to 2, then 4, then 6, and 47 contacts
    // fit. Ann stands twice with the alias Nan, to show the order of hits. The alias "--" is the
    // very text that a search prints for a hit without an alias. The details run nickname, height,
    // weight, phone, e-mail, description, location, and the description holds a tab, a backslash
    // and a line break for the escaping rows.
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
    // The two names differ in the case of one letter: an exact search finds one of them, a search
    // with -i both.
    ListBuilder club;
    club.name(2, QStringLiteral("Ann")).name(4, QStringLiteral("ann"));
    ListBuilder full;
    for (int slot = 1; slot <= kNameSlots; ++slot)
        full.name(slot, QStringLiteral("Member %1").arg(slot));
    friends.writeTo(subfolder("whole"), QStringLiteral("Friends.lst"));
    club.writeTo(subfolder("whole"), QStringLiteral("Club.lst"));
    full.writeTo(subfolder("whole"), QStringLiteral("Full.lst"));
    // Full.lst stays out of the register on purpose: check reports it and search passes by without
    // a message. An import can still name it.
    QVERIFY(writeBytes(subfolder("whole").filePath(kRegisterFileName), registerOf({"Friends", "Club"})));
    // A folder with a list's name. The commands that go through the lists leave it out, and an
    // import into it is refused.
    QVERIFY(subfolder("whole").mkdir(QStringLiteral("Folder.lst")));

    friends.writeTo(subfolder("damaged"), QStringLiteral("Friends.lst"));
    club.writeTo(subfolder("damaged"), QStringLiteral("Club.lst"));
    // 5000 bytes reach past both of the club's names but end inside a later text. A search so
    // gives the hits of this list first and then reports the damage.
    QVERIFY(writeBytes(subfolder("damaged").filePath(QStringLiteral("Cut.lst")), club.bytes().first(5000)));
    QByteArray quoted = club.bytes();
    // indexOf finds the opening quote, and two further on is the place after the A, so "Ann"
    // becomes "A"nn". The item ends after A, and the n that follows is neither a comma nor a line
    // end, which is what the expected message says.
    quoted.insert(quoted.indexOf("\"Ann\"") + 2, '"');
    QVERIFY(writeBytes(subfolder("damaged").filePath(QStringLiteral("Quote.lst")), quoted));
    // Gone has no file, and the sound list Club stands last, behind the three bad ones. Its hits
    // show that search and check go on after damage.
    QVERIFY(writeBytes(subfolder("damaged").filePath(kRegisterFileName),
                       registerOf({"Friends", "Gone", "Cut", "Quote", "Club"})));

    // An empty entry takes 4 bytes, two quotes and CR LF, and "Friends" adds its 7 letters, so 50
    // * 4 + 7 = 207 bytes are 50 whole entries. Reading then stops at the 51st, hence "item 51 of
    // 100" in the messages.
    QVERIFY(
        writeBytes(subfolder("badregister").filePath(kRegisterFileName), registerOf({"Friends"}).first(50 * 4 + 7)));
    friends.writeTo(subfolder("badregister"), QStringLiteral("Friends.lst"));

    // The tab comes out as \t, and the bell, escape and delete characters as \x07, \x1b and \x7f,
    // so a name cannot steer the terminal it is shown on.
    ListBuilder()
        .name(1, QStringLiteral("Tab\tBell\aEsc\x1b\x7f"))
        .writeTo(subfolder("odd"), QStringLiteral("Odd.lst"));
    QVERIFY(writeBytes(subfolder("odd").filePath(kRegisterFileName), registerOf({"Odd"})));

    // Fills each entry of the register, so that a new list finds no free one. No files are made
    // for these names; the row that uses the folder is refused over the register.
    QList<QByteArray> hundred;
    for (int i = 1; i <= kRegisterEntries; ++i)
        hundred.append("List " + QByteArray::number(i));
    QVERIFY(writeBytes(subfolder("fullregister").filePath(kRegisterFileName), registerOf(hundred)));
}

void QuorvaneCliTest::cleanup()
{
    // Deletes the folder as soon as the test is over, also after a failed one, instead of keeping
    // it until the next init.
    m_root.reset();
}

// Whole runs of the commands that read, each with its output, messages and status. For search and
// show the status follows grep: 0 for something found, 1 for nothing found, 2 for an error. The
// order of the lines is part of what is checked.
void QuorvaneCliTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");
    const QString whole = QStringLiteral("whole");

    // The lists come in the order of the register, Friends before Club, and the hits of a list in
    // slot order. Slots 1 and 5 of Friends and slot 2 of Club match; "ann" in slot 4 of Club does
    // not.
    QTest::newRow("search: a name in two lists and twice in one")
        << QStringList{"--dir", whole, "search", "Ann"} << "Friends\tAnn\t--\nFriends\tAnn\t--\nClub\tAnn\t--\n"
        << "" << 0;
    // The empty first text stands for no name to look for. It does not match the empty name of a
    // free slot.
    QTest::newRow("search: an alias, in slot order")
        << QStringList{"--dir", whole, "search", "", "Nan"} << "Friends\tAnn\tNan\nFriends\tAnn\tNan\n"
        << "" << 0;
    // The two texts are alternatives, not conditions that must hold together: slot 1 is found by
    // its alias, slot 3 by its name and slot 5 by its alias again. One pass in slot order puts the
    // hit by name between the others.
    QTest::newRow("search: name and alias hits together, by slot")
        << QStringList{"--dir=whole", "search", "Bob", "Nan"}
        << "Friends\tAnn\tNan\nFriends\tBob\t--\nFriends\tAnn\tNan\n"
        << "" << 0;
    QTest::newRow("search: case counts, so nothing is found") << QStringList{"--dir", whole, "search", "ANN"} << ""
                                                              << "" << 1;
    // Free slots have empty names and unused aliases are empty too, so an empty text taken as a
    // match would give a hit for each of them.
    QTest::newRow("search: empty texts find nothing") << QStringList{"--dir", whole, "search", ""} << ""
                                                      << "" << 1;
    // The first "--" ends the options, which lets the second one be a text to search for. In plain
    // output both hits would end in "--"; JSON has the alias as a text for slot 1 and null for
    // slot 3, which was found by name.
    QTest::newRow("search: --json tells a name hit from the alias --")
        << QStringList{"--dir", whole, "search", "--json", "--", "Bob", "--"}
        << "{\"alias\":\"--\",\"list\":\"Friends\",\"name\":\"Ann\"}\n"
           "{\"alias\":null,\"list\":\"Friends\",\"name\":\"Bob\"}\n"
        << "" << 0;
    // What search says of the damaged/ folder's lists it passes over.
    const QString damagedPassedOver =
        QStringLiteral("quorvane-cli: passed over Gone: File not found: \"Gone.lst\"\n"
                       "quorvane-cli: passed over Cut: Damaged file: \"Cut.lst\" (line 1124, item 1286 of 2902): a "
                       "text has no closing double quote\n"
                       "quorvane-cli: passed over Quote: Damaged file: \"Quote.lst\" (line 53, item 61 of 2902): a "
                       "comma or a line end (CR LF) was expected after an item\n");
    // Hits are written as they are read, so a list cut short still gives those before the cut.
    QTest::newRow("search: lists passed over are named, and make it an error")
        << QStringList{"--dir", "damaged", "search", "Ann"}
        << "Friends\tAnn\t--\nFriends\tAnn\t--\nCut\tAnn\t--\nClub\tAnn\t--\n"
        << damagedPassedOver << 2;
    // Without a whole register it is not known which lists to visit. No list is searched, not even
    // Friends, which stands in the part that can be read.
    QTest::newRow("search: a damaged register")
        << QStringList{"--dir", "badregister", "search", "Ann"} << ""
        << "quorvane-cli: Input past end of file: \"Lists.dat\" (item 51 of 100)\n"
        << 2;
    QTest::newRow("search: no register is an error, as grep has a missing file")
        << QStringList{"--dir", "fresh", "search", "Ann"} << ""
        << "quorvane-cli: File not found: \"Lists.dat\" (no list is registered in this folder yet)\n"
        << 2;
    // The loose search reads a damaged list as the exact one does: the hits before the damage.
    QTest::newRow("search -i: a damaged list gives the hits before the damage, as search does")
        << QStringList{"--dir", "damaged", "search", "-i", "ann"}
        << "Friends\tAnn\t--\nFriends\tAnn\t--\nCut\tAnn\t--\nCut\tann\t--\nClub\tAnn\t--\nClub\tann\t--\n"
        << damagedPassedOver << 2;
    QTest::newRow("search -i: letters of either case")
        << QStringList{"--dir", whole, "search", "-i", "aNN"}
        << "Friends\tAnn\t--\nFriends\tAnn\t--\nClub\tAnn\t--\nClub\tann\t--\n"
        << "" << 0;
    // The empty name counts for nothing with --part as well, though each text holds an empty one.
    // Of the aliases, Nan holds an "a" and "--" does not, so slots 1 and 5 give one hit apiece.
    QTest::newRow("search --part: an alias that holds the text")
        << QStringList{"--dir", whole, "search", "--part", "", "a"} << "Friends\tAnn\tNan\nFriends\tAnn\tNan\n"
        << "" << 0;
    // Both options work together: the capital O matches the small one inside Bob. No other name or
    // alias in the two lists has that letter.
    QTest::newRow("search --part -i: a part of a name in either case")
        << QStringList{"--dir", whole, "search", "--part", "-i", "O"} << "Friends\tBob\t--\n"
        << "" << 0;
    QTest::newRow("search: control characters are written escaped")
        << QStringList{"--dir", "odd", "search", "--part", "Bell"} << "Odd\tTab\\tBell\\x07Esc\\x1b\\x7f\t--\n"
        << "" << 0;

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
    // An object has the same keys for an empty detail as for a filled one, in alphabetical order,
    // and the slot as a number. A name without aliases has an empty array.
    QTest::newRow("show: --json")
        << QStringList{"--dir", whole, "show", "--json", "Friends", "Bob"}
        << "{\"aliases\":[],\"description\":\"\",\"email\":\"\",\"height\":\"\",\"location\":\"\",\"name\":\"Bob\","
           "\"nickname\":\"\",\"phone\":\"\",\"slot\":3,\"weight\":\"\"}\n"
        << "" << 0;
    // Names are compared with their case, so "ann" does not find Ann. A list that was read but
    // lacks the name gives status 1; the list that cannot be read, in the next row, gives 2.
    QTest::newRow("show: a name no slot bears") << QStringList{"--dir", whole, "show", "Friends", "ann"} << ""
                                                << "quorvane-cli: No name \"ann\" in Friends.lst\n"
                                                << 1;
    QTest::newRow("show: a missing list") << QStringList{"--dir", whole, "show", "Gone"} << ""
                                          << "quorvane-cli: File not found: \"Gone.lst\"\n"
                                          << 2;

    // Registered lists come first, in register order, then list files that the register does not
    // name. An unregistered list is a remark and no fault, so the status stays 0. Folder.lst is
    // not mentioned, as it is no file.
    QTest::newRow("check: everything whole, and a list the register does not name")
        << QStringList{"--dir", whole, "check"}
        << "Lists.dat: whole\nFriends.lst: whole\nClub.lst: whole\nFull.lst: not registered: the search does not "
           "visit it\n"
        << "" << 0;
    QTest::newRow("show: control characters are written escaped")
        << QStringList{"--dir", "odd", "show", "Odd"} << "1\tTab\\tBell\\x07Esc\\x1b\\x7f\n"
        << "" << 0;
    // Damage is what check is there to find, so it goes to standard output with status 1, and
    // standard error stays empty. Search writes the same findings as messages and ends with 2.
    QTest::newRow("check: missing and damaged lists, where they stop")
        << QStringList{"--dir", "damaged", "check"}
        << "Lists.dat: whole\nFriends.lst: whole\nGone.lst: File not found: \"Gone.lst\"\n"
           "Cut.lst: Damaged file: \"Cut.lst\" (line 1124, item 1286 of 2902): a text has no closing double quote\n"
           "Quote.lst: Damaged file: \"Quote.lst\" (line 53, item 61 of 2902): a comma or a line end (CR LF) was "
           "expected after an item\n"
           "Club.lst: whole\n"
        << "" << 1;
    // The lists come in the order given, not that of the register, but the register is checked in
    // any case. The damaged lists of the folder do not count here, so the status is 0.
    QTest::newRow("check: only the lists named") << QStringList{"--dir", "damaged", "check", "Club", "Friends"}
                                                 << "Lists.dat: whole\nClub.lst: whole\nFriends.lst: whole\n"
                                                 << "" << 0;
    QTest::newRow("check: a damaged register") << QStringList{"--dir", "badregister", "check"}
                                               << "Lists.dat: Input past end of file: \"Lists.dat\" (item 51 of 100)\n"
                                               << "" << 1;
    // Here the finding goes to standard output as well, yet the status is 2 and not 1: there was
    // nothing to check.
    QTest::newRow("check: a folder without a register")
        << QStringList{"--dir", "fresh", "check"} << "Lists.dat: not there: no list is registered in this folder yet\n"
        << "" << 2;
    // The path would lead back to a list that exists. It is refused for its form, before any file
    // is looked for.
    QTest::newRow("show: a list name that leaves the folder")
        << QStringList{"--dir", whole, "show", "../whole/Friends"} << ""
        << "quorvane-cli: Not a list name: \"../whole/Friends\". A list's name is its file's name without .lst, in "
           "the folder itself: not empty, not beginning with a dot, and without /, \\ or ..\n"
        << 2;

    QTest::newRow("--version") << QStringList{"--version"} << "quorvane-cli " QUORVANE_VERSION "\n"
                               << "" << 0;
    QTest::newRow("an unknown command") << QStringList{"frobnicate"} << ""
                                        << "quorvane-cli: Unknown command frobnicate; see quorvane-cli --help\n"
                                        << 2;
    QTest::newRow("an unknown option") << QStringList{"search", "--loud", "Ann"} << ""
                                       << "quorvane-cli: Unknown option --loud; see quorvane-cli search --help\n"
                                       << 2;
    // The usage line is that of the command and not of the whole program, so the arguments are
    // counted after the command is known.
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
    // The commands of this table read and write nothing, which the comparison at the end holds
    // them to, for damaged folders too.
    const auto before = snapshot();
    const Run run = runCli(arguments);
    // The messages are compared first, since a run that went wrong explains itself there and
    // QCOMPARE prints both texts when they differ.
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(run.status, status);
    QCOMPARE(snapshot(), before);
}

// Contacts for a list that exists go into the first free slots, 2 and 4 here, though Cleo's card
// asks for slot 40. The two cards differ in vCard version and in line ends, and one file may mix
// them. Dan's two phones become one text, "1 (home), 2 (work)", as a name has a single phone
// detail.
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
    QVERIFY(runCli({"--dir", "whole", "show", "Friends", "Dan"}).out.contains("phone\t1 (home), 2 (work)\n"));
    // The slots the file records are for a new list: here the first free ones are taken.
    const ListFile list = ReadListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst")));
    // The arrays count from 0 and the slots from 1: Names[1] is slot 2, Aliases[6] is alias slot 7
    // and Names[39] is slot 40. The alias that asked for slot 7 is in the first one, and both
    // places asked for are empty.
    QCOMPARE(list.Names[1].Aliases[0], StoredText("C"));
    QVERIFY(list.Names[1].Aliases[6].isEmpty());
    QVERIFY(list.Names[39].Name.isEmpty());

    // After the first import slots 1 to 5 are used, so Eve gets 6. One contact also has the
    // wording in the singular, "1 contact" and "slot".
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("one.vcf")), "BEGIN:VCARD\nVERSION:4.0\nFN:Eve\nEND:VCARD\n"));
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "import", "Friends", "one.vcf"}).out),
             QStringLiteral("Friends.lst: 1 contact imported, into slot 6\n"));
}

// A new list takes the slots its file records, the first contact to ask for one winning; the
// others go to the first free slots, in file order.
void QuorvaneCliTest::importCreateKeepsRecordedSlots()
{
    // Ann and Bob both ask for slot 3. Ann comes first and gets it, Bob goes to 1 as the first
    // free slot, Cy asks for none and gets 2, and Di gets the 50 she asks for. The message names
    // the slots in file order: 3, 1, 2, 50. The alias columns 5, 6 and 9 leave gaps on purpose.
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("new.csv")),
                       "Name,Slot,Alias 5,Alias 6,Alias 9\r\nAnn,3,a5,a6,\r\nBob,3,,,b9\r\nCy,,c5,,\r\n"
                       "Di,50,,,\r\n"));
    const Run run = runCli({"--dir", "fresh", "import", "New", "new.csv", "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("New.lst: 4 contacts imported, into slots 3, 1, 2, 50\n"));
    QCOMPARE(run.status, 0);
    const ListFile list = ReadListFile(subfolder("fresh"), ListFileName(QStringLiteral("New.lst")));
    // Keyed by name slot and alias slot, both counted from 1. The loops below go through each pair
    // and expect an empty text where the map has none, so an alias that moved up into a gap is
    // noticed at both places.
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

// Each row is one reason to refuse an import. The messages start with file and line, then the
// contact, by name once it is known and by number before that, then the property or column. Sound
// contacts before the bad one are not saved either.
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
                                << "quorvane-cli: in.vcf:54: contact \"Ann\", NICKNAME: more than the 50 aliases a "
                                   "name holds\n";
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
    QTest::newRow("a charset not read")
        << intoFriends << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=SHIFT_JIS:\x93\x92\x86\r\nEND:VCARD\r\n")
        << "quorvane-cli: in.vcf:3: contact 1, FN: CHARSET=SHIFT_JIS is not read; UTF-8, ISO-8859-1, WINDOWS-1252 "
           "and US-ASCII are\n";
    // Without --strict such properties are left out with a remark. With it the import stops, and
    // Ann from the first card is not saved either. The names are sorted and a repeated one has its
    // count, as in "URL (2)".
    QTest::newRow("--strict and a property a list has no place for")
        << QStringList{"--dir", "whole", "import", "Friends", "in.vcf", "--strict"}
        << ann + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nURL:https://bob.example\r\nURL:https://b.example\r\n"
                 "BDAY:1990-01-01\r\nEND:VCARD\r\n"
        << "quorvane-cli: in.vcf:5: contact \"Bob\": a list has no place for BDAY, URL (2); nothing was imported "
           "(--strict)\n";
    // A slot that is out of range is an error even for a list that exists, where the wish for a
    // slot would not be followed anyway.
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
    // The byte F6 is ö in Windows-1252 but begins no valid sequence in UTF-8. The program does not
    // guess a code page; the message tells how to give one.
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
    // A path upwards, an empty name, a leading dot, a subfolder and two dots inside a name. The
    // last would stay in the folder but is refused by the same rule.
    for (const char *name : {"../Evil", "", ".hidden", "sub/New", "a..b"}) {
        QTest::addRow("--create named \"%s\"", name)
            << QStringList{"--dir", "whole", "import", name, "in.vcf", "--create"} << ann
            << QStringLiteral("quorvane-cli: Not a list name: \"%1\". A list's name is its file's name without .lst, "
                              "in the folder itself: not empty, not beginning with a dot, and without /, \\ or ..\n")
                   .arg(QLatin1String(name));
    }
    // The message knows that the list is registered and so suggests --update. A list file that the
    // register does not name gets another text, which importCreateFinishesOnlyItsOwnList checks.
    QTest::newRow("--create over an existing list")
        << QStringList{"--dir", "whole", "import", "Friends", "in.vcf", "--create"} << ann
        << "quorvane-cli: List already exists: \"Friends.lst\". Give --update instead of --create to update its names "
           "from the file, or leave out --create to add to it.\n";
    QTest::newRow("--create where a folder has the list's name")
        << QStringList{"--dir", "whole", "import", "Folder", "in.vcf", "--create"} << ann
        << "quorvane-cli: Cannot add the list: a folder named \"Folder.lst\" is in the way.\n";
    QTest::newRow("into a folder that has a list's name")
        << QStringList{"--dir", "whole", "import", "Folder", "in.vcf"} << ann
        << "quorvane-cli: Not a file but a folder: \"Folder.lst\"\n";
    // The list file itself could be written here. The register is looked at before that, as
    // otherwise a list would be left behind that no search visits.
    QTest::newRow("--create with every register entry used")
        << QStringList{"--dir", "fullregister", "import", "New", "in.vcf", "--create"} << ann
        << "quorvane-cli: \"Lists.dat\" has no free entry: all 100 are used, so the search would not find \"New\".\n";
    QTest::newRow("--create with a damaged register")
        << QStringList{"--dir", "badregister", "import", "New", "in.vcf", "--create"} << ann
        << "quorvane-cli: Input past end of file: \"Lists.dat\" (item 51 of 100)\n";
    // Search still gives the hits before the damage, but an import would have to write the list
    // back whole and would lose what follows the cut. So it does not add to such a list.
    QTest::newRow("a list that is damaged")
        << QStringList{"--dir", "damaged", "import", "Cut", "in.vcf"} << ann
        << "quorvane-cli: Damaged file: \"Cut.lst\" (line 1124, item 1286 of 2902): a text has no closing "
           "double quote\n";
    QTest::newRow("an input file that is not there")
        << QStringList{"--dir", "whole", "import", "Friends", "missing.vcf"} << ann
        << "quorvane-cli: File not found: \"missing.vcf\"\n";
    QTest::newRow("a folder as CSV")
        << QStringList{"--dir", "whole", "import", "Friends", "cards", "--format", "csv"} << ann
        << "quorvane-cli: The folder \"cards\" is read as vCard files: give it without --format csv\n";
    // a.vcf is sound and comes first, b.vcf has a line without a colon. The folder counts as one
    // input: nothing of a.vcf is imported, and the message has the path of the bad card with its
    // line in that file.
    QTest::newRow("a folder with a damaged card")
        << QStringList{"--dir", "whole", "import", "Friends", "cards"} << ann
        << "quorvane-cli: cards/b.vcf:3: contact 1: not a vCard line: a property name and a colon were "
           "expected\n";
}

void QuorvaneCliTest::importRefusedLeavesEveryFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, err);
    // The same input is written under each name the rows use, and a row picks one through its
    // arguments. This comes before the snapshot, so the test's own files are part of both
    // pictures.
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.vcf")), input));
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.csv")), input));
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("cards")));
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("cards/a.vcf")), input));
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("cards/b.vcf")),
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN Old Phone\r\nEND:VCARD\r\n"));
    const auto before = snapshot();
    const Run run = runCli(arguments);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 2);
    QCOMPARE(snapshot(), before);
}

void QuorvaneCliTest::roundTrip_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QString>("file");
    // An empty option list leaves the choice of format to the ending of the file name: out.vcf
    // gives vCard in its default version, out.csv gives CSV.
    QTest::newRow("vCard 4.0") << QStringList{} << "out.vcf";
    QTest::newRow("vCard 3.0") << QStringList{"--vcard-version", "3.0"} << "out.vcf";
    QTest::newRow("CSV") << QStringList{} << "out.csv";
}

void QuorvaneCliTest::roundTrip()
{
    QFETCH(QStringList, format);
    QFETCH(QString, file);
    ListBuilder source;
    // Texts that one format or the other has to escape, quote, fold or split: separators, quotes,
    // a backslash, breaks, letters outside ASCII, a long line and an empty text. The last two look
    // like phone and e-mail lists with odd parts.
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
    // turn goes from 1 to 4 and moves the texts along by as many places, so each slot has another
    // text in each detail. Slot 2, for example, begins with tricky[1], and that text ends its name
    // too: Name 2, "quoted". Slot 50 is the last one there is.
    for (int slot : {2, 3, 7, 50}) {
        QStringList details = tricky;
        std::rotate(details.begin(), details.begin() + ++turn, details.end());
        source.name(slot, QStringLiteral("Name %1, %2").arg(slot).arg(tricky[turn])).details(slot, details);
        // The last alias slot is 12 * turn + 2: 14, 26, 38 and, for the fourth name, 50, the
        // highest there is. Each fifth slot stays free: 1, 6 and 11 for the first name. The number
        // added to the text makes the aliases differ, and alias % 6 keeps to the first six texts,
        // which leaves the empty one out.
        for (int alias = 1; alias <= 12 * turn + 2; ++alias) {
            if (alias % 5 != turn)
                source.alias(slot, alias, tricky[alias % 6] + QString::number(alias));
        }
    }
    // Phones and e-mails that export writes as several properties, and breaks of every kind.
    source.name(9, QStringLiteral("Many values"))
        .details(9, {{}, tricky[7], {}, tricky[8], tricky[9], tricky[7], tricky[7]})
        .alias(9, 1, tricky[7]);
    source.writeTo(subfolder("fresh"), QStringLiteral("Source.lst"));
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("copy")));

    Run run = runCli(QStringList{"--dir", "fresh", "export", "Source", "-o", file} + format);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // Imported under the same name, so that the cards' UIDs are the same too.
    run = runCli({"--dir", "copy", "import", "Source", file, "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // The strictest check possible: the list file has the same bytes as the one written directly,
    // so names, details, aliases and the gaps between them all came back to their places.
    QCOMPARE(fileBytes(subfolder("copy").filePath(QStringLiteral("Source.lst"))), source.bytes());
    QCOMPARE(fileBytes(subfolder("copy").filePath(kRegisterFileName)), registerOf({"Source"}));
    // The second export goes to standard output, where no file name tells the format, so CSV has
    // to be asked for. Its bytes must match the first file.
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
    // khard needs a configuration with a path to the address book. The editors are set to a
    // program that does nothing but fail, as listing must not open one.
    const QString config = m_root->filePath(QStringLiteral("khard.conf"));
    QVERIFY(writeBytes(config, "[addressbooks]\n[[book]]\npath = " + m_root->filePath(QStringLiteral("book")).toUtf8() +
                                   "\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n"));
    QProcess khard;
    khard.start(QStringLiteral("khard"), {"-c", config, "list", "--parsable"});
    QVERIFY(khard.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(khard.readAllStandardError()), QString());
    QStringList cards;
    for (const QString &line : QString::fromUtf8(khard.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // The fields of a line are parted by tabs. What follows the last colon of the first field,
        // with .vcf added, must be a file in the folder; without a colon the whole field would be
        // taken, as lastIndexOf then gives -1. The second field is the contact's name.
        const QStringList fields = line.split(u'\t');
        const QString file = fields[0].sliced(fields[0].lastIndexOf(u':') + 1) + QStringLiteral(".vcf");
        QVERIFY2(QFileInfo::exists(m_root->filePath(QStringLiteral("book/") + file)), qPrintable(file));
        cards.append(fields.value(1));
    }
    // khard's own order is not part of the test, so the names are sorted first. Both contacts
    // named Ann have to be there.
    std::sort(cards.begin(), cards.end());
    QCOMPARE(cards, (QStringList{"Ann", "Ann", "Bob"}));
    // Hidden files count as well, so an export that left a temporary or state file in the folder
    // would fail here.
    QCOMPARE(QDir(m_root->filePath(QStringLiteral("book"))).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // The import reads the whole folder as one input. The new list takes the recorded slots 1, 3
    // and 5, whatever the order of the files, and that is what makes the two list files equal byte
    // for byte.
    run = runCli({"--dir", "fresh", "import", "Friends", "book", "--create"});
    QCOMPARE(QString::fromUtf8(run.err), QString());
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

// QFETCH and addColumn need the type to be known to Qt's metatype system. The macro has to stand
// outside any namespace, after the enum and before the first use.
Q_DECLARE_METATYPE(FolderBefore)

void QuorvaneCliTest::exportRefusesAFolderThatASyncKeeps_data()
{
    QTest::addColumn<FolderBefore>("before");
    QTest::addColumn<QString>("folder"); // as export is given it
    QTest::addColumn<QString>("error");  // empty where it exports
    // The %1 is left open here. In kept it then occurs twice, and one arg() fills both with the
    // folder; in foreign the folder is filled in first, so the %1 that remains is the card.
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
    // The message calls the folder by the link as given, without the slash at its end, but the
    // advice names the folder behind it. %book stands for that path, which is not known before
    // init; arg() leaves it alone, as no digit follows the percent sign.
    QTest::newRow("the same through a link")
        << FolderBefore::KeptBySyncThroughALink << "link/"
        << kept.arg("link").replace(QStringLiteral("sync Friends link"), QStringLiteral("sync Friends %book"));
    QTest::newRow("a folder with a phone's card") << FolderBefore::PhonesCard << "book" << foreign.arg("4F3A-99B1.vcf");
    // %card stands for a file name that comes from the card's UID. The test reads it from the
    // folder after the export and puts it in.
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
    // Friends is in step with another folder already, so a sync with this one is not suggested,
    // just an export elsewhere. No command is given, and the test then has none to try.
    QTest::newRow("a folder with a phone's card, the list synced with another")
        << FolderBefore::PhonesCardWithTheListSyncedElsewhere << "book"
        << "quorvane-cli: Cannot export into \"book\": it holds \"4F3A-99B1.vcf\", a card that no export of "
           "\"Friends\" wrote, as a folder that a sync keeps in step does. Export into a folder of its own.\n";
}

// A folder that vdirsyncer and a sync keep in step is the sync's: an export beside it would make
// each of its contacts twice and write over what a phone added to a card.
void QuorvaneCliTest::exportRefusesAFolderThatASyncKeeps()
{
    QFETCH(FolderBefore, before);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    const QDir book(m_root->filePath(QStringLiteral("book")));
    switch (before) {
    case FolderBefore::Missing:
        break;
    // The folder holds an earlier export, and Bob, in slot 3 and so Names[2], gets a nickname
    // after it. One card in the folder is then out of date, and the new export has to replace it
    // instead of refusing the folder or adding a fourth card.
    case FolderBefore::ThisListsEarlierExport: {
        QCOMPARE(runCli({"--dir", "whole", "export", "Friends", "--vdir", "book"}).status, 0);
        ListFile list = ReadListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst")));
        list.Names[2].Nickname = list.holdBytes("Bobby");
        WriteListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst")), list);
        break;
    }
    case FolderBefore::KeptBySync:
    case FolderBefore::KeptBySyncThroughALink:
        QCOMPARE(runCli({"--dir", "whole", "sync", "Friends", "book"}).status, 0);
        // The link is made for both cases; just the row that is given "link/" goes through it.
        QVERIFY(QFile::link(book.path(), m_root->filePath(QStringLiteral("link"))));
        break;
    case FolderBefore::KeptByAnotherListsSync:
        QCOMPARE(runCli({"--dir", "whole", "sync", "Club", "book"}).status, 0);
        break;
    case FolderBefore::PhonesCardWithTheListSyncedElsewhere:
    case FolderBefore::PhonesCard:
        // The two cases differ in this one step: a sync of the same list with another folder, done
        // before the phone's card is there.
        if (before == FolderBefore::PhonesCardWithTheListSyncedElsewhere)
            QCOMPARE(runCli({"--dir", "whole", "sync", "Friends", "elsewhere"}).status, 0);
        // Creates the folder itself, as no export or sync has made it in these cases.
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
        // Sorted by name, because the message names the first foreign card in that order.
        const QString card = book.entryList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name).first();
        if (before == FolderBefore::ExportedCardChangedOnThePhone) {
            QByteArray bytes = fileBytes(book.filePath(card));
            // What a phone adds when its user fills in more fields. The UID stays that of the
            // export, so a test of the UID alone would not notice that writing over the card loses
            // these lines.
            bytes.replace("END:VCARD", "ORG:Acme Inc.\r\nBDAY:1990-04-01\r\nEND:VCARD");
            QVERIFY(writeBytes(book.filePath(card), bytes));
        }
        error.replace(QStringLiteral("%card"), card);
        break;
    }
    }
    // The folder as a sync's status names it.
    error.replace(QStringLiteral("%book"), book.path());
    // Taken after the folder is prepared and before the export, so a refusal is held to the state
    // that the case has set up.
    const FolderFiles files = snapshot();

    const Run run = runCli({"--dir", "whole", "export", "Friends", "--vdir", folder});

    QCOMPARE(QString::fromUtf8(run.err), error);
    if (!error.isEmpty()) {
        QCOMPARE(run.status, 2);
        QCOMPARE(snapshot(), files);
        // The sync the message gives, run as given, does what it says.
        static const QRegularExpression advice(QStringLiteral("Use \"quorvane-cli sync (\\S+) (\\S+)\""));
        const QRegularExpressionMatch given = advice.match(error);
        // Runs the advice word for word, with list and folder taken from the expected message, so
        // a suggestion that would be refused in turn fails the test. The two parts are matched up
        // to a blank, which needs a temporary path without one.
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
    // The export to standard output has the cards one after the other. Each piece runs up to and
    // including its END:VCARD line, 11 bytes with CR LF, and the next begins right after it.
    QByteArrayList expected;
    for (qsizetype at = 0; at < whole.out.size();) {
        const qsizetype end = whole.out.indexOf("END:VCARD\r\n", at) + qsizetype(qstrlen("END:VCARD\r\n"));
        expected.append(whole.out.sliced(at, end - at));
        at = end;
    }
    QByteArrayList cards;
    // With hidden files included, anything else left in the folder becomes an extra entry and
    // makes the lists differ.
    for (const QString &card : book.entryList(QDir::Files | QDir::Hidden))
        cards.append(fileBytes(book.filePath(card)));
    // The files are named after UIDs and the output goes by slots, so both sides are sorted before
    // they are compared.
    std::sort(expected.begin(), expected.end());
    std::sort(cards.begin(), cards.end());
    QCOMPARE(cards, expected);
}

void QuorvaneCliTest::importWaitsForTheFolderLock_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A positive number is how long the test holds the lock before it lets go. With -1 it holds on
    // until the import has given up.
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
    // The lock is taken in the test process itself, before the import starts, so there is no race
    // over who gets it first.
    auto busy = std::make_unique<FolderLock>(subfolder("whole"), FolderLock::Mode::Exclusive);
    QProcess import;
    import.setWorkingDirectory(m_root->path());
    QElapsedTimer clock;
    clock.start();
    import.start(QStringLiteral(QUORVANE_CLI), arguments);
    QVERIFY(import.waitForStarted());
    if (holdMs > 0) {
        // Waits for the given time and expects no end: an import that finished here would have
        // ignored the lock. After that the lock is released, and the import has to go on by
        // itself.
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
        // The clock started before the import did, so a run that really waited cannot be shorter
        // than the time the lock was held.
        QVERIFY(elapsed >= holdMs);
        QVERIFY(runCli({"--dir", "whole", "show", list, "Late"}).out.startsWith("slot\t"));
        return;
    }
    QCOMPARE(import.exitCode(), 2);
    QVERIFY2(err.startsWith(QStringLiteral("quorvane-cli: The folder ")) &&
                 err.contains(QStringLiteral("is busy: another copy of Quorvane")) &&
                 err.endsWith(QStringLiteral("Nothing was changed; try again in a moment.\n")),
             qPrintable(err));
    // The bounds leave room for slow machines: at least 2.5 seconds of waiting, so that a short
    // command of another copy does not fail an import, and an end before 8 seconds. The
    // waitForFinished above allows 10 and is not what ends it.
    QVERIFY2(elapsed >= 2500 && elapsed < 8000, qPrintable(QStringLiteral("gave up after %1 ms").arg(elapsed)));
    QCOMPARE(import.readAllStandardOutput(), QByteArray());
    QCOMPARE(snapshot(), before);
}

// Two imports started together into one list, each adding one contact at a time: under the
// folder's lock each reads the other's last save, so no contact is lost and no slot is taken twice.
void QuorvaneCliTest::importsAtOnceKeepEveryContact()
{
    // Two times 20 contacts are 40 names, which fit into the 50 slots. With more than 25 each, the
    // list would be full before the loops end and the test would fail for that reason.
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
    // The list has to exist before the loops start, as they import without --create. This run uses
    // up a1, so the first loop begins at 2 and the second at 1, which makes 39 imports in the
    // loops.
    QCOMPARE(runCli({"--dir", "fresh", "import", "Shared", "a1.vcf", "--create"}).status, 0);
    std::array<QProcess, 2> loops;
    for (qsizetype p = 0; p < 2; ++p) {
        loops[p].setWorkingDirectory(m_root->path());
        loops[p].setProgram(QStringLiteral("/bin/sh"));
        // The program comes after the script and is $0 in it. A loop stops with status 1 at the
        // first import that fails; the summaries are thrown away and the messages stay to be
        // shown.
        loops[p].setArguments({QStringLiteral("-c"),
                               QStringLiteral("for i in $(seq %1 %2); do \"$0\" --dir fresh import Shared %3$i.vcf "
                                              ">/dev/null || exit 1; done")
                                   .arg(p == 0 ? 2 : 1)
                                   .arg(kEach)
                                   .arg(QLatin1String(p == 0 ? "a" : "b")),
                               QStringLiteral(QUORVANE_CLI)});
        loops[p].start();
    }
    // Both are waited for before either result is looked at, so that a failure in one does not end
    // the test while the other still writes into the folder.
    for (QProcess &loop : loops)
        QVERIFY(loop.waitForFinished(30000));
    for (QProcess &loop : loops)
        QVERIFY2(loop.exitCode() == 0, loop.readAllStandardError().constData());
    const Run shown = runCli({"--dir", "fresh", "show", "--json", "Shared"});
    QCOMPARE(shown.status, 0);
    QStringList names;
    // Output ends with a line end, so the last piece is empty and is no JSON. Each other line is
    // one object.
    for (const QByteArray &line : shown.out.split('\n')) {
        if (!line.isEmpty())
            names.append(QJsonDocument::fromJson(line).object().value(QStringLiteral("name")).toString());
    }
    // The order of slots depends on how the two loops took turns, so just the names count. Both
    // sides are sorted as text, a10 before a2, and a contact lost or stored twice makes them
    // differ.
    names.sort();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(names, expected);
}

void QuorvaneCliTest::fullStandardOutputIsAnError_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Qt buffers a small output and writes a large one straight through; both fail alike.
    QTest::newRow("small export") << QStringList{"--dir", "whole", "export", "Friends"};
    // The list holds a description of 40000 characters, made in the test itself.
    QTest::newRow("large export") << QStringList{"--dir", "long", "export", "Long"};
    QTest::newRow("search") << QStringList{"--dir", "whole", "search", "Ann"};
}

void QuorvaneCliTest::fullStandardOutputIsAnError()
{
    QFETCH(QStringList, arguments);
    // /dev/full is a Linux device on which each write fails for want of space. Where it does not
    // exist there is nothing to test with.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("long")));
    ListBuilder()
        .name(1, QStringLiteral("Ann"))
        .details(1, {{}, {}, {}, {}, {}, QString(40000, u'x')})
        .writeTo(subfolder("long"), QStringLiteral("Long.lst"));

    const Run run = runCli(arguments, QStringLiteral("/dev/full"));
    // An output that was lost must not look like success, for instance to a script that deletes
    // the list after an export.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("cannot write standard output: No space left on device"), run.err.constData());
}

// What address books, phones and mail programs write, each read into a new list and shown as the
// list's own CSV export, with what was left out named on standard error.
void QuorvaneCliTest::importReadsAddressBookFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    // Just the rows of the CSV export; the test puts the header line before them. Fields with a
    // comma, a quote or a line break stand in quotes.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("err");

    // The = at a line's end joins "la" and "ng" to "lang", and =0D=0A is a line break inside the
    // text. PREF and VOICE are no kinds that are kept, CELL and WORK are. The second card has no
    // FN, so its name is put together from N, given name first. The literal is split after \xED
    // because the "a" that follows would count as another digit of the escape.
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
    // A label belongs to the property of the same group: item1 makes the e-mail "(other)", and
    // Mobile on item5 becomes "(cell)". Office is no known kind, so item4's phone stays without
    // one and the label is among the things left out. The address goes into the location, its
    // parts joined by commas and the empty ones dropped.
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
    // The byte order mark is dropped before BEGIN, and a line that starts with a space continues
    // the one before, without that space: "fo" and "lded" make "folded". The tel: and mailto:
    // prefixes go, and of the types in quotes just home is kept. The name comes from N with its
    // title in front.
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
    // The byte 80 is the euro sign in Windows-1252, which shows that this code page is used and
    // not ISO-8859-1. First and last name are joined to one name.
    QTest::newRow("Outlook CSV in Windows-1252, given with --encoding")
        << "in.csv"
        << QByteArray("First Name,Last Name,E-mail Address,Notes\r\nJos\xE9,Garc\xED"
                      "a,jose@example.es,\x80 20\r\n")
        << QStringList{"--encoding", "windows-1252"} << "1,José García,,,,,jose@example.es,€ 20,\r\n"
        << "";
    // With tab as delimiter, comma and semicolon are plain text. The comma is what makes the
    // export put the field in quotes.
    QTest::newRow("tabs, given with --delimiter") << "in.csv" << QByteArray("Name\tDescription\nEve\ta, b; c\n")
                                                  << QStringList{"--delimiter", "tab"} << "1,Eve,,,,,,\"a, b; c\",\r\n"
                                                  << "";
    // Just Ann is named in the remark. Bob's birthday is empty, so nothing of his is lost.
    QTest::newRow("a column no detail holds")
        << "in.csv" << QByteArray("Name,Birthday,Phone\r\nAnn,1 May,1\r\nBob,,2\r\n") << QStringList{}
        << "1,Ann,,,,1,,,\r\n2,Bob,,,,2,,,\r\n"
        << "quorvane-cli: in.csv:2: contact \"Ann\": left out, as a list has no place for them: Birthday\n";
}

void QuorvaneCliTest::importReadsAddressBookFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, rows);
    QFETCH(QString, err);
    QVERIFY(writeBytes(m_root->filePath(file), input));
    const Run run = runCli(QStringList{"--dir", "fresh", "import", "Book", file, "--create"} + options);
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(run.status, 0);
    // The result is read through a second command, so the test sees what was stored and not merely
    // what the import reported.
    const Run exported = runCli({"--dir", "fresh", "export", "Book", "--format", "csv"});
    QCOMPARE(QString::fromUtf8(exported.out),
             QStringLiteral("Slot,Name,Nickname,Height,Weight,Phone,Email,Description,Location\r\n") + rows);
}

// Several phones and e-mails come out as properties of their own, which khard lists one by one.
void QuorvaneCliTest::exportReadByKhard_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("vCard 3.0") << "3.0";
    QTest::newRow("vCard 4.0") << "4.0";
}

void QuorvaneCliTest::exportReadByKhard()
{
    QFETCH(QString, version);
    if (QStandardPaths::findExecutable(QStringLiteral("khard")).isEmpty())
        QSKIP("khard is not installed");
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
    // The list has one name, so the output is a single card and can be saved as one file.
    QVERIFY(writeBytes(subfolder("fresh").filePath(QStringLiteral("book/ann.vcf")), run.out));
    const QString config = m_root->filePath(QStringLiteral("khard.conf"));
    QVERIFY(writeBytes(config, "[addressbooks]\n[[book]]\npath = " + subfolder("fresh").filePath("book").toUtf8() +
                                   "\n[general]\neditor = /bin/true\nmerge_editor = /bin/true\n"));
    // Runs khard with the given listing and returns its output. A run that fails or takes too long
    // is not reported here; it gives a text that does not match the expected one.
    const auto khard = [&](const QString &what) {
        QProcess process;
        process.start(QStringLiteral("khard"), {QStringLiteral("-c"), config, what, QStringLiteral("--parsable")});
        process.waitForFinished(30000);
        // Less the line that says what it looks for.
        QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("searching for")); });
        return lines.join(u'\n');
    };
    QCOMPARE(khard(QStringLiteral("phone")),
             QStringLiteral("+1 555 0100\tAnn Smith\tcell\n+1 555 0199\tAnn Smith\twork\n"));
    // khard calls an address of no kind an internet address.
    QCOMPARE(khard(QStringLiteral("email")),
             QStringLiteral("ann@example.org\tAnn Smith\thome\nann@work.example\tAnn Smith\tinternet\n"));
}

// A file larger than an import reads is refused by its size, before it is read: with too little
// memory to read it, the message is the size's.
void QuorvaneCliTest::largeFileIsRefusedUnread_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shown");
    // The limit is 80,000,000 bytes of address space, and the program takes about 60 MB of that by
    // itself. What is left is less than the 32 MiB of the file, so reading it first would end in
    // the message about memory. $0 is the program, given after the script.
    QTest::newRow("a named file") << "prlimit --as=80000000 \"$0\" --dir whole import Friends big.vcf"
                                  << "big.vcf";
    QTest::newRow("standard input from a file") << "prlimit --as=80000000 \"$0\" --dir whole import Friends - < big.vcf"
                                                << "standard input";
}

void QuorvaneCliTest::largeFileIsRefusedUnread()
{
    QFETCH(QString, command);
    QFETCH(QString, shown);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
    QFile big(m_root->filePath(QStringLiteral("big.vcf")));
    // One byte more than 32 MiB, 33,554,433 in all, to test the very edge. resize sets the length
    // without writing the content, so the test is quick and, on most file systems, takes hardly
    // any disk space.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize((qint64(32) << 20) + 1));
    big.close();
    const auto before = snapshot();
    QProcess shell;
    shell.setWorkingDirectory(m_root->path());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, QStringLiteral(QUORVANE_CLI)});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
             QStringLiteral("quorvane-cli: %1 is larger than 32 MiB, more than a list's 50 contacts could come from; "
                            "split it, or leave out what a list has no place for (photos)\n")
                 .arg(shown));
    QCOMPARE(shell.exitCode(), 2);
    QCOMPARE(snapshot(), before);
}

// import --create killed anywhere, then run again: the list ends up made and registered once,
// holding the contacts once, with nothing of the killed run left.
void QuorvaneCliTest::killedCreateIsFinishedNextTime()
{
    QByteArray cards;
    for (int i = 1; i <= 20; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:P" + QByteArray::number(i) + "\r\nEND:VCARD\r\n";
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.vcf")), cards));
    QCOMPARE(runCli({"--dir", "fresh", "import", "New", "in.vcf", "--create"}).status, 0);
    // What an undisturbed import writes. Each trial has to end with these bytes, whichever of its
    // two runs wrote them.
    const QByteArray made = fileBytes(subfolder("fresh").filePath(QStringLiteral("New.lst")));
    // The seed goes into each failure message and into the summary, so a run that failed can be
    // repeated with the same waiting times.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int finished = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const QString where = QStringLiteral("trial %1, seed %2").arg(trial).arg(seed);
        QDir folder(m_root->filePath(QStringLiteral("kill")));
        // Each trial begins in an empty folder. removeRecursively also succeeds when the folder is
        // not there, as in the first trial.
        QVERIFY(folder.removeRecursively() && folder.mkpath(QStringLiteral(".")));
        QProcess killed;
        killed.setWorkingDirectory(m_root->path());
        killed.start(QStringLiteral(QUORVANE_CLI), {"--dir", "kill", "import", "New", "in.vcf", "--create"});
        QVERIFY(killed.waitForStarted());
        // Anything from 0 to 11999 microseconds after the start, so the kills fall before, between
        // and after the saves.
        QThread::usleep(random.bounded(12000));
        killed.kill();
        QVERIFY(killed.waitForFinished());
        const Run again = runCli({"--dir", "kill", "import", "New", "in.vcf", "--create"});
        // There are two good outcomes. Where the killed run had got through, the second is refused
        // because the list exists; where it had not, the second makes the list or finishes it and
        // ends with 0. The files have to be the same in both.
        const bool wasDone = again.status != 0;
        QVERIFY2(!wasDone || again.err.startsWith("quorvane-cli: List already exists: \"New.lst\". Give --update"),
                 qPrintable(QString::fromUtf8(again.err) + where));
        finished += wasDone ? 0 : 1;
        QVERIFY2(fileBytes(folder.filePath(QStringLiteral("New.lst"))) == made, qPrintable(where));
        QVERIFY2(fileBytes(folder.filePath(kRegisterFileName)) == registerOf({"New"}), qPrintable(where));
        // Hidden files are listed too, so the half-written file of a killed save is found if the
        // next import does not clear it away.
        QVERIFY2(folder.entryList(QDir::Files | QDir::Hidden) == QStringList({"Lists.dat", "New.lst"}),
                 qPrintable(folder.entryList(QDir::Files | QDir::Hidden).join(u' ') + u' ' + where));
    }
    // Tells how the kills were spread. If one of the outcomes hardly occurs on a machine, the
    // waiting times do not fit it and the test shows less than it seems to.
    qInfo("40 kills (seed %u): the next import made or finished the list %d times; the others found it done", seed,
          finished);
}

// Standard input is read a block at a time: lines across the blocks' ends come out as from a file.
void QuorvaneCliTest::pipeReadsAsAFile_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("LF") << QByteArray("\n") << QByteArray();
    // The mark stands once, before the first card, and CR LF adds a second way to fall apart: a
    // block can end between the two characters.
    QTest::newRow("CR LF, after a byte order mark") << QByteArray("\r\n") << QByteArray("\xEF\xBB\xBF");
}

void QuorvaneCliTest::pipeReadsAsAFile()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, start);
    QByteArray cards = start;
    for (int i = 1; i <= kNameSlots; ++i) {
        // The notes grow by 3001 bytes from card to card, from 3001 to 150,050, so the ends of the
        // blocks fall at ever different places of a line. Together they are 3001 * 1275 =
        // 3,826,275 bytes, far more than the four blocks asked for below.
        for (const QByteArray &line :
             {QByteArray("BEGIN:VCARD"), QByteArray("VERSION:3.0"), "FN:Person " + QByteArray::number(i),
              "NOTE:" + QByteArray(qsizetype(i) * 3001, 'x'), "NICKNAME;TYPE=x-alias:a" + QByteArray::number(i),
              QByteArray("END:VCARD")})
            cards += line + lineEnd;
    }
    // Lines cross the ends of the 64 KiB blocks that standard input is read in.
    QVERIFY(cards.size() > qsizetype(4) * 64 * 1024);
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.vcf")), cards));
    // The list has the same name in both runs, so each needs a folder of its own to create it in.
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("piped")));
    QCOMPARE(runCli({"--dir", "fresh", "import", "Book", "in.vcf", "--create"}).status, 0);
    QProcess shell;
    shell.setWorkingDirectory(m_root->path());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("cat in.vcf | \"$0\" --dir piped import Book - --create"),
                 QStringLiteral(QUORVANE_CLI)});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QCOMPARE(shell.exitCode(), 0);
    const QByteArray fromFile = fileBytes(subfolder("fresh").filePath(QStringLiteral("Book.lst")));
    QCOMPARE(fileBytes(subfolder("piped").filePath(QStringLiteral("Book.lst"))), fromFile);
    // Two equal files could still be cut short in the same way. The name in slot 50, Names[49],
    // shows that the last card arrived.
    QCOMPARE(ReadListFile(subfolder("fresh"), ListFileName(QStringLiteral("Book.lst"))).Names[49].Name,
             StoredText("Person 50"));
}

void QuorvaneCliTest::exportToStandardOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("-o -") << "-";
    QTest::newRow("-o /dev/stdout, a pipe here") << "/dev/stdout";
}

void QuorvaneCliTest::exportToStandardOutput()
{
    QFETCH(QString, output);
    const Run plain = runCli({"--dir", "whole", "export", "Friends"});
    const Run run = runCli({"--dir", "whole", "export", "Friends", "-o", output});
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    // Output without -o, with "-" and with /dev/stdout has to be the same bytes, with no remark on
    // standard error. The check below rules out that they are equal because they are all empty.
    QCOMPARE(run.out, plain.out);
    QVERIFY(plain.out.startsWith("BEGIN:VCARD\r\n"));
}

// However much comes down a pipe, an import stops early and says why, within a memory limit far
// below what the input would take.
void QuorvaneCliTest::largeInputIsRefusedEarly_data()
{
    QTest::addColumn<QString>("producer");
    // Of address space, in bytes: the program itself takes about 60 MB of it.
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("err");
    // 256 MiB, enough for an import that reads up to its own limit of 32 MiB. A program that went
    // on collecting the input would run into it and give another message.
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
    QTest::newRow("a card without end") << "{ printf 'BEGIN:VCARD\\nVERSION:3.0\\nFN:A\\n'; yes 'NOTE:words'; }"
                                        << enough << tooLarge;
    // There is no line end at all, so no line is ever complete and just the count of bytes can
    // stop the reading.
    QTest::newRow("a line without end") << "tr '\\0' x < /dev/zero" << enough << tooLarge;
    // With about 20 MB to spare, memory gives out before 32 MiB have been read. This too has to
    // end in a plain message and status 2, not in a crash.
    QTest::newRow("memory running out on the way")
        << "tr '\\0' x < /dev/zero"
        << "80000000"
        << "quorvane-cli: Not enough memory to go on; a save that was not finished changed nothing\n";
}

void QuorvaneCliTest::largeInputIsRefusedEarly()
{
    QFETCH(QString, producer);
    QFETCH(QString, limit);
    QFETCH(QString, err);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
    const auto before = snapshot();
    QProcess shell;
    shell.setWorkingDirectory(m_root->path());
    // The status of a pipeline is that of its last command, so the shell returns the import's. The
    // producer ends when the import closes its side of the pipe.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 producer + QStringLiteral(" | prlimit --as=%1 \"$0\" --dir whole import Friends -").arg(limit),
                 QStringLiteral(QUORVANE_CLI)});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(shell.waitForFinished(20000));
    // The shell may take 20 seconds before it counts as hung, but the import has to be done within
    // 10. An endless input makes a slow reader show here.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), err);
    QCOMPARE(shell.exitCode(), 2);
    QCOMPARE(snapshot(), before);
}

// An update puts each contact in place of the name it matches, by the UID that export writes or
// else by the name, and the others into free slots; importing one's own export again changes
// nothing.
void QuorvaneCliTest::importUpdatesNames_data()
{
    // A vCard input is the list's own export with one text replaced and cards added.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("replaced");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("err");
    // The test compares this tag to decide whether the files must be untouched. Under another name
    // the row would still pass, but without that check.
    QTest::newRow("its own export, unchanged") << "in.vcf" << QByteArray() << QByteArray() << QByteArray()
                                               << "Friends.lst: 0 contacts imported; 3 unchanged, in slots 1, 3, 5"
                                               << "1\tAnn\n3\tBob\n5\tAnn\n"
                                               << QString();
    // The card keeps its UID while FN and N change, so it is found as slot 3 and renamed there. By
    // name alone Robert would be a new contact. Cy's card has no UID and no name that matches, and
    // goes into slot 2. The text to replace has to be just what export writes.
    QTest::newRow("a name changed elsewhere, found by its UID, and a new one")
        << "in.vcf" << QByteArray("FN:Bob\r\nN:;Bob;;;\r\n")
        << QByteArray("FN:Robert\r\nN:;Robert;;;\r\nTEL;TYPE=cell:555 0100\r\n")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cy\r\nEND:VCARD\r\n")
        << "Friends.lst: 1 contact imported, into slot 2; 1 updated, in slot 3; 2 unchanged, in slots 1, 5"
        << "1\tAnn\n2\tCy\n3\tRobert\n5\tAnn\n"
        << QString();
    // A CSV of this kind has no UIDs, so equal names are matched in turn: the first Ann goes to
    // slot 1, the second to slot 5. The third finds none left, goes into free slot 2 and is named
    // "Ann (2)", to be told apart from the others.
    QTest::newRow("a CSV, by the names") << "in.csv" << QByteArray() << QByteArray()
                                         << QByteArray("Name,Phone\r\nAnn,1\r\nAnn,2\r\nAnn,3\r\n")
                                         << "Friends.lst: 1 contact imported, into slot 2; 2 updated, in slots 1, 5"
                                         << "1\tAnn\n2\tAnn (2)\n3\tBob\n5\tAnn\n"
                                         << "quorvane-cli: in.csv:4: contact \"Ann\": Friends.lst holds another "
                                            "\"Ann\", so it is named \"Ann (2)\"\n";
}

void QuorvaneCliTest::importUpdatesNames()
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
        // If export wrote the text in another way, replace would do nothing and the row would test
        // an unchanged card. In the first row both texts are empty, and the export stays as it is.
        QVERIFY(replaced.isEmpty() || input.contains(replaced));
        input.replace(replaced, replacement);
    }
    QVERIFY(writeBytes(m_root->filePath(file), input + added));
    // Taken after the input file is written, so that the one thing that could make a difference is
    // the import.
    const auto files = snapshot();
    const Run run = runCli({"--dir", "whole", "import", "Friends", file, "--update"});
    QCOMPARE(QString::fromUtf8(run.err), err);
    QCOMPARE(QString::fromUtf8(run.out), out + u'\n');
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "whole", "show", "Friends"}).out), shown);
    const QByteArray after = fileBytes(subfolder("whole").filePath(QStringLiteral("Friends.lst")));
    // Nothing changed, so nothing is written: no list saved anew, no version kept in the history.
    if (QByteArrayView(QTest::currentDataTag()) == "its own export, unchanged") {
        QCOMPARE(after, before);
        QVERIFY(snapshot() == files);
    }
    // In place: slot 1's details and aliases are the file's now.
    if (file.endsWith(QStringLiteral(".csv")))
        QCOMPARE(ReadListFile(subfolder("whole"), ListFileName(QStringLiteral("Friends.lst"))).Names[0].Aliases[0],
                 StoredText());
}

// With --replace a character that list files cannot hold is stored as a close one, and each text
// so stored is named.
void QuorvaneCliTest::importReplacesCharacters()
{
    // Ł, Đ, đ and ő become their plain letters, ǆ becomes the two letters dž, and a character
    // without a close one becomes a question mark: two for 山田, one for 😀. The letters ó and ë are
    // in Windows-1252 and stay.
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.vcf")),
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Łukasz Wróbel\r\nNOTE:山田, Zoë 😀, Đorđe, ǆ, ő\r\n"
                       "END:VCARD\r\n"));
    const Run run = runCli({"--dir", "fresh", "import", "New", "in.vcf", "--create", "--replace"});
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("quorvane-cli: in.vcf:3: contact \"Łukasz Wróbel\", FN: stored as \"Lukasz Wróbel\"\n"
                            "quorvane-cli: in.vcf:4: contact \"Łukasz Wróbel\", NOTE: stored as \"??, Zoë ?, "
                            "Dorde, dž, o\"\n"));
    QCOMPARE(run.status, 0);
    // Looked up by the name as stored, not as in the card. Of the lines that show writes, slot and
    // name come first and then the details, so the description is the eighth, index 7.
    QCOMPARE(QString::fromUtf8(runCli({"--dir", "fresh", "show", "New", "Lukasz Wróbel"}).out.split('\n').value(7)),
             QStringLiteral("description\t??, Zoë ?, Dorde, dž, o"));
}

// An import --create stopped between its two saves is finished by the same import; a list file
// the register does not name that holds anything else is refused, and nothing changes.
void QuorvaneCliTest::importCreateFinishesOnlyItsOwnList_data()
{
    QTest::addColumn<bool>("same");
    QTest::newRow("the list this import writes") << true;
    QTest::newRow("another list") << false;
}

void QuorvaneCliTest::importCreateFinishesOnlyItsOwnList()
{
    QFETCH(bool, same);
    QVERIFY(writeBytes(m_root->filePath(QStringLiteral("in.vcf")),
                       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nTEL:1\r\nEND:VCARD\r\n"));
    QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("other")));
    QCOMPARE(runCli({"--dir", "other", "import", "New", "in.vcf", "--create"}).status, 0);
    // The same import in an empty folder gives the bytes that the interrupted one would have
    // saved, so they need not be put together by hand.
    const QByteArray written = fileBytes(subfolder("other").filePath(QStringLiteral("New.lst")));
    // The other list has the same name in the same slot and lacks just the phone. Names alone
    // would not tell the two apart; the whole content has to be compared.
    const QByteArray left = same ? written : ListBuilder().name(1, QStringLiteral("Ann")).bytes();
    QVERIFY(writeBytes(subfolder("whole").filePath(QStringLiteral("New.lst")), left));
    // A rest of a save that was broken off. An import that finishes the list has to clear it away,
    // while a refused one leaves it, as the snapshot shows.
    QVERIFY(writeBytes(subfolder("whole").filePath(QStringLiteral(".New.lst.saving-Ab3dE9")), "cut sh"));
    const auto before = snapshot();
    const Run run = runCli({"--dir", "whole", "import", "New", "in.vcf", "--create"});
    if (!same) {
        QCOMPARE(
            QString::fromUtf8(run.err),
            QStringLiteral("quorvane-cli: List already exists: \"New.lst\", but \"Lists.dat\" does not register it, so "
                           "the search does not visit it. Move it out of the folder to make the list anew.\n"));
        QCOMPARE(run.status, 2);
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(fileBytes(subfolder("whole").filePath(QStringLiteral("New.lst"))), written);
    // The register is the second of the two saves. Friends and Club keep their entries, and New is
    // added once, behind them.
    QCOMPARE(fileBytes(subfolder("whole").filePath(kRegisterFileName)), registerOf({"Friends", "Club", "New"}));
    QVERIFY(!QFileInfo::exists(subfolder("whole").filePath(QStringLiteral(".New.lst.saving-Ab3dE9"))));
}

// Each command's summary starts in one column, apart from the longest command name.
void QuorvaneCliTest::helpListsEachCommandApart()
{
    const Run run = runCli({"--help"});
    QCOMPARE(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    const qsizetype from = help.indexOf(QStringLiteral("Commands:\n"));
    QVERIFY(from >= 0);
    // Takes the text from the heading to the first empty line and drops the heading, so each line
    // that is left has to describe a command.
    const QStringList lines = help.sliced(from).section(QStringLiteral("\n\n"), 0, 0).split(u'\n').mid(1);
    // Two spaces, the name, at least two more spaces and the first character of the summary. A
    // name that touches its summary, or has just one space after it, does not match.
    static const QRegularExpression row(QStringLiteral("^  (\\S+)  +\\S"));
    QStringList names;
    QList<qsizetype> columns;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        names.append(match.captured(1));
        // The match ends with the first character of the summary, so its length less one is the
        // column where the summary starts. For add-email, the longest name, that is at least 2 + 9
        // + 2 = 13.
        columns.append(match.capturedLength() - 1);
    }
    // A new command has to be added here, in the order the help lists it. The comparison also
    // makes sure that columns has a first entry before it is used below.
    QCOMPARE(names, QStringList({"search", "show", "check", "export", "import", "history", "restore", "sync", "query",
                                 "add-email"}));
    // A list of the same length, filled with the first column, is equal just when all the columns
    // are the same. QCOMPARE then shows the first one that is off.
    QCOMPARE(QList<qsizetype>(columns.size(), columns.first()), columns);
}

QTEST_GUILESS_MAIN(QuorvaneCliTest)
#include "tst_quorvanecli.moc"
