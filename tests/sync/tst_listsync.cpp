/*
 * These tests sync a list file with a folder of vCard files, both real files in one working
 * folder, and check what each side then holds. The fixture makes a first sync, so a test starts
 * from a list, its cards and a status that agree. A test then changes the list, the cards or both,
 * syncs by calling the library or the command line, and compares the names, the card lines and the
 * report. Many end with one more sync between two snapshots of the folder, to show that nothing is
 * left to write. The merge rules are also tried on texts in memory, without files.
 */
#include <QtTest>

#include "cli/quorvanecli.h"
#include "organizer/listoperations.h"
#include "sync/listsync.h"
#include "sync/syncmerge.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/syncedfolder.h"
#include "tests/common/workingfoldertest.h"

// What a user or a phone does between two syncs, on the list's side and on the folder's.
enum class ListEdit
{
    None,
    AddName,
    SaveJanesPhone,
    DeleteBob,
    RenameAnn,
    MoveBob,
    DeleteJane,
    SaveAnnsPhone,
    // Adds as many names as there are free slots left beside Ann, Jane and Bob, so that a card new
    // to the folder finds no room in the list.
    FillList,
};
// A phone's changes are made on the bytes of the files, without the sync code, so the next sync
// meets them as a change from outside.
enum class CardEdit
{
    None,
    PutZoe,
    EditJane,
    // Changes the organisation, which the list does not hold, and the mobile number, which it
    // does. With a change in the list, one part of the card can then conflict while the other is
    // simply kept.
    EditJanesOrg,
    AddJanesNote,
    DeleteBob,
    DeleteAnn,
    PutKyiv,
    PutManyAliases,
};
// Where the second sync is ended: its cards written, and the list too or not.
enum class Ending
{
    // The second sync's results all stay in place.
    Whole,
    // The list and the status are both put back to what they were before the second sync; the
    // cards it wrote or removed stay so.
    BeforeTheList,
    // The status alone is put back, so the list and the cards are newer than what it tells of
    // them.
    BeforeTheStatus,
};
// The status a refused sync finds beside the list.
enum class StatusFile
{
    // Left untouched: what the row tests is then the arguments, not the status.
    AsSynced,
    Foreign,
    CutInALine,
};
// The enums are values of data rows, and addColumn and QFETCH carry these by their meta type.
Q_DECLARE_METATYPE(StatusFile)
Q_DECLARE_METATYPE(ListEdit)
Q_DECLARE_METATYPE(CardEdit)
Q_DECLARE_METATYPE(Ending)

// Two syncs of a list with a folder of cards, on real files, with the changes of one row between
// them; a third sync finds both in step and writes nothing.
class ListSyncTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and calls the one ending in _data first, for the
    // rows. The helpers further down stand outside the slots section so that they are not run as
    // tests.
    void changesBetweenSyncs_data();
    void changesBetweenSyncs();
    void everyRegisteredList();
    void refusedChangesNothing_data();
    void refusedChangesNothing();
    void mergeTextByText_data();
    void mergeTextByText();
    void baseOfAPhonesCard_data();
    void baseOfAPhonesCard();
    void twoPeopleOfOneName();
    void removedCardComesBackWhole();
    void readsAStatusOfTheFirstForm();
    void dryRunWritesNothing();
    void cardChangedOutsideTheList();
    void replaceStoresCloseLetters();

private:
    void setUp() override;
    QDir dir() const { return folder().dir(); }
    // The card folder lies inside the list's own folder, so one snapshot from the working folder
    // down is asked for both sides.
    QDir vdir() const { return QDir(folder().path(QStringLiteral("phone"))); }
    // The file of the card whose text holds line.
    QString cardWith(const QByteArray &line) const { return cardWith(vdir(), line); }
    // Takes the folder as an argument, as one test looks for cards in folders other than the
    // fixture's.
    static QString cardWith(const QDir &folder, const QByteArray &line);
    void putCard(const QString &fileName, const QByteArray &bytes) const;
    void edit(ListEdit what);
    void edit(CardEdit what);
    // Every card's lines, unfolded, LF after each.
    QByteArray cards() const;
};

// The list that every case syncs.
const ListName kFriends(QStringLiteral("Friends"));

// A phone's card as phones write them: vCard 3.0 with a product id, a foreign UID, the name in N
// parts, an organisation, a photo and two numbers with their types.
const QByteArray kJane = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 2.1//EN\r\nUID:4F3A-99B1\r\n"
                         "N:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Acme Inc.\r\n"
                         "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////\r\n"
                         " ////////////////////////////////////////////////////////2wBDAf\r\n"
                         "TEL;TYPE=CELL:+41 79 123 45 67\r\nTEL;TYPE=WORK,VOICE:+41 44 987 65 43\r\n"
                         "BDAY:1990-04-01\r\nX-PHONE-RINGTONE:bells\r\nEND:VCARD\r\n";

// Leaves the state that the other tests build on: Ann in slot 1, Jane in slot 2, Bob in slot 3, a
// card for each, and the status of that sync. Jane comes from the folder, the other two from the
// list, so the first sync has worked in both directions.
void ListSyncTest::setUp()
{
    writeAnnAndBob(dir());
    QVERIFY(dir().mkdir(QStringLiteral("phone")));
    putCard(QStringLiteral("4F3A-99B1.vcf"), kJane);
    const SyncReport first = syncList(dir(), kFriends, vdir());
    QCOMPARE(first.left, QStringList());
    // The two are Ann's and Bob's new cards. Jane's was taken into the list and must not be
    // written back, or the tests that compare her card with the phone's bytes would start from
    // another text.
    QCOMPARE(first.cardsWritten, 2);
    // The status is hidden beside the list, and no list: the file list shows the lists alone.
    QCOMPARE(dir().entryList({QStringLiteral("*.lst")}, QDir::Files), QStringList{QStringLiteral("Friends.lst")});
    QVERIFY(QFileInfo(dir().filePath(QStringLiteral(".Friends.lst.sync"))).isHidden());
    // Jane has the slot between Ann and Bob, which was free. Both numbers stand in one phone text,
    // with the type in brackets after each; later edits must use this same form.
    QCOMPARE(
        namesAndPhones(dir(), QStringLiteral("Friends.lst")),
        QStringLiteral("1\tAnn\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"));
}

QString ListSyncTest::cardWith(const QDir &folder, const QByteArray &line)
{
    // The sync chooses the file names of the cards it makes, so a test finds them by what they
    // hold. If several cards match, the first in the folder's order is returned.
    for (const QString &file : folder.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        // The line ends on both sides make it a match of the whole line: "FN:Ann" does not find a
        // card with "FN:Anna". A line that is folded in the file is not found here, as nothing is
        // unfolded.
        if (fileBytes(folder.filePath(file)).replace("\r\n", "\n").contains("\n" + line + "\n"))
            return file;
    }
    // Empty when no card has the line.
    return QString();
}

// Replaces the file if it is there. A QVERIFY that fails in here ends this helper alone: the test
// is marked as failed, but its caller goes on.
void ListSyncTest::putCard(const QString &fileName, const QByteArray &bytes) const
{
    // vdirsyncer stores what it takes from a server with the system's line ends.
    QVERIFY(writeBytes(vdir().filePath(fileName), QByteArray(bytes).replace("\r\n", "\n")));
}

// Adds, saves and deletes go through the same functions as the main window's, with a window state
// made for the one edit. Renames and moves change the slots of the list file directly.
void ListSyncTest::edit(ListEdit what)
{
    MainWindowState state;
    state.txtList = QStringLiteral("Friends.lst");
    // The name is selected first and the phone set after it, as a user would do it, so the save
    // has the selected name's details with the new phone in them.
    const auto saveDetails = [&](const QString &name, const QString &phone) {
        state.cmbName.text = name;
        SelectName(state, dir());
        state.txtPhone = phone;
        SaveList(state, dir());
    };
    // Reads the whole list, lets the caller change it and writes it back. The index of a name is
    // its slot less one.
    const auto rewrite = [&](auto edit) {
        ListFile list = ReadListFile(dir(), ListFileName(state.txtList));
        edit(list);
        WriteListFile(dir(), ListFileName(state.txtList), list);
    };
    switch (what) {
    case ListEdit::None:
        break;
    case ListEdit::AddName:
        state.cmbName.text = QStringLiteral("Cy");
        AddName(state, dir());
        break;
    case ListEdit::SaveJanesPhone:
        // The whole phone text is given, with the work number as it was: a text with the mobile
        // number alone would delete the other.
        saveDetails(QStringLiteral("Jane Doe"), QStringLiteral("+41 79 000 00 00 (cell), +41 44 987 65 43 (work)"));
        break;
    case ListEdit::SaveAnnsPhone:
        saveDetails(QStringLiteral("Ann"), QStringLiteral("555 9999"));
        break;
    case ListEdit::DeleteBob:
    case ListEdit::DeleteJane:
        state.cmbName.text = what == ListEdit::DeleteBob ? QStringLiteral("Bob") : QStringLiteral("Jane Doe");
        DeleteName(state, dir());
        break;
    case ListEdit::RenameAnn:
        rewrite([](ListFile &list) { list.Names[0].Name = "Anna"; });
        break;
    case ListEdit::MoveBob:
        // Index 2 is slot 3 and index 9 is slot 10, which is empty. The swap moves Bob to slot 10
        // and leaves slot 3 empty, with nothing else of his changed.
        rewrite([](ListFile &list) { std::swap(list.Names[2], list.Names[9]); });
        break;
    case ListEdit::FillList:
        // Three slots are taken by the fixture's names. With 50 slots this adds Member 1 to Member
        // 47, and the list is full.
        for (int i = 1; i <= kNameSlots - 3; ++i) {
            state.cmbName.text = QStringLiteral("Member %1").arg(i);
            AddName(state, dir());
        }
        break;
    }
}

void ListSyncTest::edit(CardEdit what)
{
    // Swaps texts in the card's bytes, pair by pair. A text that is not in the card is passed over
    // without a word, so the first of a pair must match the file as it stands. New lines may be
    // given with CR LF, as putCard takes the CR out.
    const auto edit = [&](const QString &file, const QList<QPair<QByteArray, QByteArray>> &lines) {
        QByteArray bytes = fileBytes(vdir().filePath(file));
        for (const auto &line : lines)
            bytes.replace(line.first, line.second);
        putCard(file, bytes);
    };
    switch (what) {
    case CardEdit::None:
        break;
    case CardEdit::PutZoe:
        // Her letters are outside ASCII but inside Windows-1252, so the list can hold this name,
        // unlike the texts of the Kyiv card.
        putCard(QStringLiteral("b2c1e0a4.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:b2c1e0a4\r\nFN:Zoë Ærø\r\n"
                                                "N:Ærø;Zoë;;;\r\nTEL;TYPE=HOME:020 7946 0000\r\nEND:VCARD\r\n");
        break;
    case CardEdit::EditJane:
        // A phone that renames a person changes both FN and N, so both are changed here, and the
        // mobile number with them.
        edit(QStringLiteral("4F3A-99B1.vcf"), {{"FN:Jane Doe", "FN:Jane Smith"},
                                               {"N:Doe;Jane;;;", "N:Smith;Jane;;;"},
                                               {"TEL;TYPE=CELL:+41 79 123 45 67", "TEL;TYPE=CELL:+41 79 765 43 21"}});
        break;
    case CardEdit::EditJanesOrg:
        edit(QStringLiteral("4F3A-99B1.vcf"), {{"ORG:Acme Inc.", "ORG:Beta Ltd."},
                                               {"TEL;TYPE=CELL:+41 79 123 45 67", "TEL;TYPE=CELL:+41 79 111 11 11"}});
        break;
    case CardEdit::AddJanesNote:
        // A new property has to stand before the closing line, so that line is replaced by the
        // property and itself.
        edit(QStringLiteral("4F3A-99B1.vcf"), {{"END:VCARD", "NOTE:Met at the fair\r\nEND:VCARD"}});
        break;
    case CardEdit::DeleteBob:
    case CardEdit::DeleteAnn:
        // Ann's and Bob's files got their names from the sync, so they are looked up by FN. This
        // works after an edit of the list too, as no sync has yet carried that edit to the cards.
        QVERIFY(QFile::remove(vdir().filePath(cardWith(what == CardEdit::DeleteBob ? "FN:Bob" : "FN:Ann"))));
        break;
    case CardEdit::PutKyiv:
        // The name itself is plain ASCII; the address alone has letters that the list cannot hold.
        // One such text is enough for the whole card to be left, name included.
        putCard(QStringLiteral("kyiv.vcf"),
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:kyiv\r\nFN:Olena\r\nADR;TYPE=HOME:;;Хрещатик 1;Київ;;;\r\n"
                "END:VCARD\r\n");
        break;
    case CardEdit::PutManyAliases: {
        // One alias more than a name has slots for: with 50 slots the last is "Max 51", the line
        // that the row looks for to see that the card was not cut.
        QByteArray card = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:many\r\nFN:Max\r\n";
        for (int i = 1; i <= kAliasSlots + 1; ++i)
            card += "NICKNAME;TYPE=x-alias:Max " + QByteArray::number(i) + "\r\n";
        putCard(QStringLiteral("many.vcf"), card + "END:VCARD\r\n");
        break;
    }
    }
}

QByteArray ListSyncTest::cards() const
{
    QByteArray out;
    // The line ends are made LF first, as a folded line is then an LF and a space, and taking
    // these two out joins it again. Lines can so be compared whole, however the card was folded.
    // The very first line of the result has no LF before it and cannot be found as a whole line.
    for (const QString &file : vdir().entryList({QStringLiteral("*.vcf")}, QDir::Files))
        out += fileBytes(vdir().filePath(file)).replace("\r\n", "\n").replace("\n ", "");
    return out;
}

// Each row gives one edit for the list, one for the cards, the state expected after the syncs and
// the point at which the second sync is ended.
void ListSyncTest::changesBetweenSyncs_data()
{
    QTest::addColumn<ListEdit>("listEdit");
    QTest::addColumn<CardEdit>("cardEdit");
    // After the second sync: the list's names with their phones, lines that the cards hold, how
    // many cards there are, and how many conflicts and cards left as they are were reported.
    QTest::addColumn<QString>("names");
    QTest::addColumn<QByteArrayList>("cardLines");
    QTest::addColumn<int>("cardCount");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<int>("left");
    QTest::addColumn<Ending>("ending");
    // The list as the fixture leaves it. Rows that add a name append a line for slot 4, the first
    // one free after the three.
    const QString all =
        QStringLiteral("1\tAnn\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n");
    // Everything of Jane's card that the list does not hold; the photo as one line, unfolded.
    const QByteArray photo =
        QByteArray("PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP") + QByteArray(78, '/') + "2wBDAf";
    // Her mobile number is left out on purpose, as several rows change it; they add the line they
    // expect. The photo is in one piece here because cards() has joined the fold in the middle of
    // its slashes.
    const QByteArrayList janesOwn{"UID:4F3A-99B1",
                                  "PRODID:-//Phone//Contacts 2.1//EN",
                                  "ORG:Acme Inc.",
                                  "TEL;TYPE=WORK,VOICE:+41 44 987 65 43",
                                  "BDAY:1990-04-01",
                                  "X-PHONE-RINGTONE:bells",
                                  photo};

    QTest::newRow("nothing changed") << ListEdit::None << CardEdit::None << all << janesOwn << 3 << 0 << 0
                                     << Ending::Whole;
    // Ann's lines are checked too: the card made for her holds her nickname, her alias and her
    // phone, not her name alone.
    QTest::newRow("a name added in the list is a new card")
        << ListEdit::AddName << CardEdit::None << all + "4\tCy\t\n"
        << QByteArrayList{"FN:Cy", "FN:Ann", "NICKNAME:Annie", "NICKNAME;TYPE=x-alias:Nan", "TEL:555 1234"} << 4 << 0
        << 0 << Ending::Whole;
    // The work number must keep its TYPE=WORK,VOICE, though the list shows it as "(work)": a
    // number that did not change keeps the line the phone wrote.
    QTest::newRow("a phone saved in the list changes only that TEL of the phone's card")
        << ListEdit::SaveJanesPhone << CardEdit::None
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << janesOwn + QByteArrayList{"TEL;TYPE=CELL:+41 79 000 00 00", "N:Doe;Jane;;;"} << 3 << 0 << 0 << Ending::Whole;
    QTest::newRow("a name deleted in the list deletes its card")
        << ListEdit::DeleteBob << CardEdit::None
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n"
        << QByteArrayList{"FN:Ann", "FN:Jane Doe"} << 2 << 0 << 0 << Ending::Whole;
    // The status still has the name Ann for this card. A rename taken for a deletion and a new
    // name would show in the checks as a card without her phone or as two cards. The one word of
    // the name goes in the second part of N.
    QTest::newRow("a name renamed in place keeps its card")
        << ListEdit::RenameAnn << CardEdit::None
        << "1\tAnna\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << QByteArrayList{"FN:Anna", "N:;Anna;;;", "TEL:555 1234"} << 3 << 0 << 0 << Ending::Whole;
    // Slot 3 becomes slot 10, and the card must stay the same file with the same bytes, which the
    // test compares at its end.
    QTest::newRow("a name moved to another slot keeps its card")
        << ListEdit::MoveBob << CardEdit::None
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n10\tBob\t\n"
        << QByteArrayList{"FN:Bob"} << 3 << 0 << 0 << Ending::Whole;
    QTest::newRow("a card put on the phone is a new name")
        << ListEdit::None << CardEdit::PutZoe << all + "4\tZoë Ærø\t020 7946 0000 (home)\n"
        << QByteArrayList{"FN:Zoë Ærø", "TEL;TYPE=HOME:020 7946 0000"} << 4 << 0 << 0 << Ending::Whole;
    QTest::newRow("a card changed on the phone changes its name and phone")
        << ListEdit::None << CardEdit::EditJane
        << "1\tAnn\t555 1234\n2\tJane Smith\t+41 79 765 43 21 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << janesOwn << 3 << 0 << 0 << Ending::Whole;
    QTest::newRow("a card deleted on the phone deletes its name")
        << ListEdit::None << CardEdit::DeleteBob
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n"
        << janesOwn << 2 << 0 << 0 << Ending::Whole;
    // At the last sync the mobile number was 123 45 67; now the list has 000 00 00 and the card
    // 111 11 11. Both differ from it and from each other, so that is the one conflict. The
    // organisation changed on the card alone and is no conflict.
    QTest::newRow("changed on both sides: the list's phone wins, the card's organisation stays")
        << ListEdit::SaveJanesPhone << CardEdit::EditJanesOrg
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << QByteArrayList{"ORG:Beta Ltd.", "TEL;TYPE=CELL:+41 79 000 00 00", "TEL;TYPE=WORK,VOICE:+41 44 987 65 43"}
        << 3 << 1 << 0 << Ending::Whole;
    // The card is changed as a whole, but its phone is still that of the last sync, so the list's
    // new phone meets no other change. Changes are weighed text by text, not card by card.
    QTest::newRow("a note added on the phone and the phone changed in the list: both kept, no conflict")
        << ListEdit::SaveJanesPhone << CardEdit::AddJanesNote
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << janesOwn + QByteArrayList{"NOTE:Met at the fair", "TEL;TYPE=CELL:+41 79 000 00 00"} << 3 << 0 << 0
        << Ending::Whole;
    // A deletion on one side gives way to a change on the other, whichever side it is, so no edit
    // is lost. It is reported as a conflict; this row and the next are the two directions.
    QTest::newRow("deleted in the list but changed on the phone: kept, with the change")
        << ListEdit::DeleteJane << CardEdit::EditJanesOrg
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 111 11 11 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << QByteArrayList{"ORG:Beta Ltd."} << 3 << 1 << 0 << Ending::Whole;
    // Ann's card is gone from the folder, so the sync has to make one for her again: the count is
    // back at three.
    QTest::newRow("deleted on the phone but changed in the list: kept, with the change")
        << ListEdit::SaveAnnsPhone << CardEdit::DeleteAnn
        << "1\tAnn\t555 9999\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << QByteArrayList{"FN:Ann", "TEL:555 9999"} << 3 << 1 << 0 << Ending::Whole;
    // The fourth card is still in the folder, but it has no line in the list. It is reported as
    // left, and that is neither a conflict nor a failed sync.
    QTest::newRow("a card with characters outside Windows-1252 is left as it is")
        << ListEdit::None << CardEdit::PutKyiv << all << QByteArrayList{"ADR;TYPE=HOME:;;Хрещатик 1;Київ;;;"} << 4 << 0
        << 1 << Ending::Whole;
    QTest::newRow("a card with more than 50 aliases is left as it is")
        << ListEdit::None << CardEdit::PutManyAliases << all << QByteArrayList{"NICKNAME;TYPE=x-alias:Max 51"} << 4 << 0
        << 1 << Ending::Whole;
    // The 50 names of the full list have a card each, and Zoë's is the 51st: the full list keeps
    // her out, but her card is not deleted.
    QTest::newRow("a card that finds the list full is left as it is")
        << ListEdit::FillList << CardEdit::PutZoe << all << QByteArrayList{"FN:Zoë Ærø", "FN:Member 47"} << 51 << 0 << 1
        << Ending::Whole;

    // A sync ended after its cards were written: the next one neither makes a card twice nor
    // loses a change.
    QTest::newRow("ended before the list was saved, a card put on the phone")
        << ListEdit::None << CardEdit::PutZoe << all + "4\tZoë Ærø\t020 7946 0000 (home)\n"
        << QByteArrayList{"FN:Zoë Ærø"} << 4 << 0 << 0 << Ending::BeforeTheList;
    // The list and the folder both have Cy, and the status put back knows of neither. The next
    // sync must see that they belong together; a fifth card would mean that it took them for two
    // people.
    QTest::newRow("ended before the status was saved, a name added")
        << ListEdit::AddName << CardEdit::None << all + "4\tCy\t\n"
        << QByteArrayList{"FN:Cy"} << 4 << 0 << 0 << Ending::BeforeTheStatus;
    // The card already holds the merged texts when the next sync meets the old list, with the
    // mobile number 000 00 00 on both sides. The conflict was reported by the sync that was ended
    // and is not reported again, so the two syncs give one in all.
    QTest::newRow("ended before the list was saved, changed on both sides")
        << ListEdit::SaveJanesPhone << CardEdit::EditJanesOrg
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << QByteArrayList{"ORG:Beta Ltd.", "TEL;TYPE=CELL:+41 79 000 00 00"} << 3 << 1 << 0 << Ending::BeforeTheList;
    // The status put back still tells of Bob, but his name and his card are both gone. There is
    // nothing left to delete and nothing to bring back.
    QTest::newRow("ended before the status was saved, a card deleted on the phone")
        << ListEdit::None << CardEdit::DeleteBob
        << "1\tAnn\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n"
        << QByteArrayList{"FN:Ann"} << 2 << 0 << 0 << Ending::BeforeTheStatus;
    // Name and card both say Anna while the status says Ann. Both changed, but alike, so there is
    // no conflict.
    QTest::newRow("ended before the status was saved, a name renamed")
        << ListEdit::RenameAnn << CardEdit::None
        << "1\tAnna\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n"
        << QByteArrayList{"FN:Anna"} << 3 << 0 << 0 << Ending::BeforeTheStatus;
}

// Runs one row: edits both sides, syncs, puts files back and syncs again if the row ends the sync
// early, checks the result, then syncs once more to see that nothing is written.
void ListSyncTest::changesBetweenSyncs()
{
    QFETCH(ListEdit, listEdit);
    QFETCH(CardEdit, cardEdit);
    QFETCH(QString, names);
    QFETCH(QByteArrayList, cardLines);
    QFETCH(int, cardCount);
    QFETCH(int, conflicts);
    QFETCH(int, left);
    QFETCH(Ending, ending);
    // Found before the edits, as one row deletes the card and the name could not be looked up
    // afterwards.
    const QString bobsCard = cardWith("FN:Bob");
    const QByteArray bobsBytes = fileBytes(vdir().filePath(bobsCard));
    // Both edits are made before any sync, so one sync meets them together.
    edit(listEdit);
    edit(cardEdit);

    const QString listPath = dir().filePath(QStringLiteral("Friends.lst"));
    const QString statusPath = dir().filePath(QStringLiteral(".Friends.lst.sync"));
    // Read after the edits and before the sync: this is the list that a sync ended early would
    // leave on the disk, with the user's change in it. The status is still that of the first sync.
    const QByteArray listBefore = fileBytes(listPath);
    const QByteArray statusBefore = fileBytes(statusPath);
    SyncReport second = syncList(dir(), kFriends, vdir());
    // The sync is not really broken off. It runs to its end, and then the files that it would not
    // have reached are put back. This stands for an order of writes in which the cards come first,
    // the list next and the status last.
    if (ending != Ending::Whole) {
        QVERIFY(writeBytes(statusPath, statusBefore));
        if (ending == Ending::BeforeTheList)
            QVERIFY(writeBytes(listPath, listBefore));
        const SyncReport next = syncList(dir(), kFriends, vdir());
        QCOMPARE(next.left, second.left);
        // Conflicts of both syncs are added up, so a row's number is what a user is told over the
        // two. One reported twice would show as a number too high.
        second.conflicts += next.conflicts;
    }
    QCOMPARE(namesAndPhones(dir(), QStringLiteral("Friends.lst")), names);
    const QByteArray held = cards();
    for (const QByteArray &line : cardLines)
        QVERIFY2(held.contains("\n" + line + "\n"), line.constData());
    QCOMPARE(vdir().entryList({QStringLiteral("*.vcf")}, QDir::Files).size(), cardCount);
    QCOMPARE(second.conflicts.size(), conflicts);
    QCOMPARE(second.left.size(), left);
    // Each card once: no card made twice for one name.
    QCOMPARE(held.count("\nFN:Ann\n") + held.count("\nFN:Anna\n"), 1);
    // Bob's card is the one file that no row changes in its texts: it stays byte for byte.
    if (listEdit != ListEdit::DeleteBob && cardEdit != CardEdit::DeleteBob)
        QCOMPARE(fileBytes(vdir().filePath(bobsCard)), bobsBytes);

    // The snapshot is taken after the checks and just before the third sync, so a difference can
    // come from that sync alone.
    const auto before = readTreeStates(folder().dir().path());
    const SyncReport third = syncList(dir(), kFriends, vdir());
    QCOMPARE(third.sent, QStringList());
    QCOMPARE(third.taken, QStringList());
    QCOMPARE(third.cardsWritten + third.cardsRemoved, 0);
    QCOMPARE(third.listSaved, false);
    QCOMPARE(third.statusSaved, false);
    // A card that the list cannot take is still in the folder, so it is reported again at the
    // third sync, though nothing is written for it.
    QCOMPARE(third.left.size(), left);
    QCOMPARE(readTreeStates(folder().dir().path()), before);
}

// sync --all: one folder a registered list, each named; a list that cannot be read is passed over
// and the others are synced all the same.
void ListSyncTest::everyRegisteredList()
{
    // The one name stands in slot 2, not 1, so that the slot in the message is seen to be the
    // list's own and not a running number.
    ListBuilder().name(2, QStringLiteral("Cleo")).writeTo(dir(), QStringLiteral("Club.lst"));
    // Friends was synced with another folder: it is refused until its status is removed.
    const QString root = folder().path(QStringLiteral("books"));
    // One buffer takes both outputs, so the comparison below also shows that nothing was said
    // besides the refusal.
    QBuffer refused;
    refused.open(QIODevice::WriteOnly);
    QCOMPARE(runQuorvaneCli({"--dir", folder().dir().path(), "sync", "Friends", root + QStringLiteral("/Friends")},
                            refused, refused),
             2);
    // The message names the folder of the last sync by its absolute path, which the status has
    // kept, and the two ways out of the refusal.
    QCOMPARE(QString::fromUtf8(refused.data()),
             QStringLiteral("quorvane-cli: Friends.lst was last synced with the folder %1, not %2/Friends: sync it "
                            "with that folder, or remove .Friends.lst.sync to sync it with this one anew\n")
                 .arg(vdir().absolutePath(), root));
    // The refusal comes before the folder is made: not even the root folder is left behind.
    QVERIFY(!QFileInfo::exists(root));
    // Without its status, Friends is a list that was not yet synced and may go with a new folder.
    QVERIFY(QFile::remove(dir().filePath(QStringLiteral(".Friends.lst.sync"))));
    // Gone is registered but has no file, and Friends is registered twice. The output expected
    // below has one summary for Friends, so a list named twice is synced once.
    QVERIFY(
        writeBytes(dir().filePath(QStringLiteral("Lists.dat")), registerOf({"Friends", "Gone", "Club", "Friends"})));
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status = runQuorvaneCli({"--dir", folder().dir().path(), "sync", "--all", root}, out, err);
    QCOMPARE(QString::fromUtf8(err.data()),
             QStringLiteral("quorvane-cli: passed over Gone: File not found: \"Gone.lst\"\n"));
    const QDir friends(root + QStringLiteral("/Friends"));
    // The new folder starts empty, so Jane gets a new card as well, although her name came from a
    // phone's card at first: three changes for Friends, one for Club. The file names are looked up
    // by FN, as the sync chose them. The word "change" follows the number.
    QCOMPARE(QString::fromUtf8(out.data()),
             QStringLiteral("wrote \"Ann\" (slot 1) to the folder as a new card %1/Friends/%2\n"
                            "wrote \"Jane Doe\" (slot 2) to the folder as a new card %1/Friends/%3\n"
                            "wrote \"Bob\" (slot 3) to the folder as a new card %1/Friends/%4\n"
                            "Friends.lst and %1/Friends: 3 changes written to the folder, 0 taken into the list, 0 "
                            "conflicts, 0 cards left as they are\n"
                            "wrote \"Cleo\" (slot 2) to the folder as a new card %1/Club/%5\n"
                            "Club.lst and %1/Club: 1 change written to the folder, 0 taken into the list, 0 "
                            "conflicts, 0 cards left as they are\n")
                 .arg(root, cardWith(friends, "FN:Ann"), cardWith(friends, "FN:Jane Doe"), cardWith(friends, "FN:Bob"),
                      cardWith(QDir(root + QStringLiteral("/Club")), "FN:Cleo")));
    // One list passed over makes the whole run end with 2, though the other two were synced.
    QCOMPARE(status, 2);
}

void ListSyncTest::refusedChangesNothing_data()
{
    // The rows with wrong arguments are refused before any list is synced; the others fail when
    // the list or its status is read.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StatusFile>("status");
    QTest::addColumn<QString>("err");
    const StatusFile synced = StatusFile::AsSynced;
    const QString usage = QStringLiteral("quorvane-cli: Usage: quorvane-cli [--dir DIR] sync LIST DIR | sync --all "
                                         "ROOT; see quorvane-cli sync --help\n");
    // The list is there and in order, but the folder to sync it with is not given, so the answer
    // is the usage.
    QTest::newRow("no folder") << QStringList{"sync", "Friends"} << synced << usage;
    // With --all a single root folder is expected, so a list and a folder together are refused and
    // not read as something else.
    QTest::newRow("--all with a list and a folder")
        << QStringList{"sync", "--all", "Friends", "phone"} << synced << usage;
    QTest::newRow("a list that is not there")
        << QStringList{"sync", "Gone", "phone"} << synced << "quorvane-cli: File not found: \"Gone.lst\"\n";
    QTest::newRow("a status that another program wrote")
        << QStringList{"sync", "Friends", "phone"} << StatusFile::Foreign
        << "quorvane-cli: .Friends.lst.sync:1: not a sync status as quorvane-cli writes it; remove it to sync "
           "anew: names and cards are then matched by their texts\n";
    // The cut is at the last tab of the file, which stands in its fifth line, and the message
    // gives that line. A status with a broken end is refused as a whole and not used as far as it
    // can be read.
    QTest::newRow("a status cut in a line")
        << QStringList{"sync", "Friends", "phone"} << StatusFile::CutInALine
        << "quorvane-cli: .Friends.lst.sync:5: not a sync status as quorvane-cli writes it; remove it to sync "
           "anew: names and cards are then matched by their texts\n";
}

void ListSyncTest::refusedChangesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(StatusFile, status);
    QFETCH(QString, err);
    const QString statusPath = dir().filePath(QStringLiteral(".Friends.lst.sync"));
    const QByteArray synced = fileBytes(statusPath);
    if (status == StatusFile::Foreign)
        QVERIFY(writeBytes(statusPath, "uid,file\r\n"));
    else if (status == StatusFile::CutInALine)
        QVERIFY(writeBytes(statusPath, synced.first(synced.lastIndexOf('\t'))));
    // A card that a sync would take into the list. Without it, a sync that wrongly went ahead
    // could find nothing to do, and the unchanged folder would prove nothing.
    putCard(QStringLiteral("b2c1e0a4.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:b2c1e0a4\r\nFN:Zoë\r\nEND:VCARD\r\n");
    // Taken after the status was spoiled and the card put, so that these are not counted as
    // changes.
    const auto before = readTreeStates(folder().dir().path());
    QBuffer out;
    QBuffer errors;
    out.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    QCOMPARE(runQuorvaneCli(QStringList{"--dir", folder().dir().path()} + arguments, out, errors), 2);
    QCOMPARE(QString::fromUtf8(errors.data()), err);
    QCOMPARE(out.data(), QByteArray());
    QCOMPARE(readTreeStates(folder().dir().path()), before);
}

// An empty text in a row stands for one that was deleted.
void ListSyncTest::mergeTextByText_data()
{
    // At the last sync: the phone "555 1234" and the description "likes tea". Then the list's
    // phone, and the card's phone and description; after the merge, the phone and the
    // description, and the texts in conflict, list's / card's.
    QTest::addColumn<bool>("based");
    QTest::addColumn<QString>("listPhone");
    QTest::addColumn<QString>("cardPhone");
    // There is no column for the list's description: on the list's side it is "likes tea" in all
    // rows, the same as at the last sync.
    QTest::addColumn<QString>("cardNote");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("conflicts");
    const QString was = QStringLiteral("555 1234");
    const QString tea = QStringLiteral("likes tea");
    const QString mine = QStringLiteral("555 0000");
    const QString theirs = QStringLiteral("555 9999");
    const QString coffee = QStringLiteral("likes coffee");
    const QStringList none;
    QTest::newRow("unchanged, unchanged") << true << was << was << tea << was << tea << none;
    QTest::newRow("unchanged, phone changed") << true << was << theirs << tea << theirs << tea << none;
    QTest::newRow("unchanged, phone deleted") << true << was << "" << tea << "" << tea << none;
    QTest::newRow("unchanged, other detail changed") << true << was << was << coffee << was << coffee << none;
    QTest::newRow("unchanged, other detail deleted") << true << was << was << "" << was << "" << none;
    QTest::newRow("changed, unchanged") << true << mine << was << tea << mine << tea << none;
    QTest::newRow("deleted, unchanged") << true << "" << was << tea << "" << tea << none;
    QTest::newRow("changed, other detail changed") << true << mine << was << coffee << mine << coffee << none;
    QTest::newRow("changed, other detail deleted") << true << mine << was << "" << mine << "" << none;
    QTest::newRow("deleted, other detail changed") << true << "" << was << coffee << "" << coffee << none;
    // Both sides went from 555 1234 to 555 0000. Two changes to the same text are no conflict.
    QTest::newRow("changed, changed alike") << true << mine << mine << tea << mine << tea << none;
    QTest::newRow("deleted, deleted") << true << ""
                                      << "" << tea << "" << tea << none;
    QTest::newRow("changed, changed otherwise: the list's wins")
        << true << mine << theirs << tea << mine << tea << QStringList{"phone 555 0000 / 555 9999"};
    // Within a name the list's text wins over a deletion too, and in the next row the list's
    // deletion wins over the card's text. This is another rule than for a whole name or card,
    // where the side with the change is kept whichever it is.
    QTest::newRow("changed, deleted: the list's wins")
        << true << mine << "" << tea << mine << tea << QStringList{"phone 555 0000 / "};
    // The phone is a conflict and the list's empty one stays, which leaves two blanks in the line
    // expected. The description changed on the card alone and is taken from there, so a conflict
    // in one text does not hold up the others.
    QTest::newRow("deleted, changed: the list's wins")
        << true << "" << theirs << coffee << "" << coffee << QStringList{"phone  / 555 9999"};
    // Without the last sync's texts it cannot be told which side changed. The description shows
    // the difference: with a base the card's "likes coffee" is taken, as the list still has "likes
    // tea"; here it is a conflict, and the list's text stays.
    QTest::newRow("no base: each text that differs is a conflict")
        << false << mine << theirs << coffee << mine << tea
        << QStringList{"phone 555 0000 / 555 9999", "description likes tea / likes coffee"};
    QTest::newRow("no base, the same texts") << false << was << was << tea << was << tea << none;
}

// Calls the merge itself, with the three versions made in memory.
void ListSyncTest::mergeTextByText()
{
    QFETCH(bool, based);
    QFETCH(QString, listPhone);
    QFETCH(QString, cardPhone);
    QFETCH(QString, cardNote);
    QFETCH(QString, phone);
    QFETCH(QString, note);
    QFETCH(QStringList, conflicts);
    // Name and alias are the same in all versions, so a conflict can come from the phone or the
    // description alone.
    const auto texts = [](const QString &phoneText, const QString &noteText) {
        SyncTexts made;
        made.name = QStringLiteral("Ann");
        made.details[kPhoneDetail] = phoneText;
        made.details[kDescriptionDetail] = noteText;
        made.aliases = {{1, QStringLiteral("Nan")}};
        return made;
    };
    const SyncTexts base = texts(QStringLiteral("555 1234"), QStringLiteral("likes tea"));
    // Without a base the merge gets an empty optional, not empty texts: those would mean that both
    // sides had added everything since.
    const MergedTexts merged = mergeTexts(based ? std::optional(base) : std::nullopt,
                                          texts(listPhone, QStringLiteral("likes tea")), texts(cardPhone, cardNote));
    // Compares the whole set of texts, so the name and the alias have to come through the merge as
    // well.
    QCOMPARE(merged.texts, texts(phone, note));
    // A conflict is written as its label, the list's text and the card's, as in "phone 555 0000 /
    // 555 9999". The lists are compared in order, so the phone's conflict has to come before the
    // description's.
    QStringList found;
    for (const FieldConflict &conflict : merged.conflicts)
        found.append(syncFieldLabel(conflict.field) + u' ' + conflict.listText + QStringLiteral(" / ") +
                     conflict.cardText);
    QCOMPARE(found, conflicts);
}

// In the rows the list's new phone has been sent to Jane's card before the phone's version of that
// card comes in. They differ in which version of the card that phone had before it.
void ListSyncTest::baseOfAPhonesCard_data()
{
    // The card the phone starts from: the one the last sync wrote, or the one it read before that
    // write (what the server kept when vdirsyncer could not upload the write); one line of it
    // changed, and a note added; then the list's names with their phones, and the conflicts.
    QTest::addColumn<bool>("fromWritten");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<QString>("names");
    QTest::addColumn<int>("conflicts");
    const QString listsPhone =
        QStringLiteral("1\tAnn\t555 1234\n2\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n3\tBob\t\n");
    QTest::newRow("made from the card the sync wrote: the list's phone stays")
        << true << QByteArray() << QByteArray() << listsPhone << 0;
    // Base and list both have 000 00 00 and the card has 123 45 67, so the card alone has changed:
    // its number is taken, with no conflict, although it is the older one.
    QTest::newRow("made from the card the sync wrote, the old number put back: the phone's wins")
        << true << QByteArray("TEL;TYPE=CELL:+41 79 000 00 00") << QByteArray("TEL;TYPE=CELL:+41 79 123 45 67")
        << QStringLiteral("1\tAnn\t555 1234\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n"
                          "3\tBob\t\n")
        << 0;
    // The card has 123 45 67, as before the write, and the base has the same, so the card's number
    // did not change and the list's 000 00 00 stays. Merged against what the sync wrote, the old
    // number would look like a change and undo the list's.
    QTest::newRow("made from the card before the write: the list's phone stays")
        << false << QByteArray() << QByteArray() << listsPhone << 0;
    // The card does bear a revision, but not the one of the last write, and is treated like a card
    // that bears none.
    QTest::newRow("made from the card before the write, which bore an older revision: the list's phone stays")
        << false << QByteArray("END:VCARD") << QByteArray("X-QUORVANE-REV:20260101T000000.000Z\r\nEND:VCARD")
        << listsPhone << 0;
}

// A phone's card changed on the server is merged against what the phone's card was made from: a
// card that bears the revision the last sync wrote, against what that sync wrote; one that does
// not, against what the card held before that write, as the write never reached the server.
void ListSyncTest::baseOfAPhonesCard()
{
    QFETCH(bool, fromWritten);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, changed);
    QFETCH(QString, names);
    QFETCH(int, conflicts);
    const QString jane = QStringLiteral("4F3A-99B1.vcf");
    // Kept from before the write, as the card file is about to be replaced by the sync.
    const QByteArray before = fileBytes(vdir().filePath(jane));
    edit(ListEdit::SaveJanesPhone);
    const SyncReport wrote = syncList(dir(), kFriends, vdir());
    // The sync in between writes Jane's card alone; the status then knows both what it wrote and
    // what was there before.
    QCOMPARE(wrote.cardsWritten, 1);
    QByteArray card = fromWritten ? fileBytes(vdir().filePath(jane)) : before;
    // The phone's card had no revision line, and the sync adds one when it writes. This makes sure
    // that the row really starts from the version it names.
    QCOMPARE(card.contains("\nX-QUORVANE-REV:"), fromWritten);
    card.replace("\n", "\r\n");
    // Rows without a line change nothing but the note added below.
    if (!line.isEmpty()) {
        // A text that is not found would be replaced nowhere, and the row would then pass without
        // having tried its change.
        QVERIFY(card.contains(line));
        card.replace(line, changed);
    }
    // The note makes the card differ from what is in the folder in all rows, so the sync has a
    // change of the phone's to merge.
    putCard(jane, card.replace("END:VCARD", "NOTE:Met at the fair\r\nEND:VCARD"));

    const SyncReport merged = syncList(dir(), kFriends, vdir());
    QCOMPARE(merged.conflicts.size(), conflicts);
    QCOMPARE(merged.left, QStringList());
    QCOMPARE(namesAndPhones(dir(), QStringLiteral("Friends.lst")), names);
    const QByteArray held = cards();
    QVERIFY(held.contains("\nNOTE:Met at the fair\n"));
    // Picks the mobile number out of the expected names. Split at tabs, part 4 begins after "Jane
    // Doe" with her phones, and its first five words are the number: "+41 79 000 00 00". So the
    // card has to show the same number as the list.
    QVERIFY(held.contains("\nTEL;TYPE=CELL:" + names.section(u'\t', 4, 4).section(u' ', 0, 4).toUtf8() + "\n"));
    const auto settled = readTreeStates(folder().dir().path());
    const SyncReport third = syncList(dir(), kFriends, vdir());
    QCOMPARE(third.sent + third.taken, QStringList());
    QCOMPARE(readTreeStates(folder().dir().path()), settled);
}

// A phone's second card of a name the list has: the list names it apart, the card keeps its FN,
// and a Save of the one name shown changes only its own slot and card.
void ListSyncTest::twoPeopleOfOneName()
{
    // FN and N are the same as on the first Jane's card. The UID, the file and the other details
    // tell the two apart.
    const QByteArray second = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 2.1//EN\r\nUID:77C0-12AB\r\n"
                              "N:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Other Co.\r\nBDAY:1985-12-24\r\n"
                              "TEL;TYPE=CELL:+1 555 0100\r\nEND:VCARD\r\n";
    putCard(QStringLiteral("77C0-12AB.vcf"), second);
    const SyncReport taken = syncList(dir(), kFriends, vdir());
    QCOMPARE(taken.taken,
             QStringList{QStringLiteral("took \"Jane Doe (2)\" (%1) into slot 4 as a new name; the list holds "
                                        "another \"Jane Doe\", so it names this one \"Jane Doe (2)\" and the card "
                                        "keeps its name")
                             .arg(vdir().filePath(QStringLiteral("77C0-12AB.vcf")))});
    // The "(2)" is the list's own way to tell the two apart and must not be sent to the phone, so
    // taking the card in writes none.
    QCOMPARE(taken.cardsWritten, 0);
    // Selects the name "Jane Doe" as it is shown, which is the one in slot 2; the other is now
    // "Jane Doe (2)" and is not meant.
    edit(ListEdit::SaveJanesPhone);
    const SyncReport sent = syncList(dir(), kFriends, vdir());
    QCOMPARE(sent.cardsWritten, 1);
    QCOMPARE(namesAndPhones(dir(), QStringLiteral("Friends.lst")),
             QStringLiteral("1\tAnn\t555 1234\n2\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n"
                            "3\tBob\t\n4\tJane Doe (2)\t+1 555 0100 (cell)\n"));
    // The second card is still the phone's, byte for byte.
    QCOMPARE(fileBytes(vdir().filePath(QStringLiteral("77C0-12AB.vcf"))), QByteArray(second).replace("\r\n", "\n"));
    QVERIFY(fileBytes(vdir().filePath(QStringLiteral("4F3A-99B1.vcf"))).contains("TEL;TYPE=CELL:+41 79 000 00 00"));

    // The phone changes the second one's number: the list takes it, and keeps its name for it.
    QByteArray changed = fileBytes(vdir().filePath(QStringLiteral("77C0-12AB.vcf")));
    putCard(QStringLiteral("77C0-12AB.vcf"), changed.replace("+1 555 0100", "+1 555 0199"));
    syncList(dir(), kFriends, vdir());
    QVERIFY(namesAndPhones(dir(), QStringLiteral("Friends.lst")).endsWith("4\tJane Doe (2)\t+1 555 0199 (cell)\n"));
    QVERIFY(fileBytes(vdir().filePath(QStringLiteral("77C0-12AB.vcf"))).contains("\nFN:Jane Doe\n"));

    // Renamed in the list, the second one's card takes the new name.
    ListFile list = ReadListFile(dir(), ListFileName(QStringLiteral("Friends.lst")));
    // Index 3 is slot 4. The name is now one that the user gave and not the list's mark for a
    // second Jane Doe, so it does go to the card.
    list.Names[3].Name = "Jane Roe";
    WriteListFile(dir(), ListFileName(QStringLiteral("Friends.lst")), list);
    syncList(dir(), kFriends, vdir());
    const QByteArray renamed = fileBytes(vdir().filePath(QStringLiteral("77C0-12AB.vcf")));
    // The CR before the LF shows that the sync wrote this card: putCard stores lines with LF
    // alone.
    QVERIFY(renamed.contains("\nFN:Jane Roe\r\n"));
    QVERIFY(renamed.contains("\nORG:Other Co.\r\n"));
    const auto before = readTreeStates(folder().dir().path());
    const SyncReport third = syncList(dir(), kFriends, vdir());
    QCOMPARE(third.taken + third.sent, QStringList());
    QCOMPARE(readTreeStates(folder().dir().path()), before);
}

// A phone's card that the sync removed because its name left the list comes back as it was, UID,
// file and every property, when a restore brings the name back.
void ListSyncTest::removedCardComesBackWhole()
{
    const QString card = vdir().filePath(QStringLiteral("4F3A-99B1.vcf"));
    // The bytes as the phone's card has them in the folder, before the list loses the name.
    const QByteArray asPut = fileBytes(card);
    // Deleted in the list with the card unchanged, so there is no conflict and the sync removes
    // the card.
    edit(ListEdit::DeleteJane);
    const SyncReport removed = syncList(dir(), kFriends, vdir());
    QCOMPARE(
        removed.sent,
        QStringList{QStringLiteral("deleted the card %1 of \"Jane Doe\" from the folder, as the name left Friends.lst")
                        .arg(card)});
    QVERIFY(!QFileInfo::exists(card));
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // Puts the list back with Jane in it. Her card is not in the folder at this point; bringing it
    // back is left to the next sync.
    QCOMPARE(runQuorvaneCli({"--dir", folder().dir().path(), "restore", "Friends", "1"}, out, err), 0);
    const SyncReport back = syncList(dir(), kFriends, vdir());
    QCOMPARE(
        back.sent,
        QStringList{QStringLiteral("wrote \"Jane Doe\" (slot 2) back to the folder as it was: card %1").arg(card)});
    // As it was, with a line that tells vdirsyncer the card is new.
    QByteArray cameBack = fileBytes(card).replace("\r\n", "\n");
    // The sync wrote the card with a revision line that the phone's did not have. It is cut out
    // before the comparison.
    const qsizetype revision = cameBack.indexOf("X-QUORVANE-REV:");
    QCOMPARE_GT(revision, 0);
    // The length runs from the start of the property to its LF, that one included. With the line
    // at 100 and its LF at 140, 41 bytes go, and no empty line stays behind.
    cameBack.remove(revision, cameBack.indexOf('\n', revision) + 1 - revision);
    // Nothing is unfolded here, so the photo has to come back folded as it was.
    QCOMPARE(cameBack, asPut);
    QCOMPARE(vdir().entryList({QStringLiteral("*.vcf")}, QDir::Files).size(), 3);
}

// A status that an earlier version wrote, one fingerprint a card and no texts: read, the list's
// change sent, the card's change taken, and the texts kept from then on.
void ListSyncTest::readsAStatusOfTheFirstForm()
{
    const QString statusPath = dir().filePath(QStringLiteral(".Friends.lst.sync"));
    // The status is turned into the older form by hand. The check of the first line makes this
    // test fail, and not pass for nothing, if the current form gets another number.
    QByteArrayList lines = fileBytes(statusPath).split('\n');
    QCOMPARE(lines.first(), QByteArray("Quorvane sync status 2"));
    lines.first() = "Quorvane sync status 1";
    // The lines of the cards keep their first six fields, which leaves out what the second form
    // added. The other lines stay as they are.
    for (QByteArray &line : lines) {
        if (line.startsWith("card\t"))
            line = line.split('\t').first(6).join('\t');
    }
    QVERIFY(writeBytes(statusPath, lines.join('\n')));
    // The two edits are to different people, one on each side, so no conflict can arise and both
    // have to go through.
    edit(ListEdit::SaveAnnsPhone);
    edit(CardEdit::EditJanesOrg);
    const SyncReport second = syncList(dir(), kFriends, vdir());
    QCOMPARE(second.conflicts, QStringList());
    QCOMPARE(second.left, QStringList());
    QCOMPARE(namesAndPhones(dir(), QStringLiteral("Friends.lst")),
             QStringLiteral("1\tAnn\t555 9999\n2\tJane Doe\t+41 79 111 11 11 (cell), +41 44 987 65 43 (work)\n"
                            "3\tBob\t\n"));
    QVERIFY(cards().contains("\nTEL:555 9999\n"));
    // The sync has written the status anew in the current form, so the old one is read once and
    // then gone.
    QVERIFY(fileBytes(statusPath).startsWith("Quorvane sync status 2\n"));
    const auto before = readTreeStates(folder().dir().path());
    const SyncReport third = syncList(dir(), kFriends, vdir());
    QCOMPARE(third.sent + third.taken, QStringList());
    QCOMPARE(readTreeStates(folder().dir().path()), before);
}

// sync --dry-run says what a sync would do, in the words it then uses, and writes nothing.
void ListSyncTest::dryRunWritesNothing()
{
    // A mix that gives each kind of message: Bob's card to delete, Jane's phone changed on both
    // sides, and a new card to take.
    edit(ListEdit::DeleteBob);
    edit(ListEdit::SaveJanesPhone);
    edit(CardEdit::EditJanesOrg);
    edit(CardEdit::PutZoe);
    // Both outputs go to one buffer, so an error would show up among the lines that are compared.
    const auto cli = [&](const QStringList &arguments, QByteArray *output) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const int status = runQuorvaneCli(QStringList{"--dir", folder().dir().path()} + arguments, out, out);
        *output = out.data();
        return status;
    };
    const auto before = readTreeStates(folder().dir().path());
    QByteArray dry;
    QCOMPARE(cli({"sync", "Friends", vdir().path(), "--dry-run"}, &dry), 0);
    QCOMPARE(readTreeStates(folder().dir().path()), before);
    QByteArray done;
    // The real sync runs on the very files that the dry run left alone, so the two have the same
    // work to tell of.
    QCOMPARE(cli({"sync", "Friends", vdir().path()}, &done), 0);
    QByteArrayList dryLines = dry.split('\n');
    QByteArrayList doneLines = done.split('\n');
    // The size is one more than the number of lines, as splitting leaves an empty piece after the
    // last LF: two changes to the folder, one name taken, one conflict and the summary are five
    // lines and give 6.
    QCOMPARE(dryLines.size(), doneLines.size());
    // Two cards written (Jane's, in conflict), one deleted, Zoe taken, the conflict, the summary.
    QCOMPARE(dryLines.size(), 6);
    QVERIFY2(dry.contains("Friends.lst and " + vdir().path().toUtf8() +
                          ", a dry run that wrote nothing: 2 changes to write to the folder, 1 "
                          "to take into the list, 1 conflict, 0 cards to leave as they are\n"),
             dry.constData());
    QVERIFY2(done.contains("Friends.lst and " + vdir().path().toUtf8() +
                           ": 2 changes written to the folder, 1 taken into the list, 1 "
                           "conflict, 0 cards left as they are\n"),
             done.constData());
    // Each line as the sync then said it, but for its tense.
    for (QByteArray &said : dryLines) {
        // Changes the first words of a dry run's line to those of the real sync, so "would delete"
        // becomes "deleted". Only the start is looked at, as the same words may stand in a name.
        for (const auto &[future, past] :
             {std::pair{"would write ", "wrote "}, {"would take ", "took "}, {"would delete ", "deleted "}}) {
            if (said.startsWith(future))
                said.replace(0, qsizetype(strlen(future)), past);
        }
    }
    // Sorted after the words were changed, as "would take" and "took" sort to different places.
    // The order of the lines is so left out of the comparison.
    std::sort(dryLines.begin(), dryLines.end());
    std::sort(doneLines.begin(), doneLines.end());
    for (qsizetype i = 0; i < dryLines.size(); ++i) {
        // The two summaries differ in more than the tense and were compared in full above.
        if (!dryLines[i].contains("Friends.lst and "))
            QCOMPARE(dryLines[i], doneLines[i]);
    }
}

// A phone's change to what the list does not hold is no change of the list's: the summary says
// so, not "0 changes written".
void ListSyncTest::cardChangedOutsideTheList()
{
    // The organisation is the one thing changed. Both the list and the card stay as they are, but
    // the status has to note the card's new state.
    QByteArray jane = fileBytes(vdir().filePath(QStringLiteral("4F3A-99B1.vcf")));
    putCard(QStringLiteral("4F3A-99B1.vcf"), jane.replace("ORG:Acme Inc.", "ORG:Beta Ltd."));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QCOMPARE(runQuorvaneCli({"--dir", folder().dir().path(), "sync", "Friends", vdir().path()}, out, out), 0);
    // This is the whole output: no line is printed for the card.
    QCOMPARE(QString::fromUtf8(out.data()),
             QStringLiteral("Friends.lst and %1: in step; the status noted cards changed in what the list does not "
                            "hold\n")
                 .arg(vdir().path()));
}

// sync --replace takes a card whose texts list files cannot hold with close letters, naming
// each; the card keeps its own letters, and later syncs, with or without --replace, see both
// sides in step.
void ListSyncTest::replaceStoresCloseLetters()
{
    // Ł, ą, ł and ź are not in Windows-1252. They stand in the name and in the address, so a plain
    // sync leaves the card.
    const QByteArray lucja = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pl-01\r\nN:Wąs;Łucja;;;\r\nFN:Łucja Wąs\r\n"
                             "TEL;TYPE=CELL:+48 600 000 000\r\nADR;TYPE=HOME:;;ul. Długa 1;Łódź;;;\r\nEND:VCARD\r\n";
    putCard(QStringLiteral("pl-01.vcf"), lucja);
    QCOMPARE(syncList(dir(), kFriends, vdir()).left.size(), 1);
    // The second option is the one that allows close letters; without it the sync above left the
    // card.
    const SyncReport replaced = syncList(dir(), kFriends, vdir(), {false, true});
    QCOMPARE(replaced.left, QStringList());
    // There is one message for each text stored otherwise, and the name's comes first.
    QCOMPARE(replaced.replaced.size(), 2);
    QVERIFY2(replaced.replaced.first().endsWith(QStringLiteral("contact \"Łucja Wąs\", FN: stored as \"Lucja Was\"")),
             qPrintable(replaced.replaced.first()));
    QVERIFY(namesAndPhones(dir(), QStringLiteral("Friends.lst")).endsWith("4\tLucja Was\t+48 600 000 000 (cell)\n"));
    const QString card = vdir().filePath(QStringLiteral("pl-01.vcf"));
    // The close letters are for the list alone; the card is not written at all.
    QCOMPARE(fileBytes(card), QByteArray(lucja).replace("\r\n", "\n"));
    // The list has "Lucja Was" and the card "Łucja Wąs", and this must not count as a change at
    // later syncs. It is tried with the option and without it.
    for (const SyncOptions &options : {SyncOptions{false, true}, SyncOptions{}}) {
        const SyncReport again = syncList(dir(), kFriends, vdir(), options);
        QCOMPARE(again.cardsWritten + again.taken.size() + again.left.size(), 0);
    }
    // The phone changes her number: taken, and the card keeps its letters, without --replace.
    QByteArray changed = fileBytes(card);
    putCard(QStringLiteral("pl-01.vcf"), changed.replace("+48 600 000 000", "+48 600 111 111"));
    // Without the option the card is no longer left: its odd letters are the same as when the list
    // took it, and the number, which did change, is one that the list can hold.
    const SyncReport taken = syncList(dir(), kFriends, vdir());
    QCOMPARE(taken.left, QStringList());
    QCOMPARE(taken.cardsWritten, 0);
    QVERIFY(namesAndPhones(dir(), QStringLiteral("Friends.lst")).endsWith("4\tLucja Was\t+48 600 111 111 (cell)\n"));
    // Changed in the list, the card takes the change and keeps its letters elsewhere.
    MainWindowState state;
    // A window state of its own, as the edits shared by the tests do not cover this name.
    state.txtList = QStringLiteral("Friends.lst");
    state.cmbName.text = QStringLiteral("Lucja Was");
    SelectName(state, dir());
    state.txtPhone = QStringLiteral("+48 600 222 222 (cell)");
    SaveList(state, dir());
    QCOMPARE(syncList(dir(), kFriends, vdir()).cardsWritten, 1);
    const QByteArray sent = fileBytes(card).replace("\r\n", "\n");
    // The list sends its new number into the card. The name did not change in the list, so the
    // card's FN is not replaced by the list's "Lucja Was", and the address keeps its letters too.
    QVERIFY2(sent.contains("\nFN:Łucja Wąs\n") && sent.contains("ADR;TYPE=HOME:;;ul. Długa 1;Łódź;;;") &&
                 sent.contains("TEL;TYPE=CELL:+48 600 222 222"),
             sent.constData());
}

// Runs with a core application, so no display is needed. The moc output is included because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ListSyncTest)
#include "tst_listsync.moc"
