/*
 * Runs imports against a small list with two named slots and a free one between them, then reads
 * the file back to see what was stored. One test asks how much room different options leave, the
 * other imports a single contact and checks the slot it took and the two flags reported for it.
 * The list is written anew before each data row, so no row sees what an earlier one imported.
 */
#include <QtTest>

#include "contacts/importcontacts.h"
#include "contacts/nameslot.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// An import into a list file of a real folder: the room it has, the slot each contact takes, and
// whether an update changed the name it found.
class ImportContactsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void countsTheFreeSlots();
    void updatesTheNameItFinds_data();
    void updatesTheNameItFinds();

protected:
    void setUp() override
    {
        ListBuilder()
            .name(1, QStringLiteral("Ann Stone"))
            .details(1, {QStringLiteral("1 High Street"), QStringLiteral("555 0101")})
            .alias(1, 1, QStringLiteral("Annie"))
            // A free slot that Add Name left details in is free all the same.
            .details(2, {QStringLiteral("left by Add Name")})
            .name(3, QStringLiteral("Bob"))
            .writeTo(folder().dir(), QStringLiteral("Friends.lst"));
    }
};

void ImportContactsTest::countsTheFreeSlots()
{
    const ListName friends(QStringLiteral("Friends"));
    // Slots 1 and 3 bear names and are taken off; slot 2 has a detail but no name, so it counts as
    // room.
    QCOMPARE(importRoom(folder().dir(), friends, {}), kNameSlots - 2);
    // With the second option set, the used slots of Friends count as room too. The next line asks
    // about a list that does not exist in the folder.
    QCOMPARE(importRoom(folder().dir(), friends, {false, true, false}), kNameSlots);
    QCOMPARE(importRoom(folder().dir(), ListName(QStringLiteral("New")), {true, false, false}), kNameSlots);
}

void ImportContactsTest::updatesTheNameItFinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<bool>("changed");

    // updated tells that the contact's name was found in the list, changed that its stored texts
    // differ afterwards; here the first is true and the second false.
    QTest::newRow("the same texts") << "Ann Stone"
                                    << "555 0101"
                                    << "Annie" << 1 << true << false;
    QTest::newRow("another phone number") << "Ann Stone"
                                          << "555 0199"
                                          << "Annie" << 1 << true << true;
    // The new alias takes the place of Annie instead of joining it, as the stored aliases must
    // equal this one alone.
    QTest::newRow("another alias") << "Ann Stone"
                                   << "555 0101"
                                   << "Ann" << 1 << true << true;
    // Slot 2 is taken ahead of the slots after Bob, although it still holds a detail. Nothing was
    // found to update, yet the list changed.
    QTest::newRow("a name the list does not hold, in the first free slot") << "Chloé"
                                                                           << "555 0101"
                                                                           << "Annie" << 2 << false << true;
}

void ImportContactsTest::updatesTheNameItFinds()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, alias);
    QFETCH(int, slot);
    QFETCH(bool, updated);
    QFETCH(bool, changed);
    Contact contact;
    contact.name = name;
    // The same text as slot 1 has, so for Ann Stone a change can come only from the row's phone or
    // alias.
    contact.details[0] = QStringLiteral("1 High Street");
    contact.details[1] = phone;
    contact.aliases = {alias};
    ImportOptions options;
    options.update = true;
    const ListFileName file(QStringLiteral("Friends.lst"));
    // Must be read before the import, which writes to this same file.
    const QByteArray before = folder().bytes(file.text());
    const ImportResult result = importContacts(folder().dir(), ListName(QStringLiteral("Friends")), {contact}, options,
                                               QStringLiteral("in.vcf"));
    // Each result list has one entry per contact imported, and one contact was given.
    QCOMPARE(result.filled, QList<int>{slot});
    QCOMPARE(result.updated, QList<bool>{updated});
    QCOMPARE(result.changed, QList<bool>{changed});
    // A list that an update does not change is not written.
    QCOMPARE(folder().bytes(file.text()) != before, changed);
    // Read from disk again, so the check covers what was written and not just what the import
    // reported.
    const Contact stored = contactOf(ReadListFile(folder().dir(), file).Names[slot - 1], slot);
    QCOMPARE(stored.name, name);
    QCOMPARE(stored.details[1], phone);
    QCOMPARE(stored.aliases, QStringList{alias});
}

QTEST_GUILESS_MAIN(ImportContactsTest)
#include "tst_importcontacts.moc"
