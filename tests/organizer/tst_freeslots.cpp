/*
 * Checks that firstFreeSlot() and a FreeSlots object give the same answer for lists built in
 * memory. Slots run from 1 to kNameSlots, and 0 is the answer when none is free. FreeSlots also
 * notes the slots taken from it one by one, while the list it was made from stays as it was.
 */
#include <QtTest>

#include "organizer/freeslots.h"
#include "tests/common/listbuilder.h"

// The one rule for where a new name goes, which Add Name, import and the sync follow.
class FreeSlotsTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheLowestFreeSlot_data();
    void findsTheLowestFreeSlot();
    void passesOverTheSlotsTaken();
};

void FreeSlotsTest::findsTheLowestFreeSlot_data()
{
    // The slots that bear a name, and those that hold only details or aliases.
    QTest::addColumn<QList<int>>("named");
    QTest::addColumn<QList<int>>("unnamed");
    QTest::addColumn<int>("first");

    QList<int> all;
    for (int slot = 1; slot <= kNameSlots; ++slot)
        all.append(slot);
    // With kNameSlots at 50 this holds 1 to 49, which leaves only the last slot to find.
    QList<int> allButLast = all;
    allButLast.removeLast();

    QTest::newRow("an empty list") << QList<int>{} << QList<int>{} << 1;
    QTest::newRow("after the names") << QList<int>{1, 2, 3} << QList<int>{} << 4;
    QTest::newRow("a gap between names") << QList<int>{1, 3} << QList<int>{} << 2;
    // Only a name takes a slot: 2 holds details and an alias here, yet it is the answer just as in
    // the row above.
    QTest::newRow("a slot holding details and aliases but no name is free") << QList<int>{1, 3} << QList<int>{2} << 2;
    QTest::newRow("the last slot") << allButLast << QList<int>{} << kNameSlots;
    QTest::newRow("the list full at 50") << all << QList<int>{} << 0;
}

void FreeSlotsTest::findsTheLowestFreeSlot()
{
    QFETCH(QList<int>, named);
    QFETCH(QList<int>, unnamed);
    ListBuilder list;
    for (int slot : named)
        list.name(slot, QStringLiteral("N%1").arg(slot));
    for (int slot : unnamed)
        list.details(slot, {QStringLiteral("left behind")}).alias(slot, 3, QStringLiteral("kept alias"));

    QTEST(firstFreeSlot(list.list()), "first");
    QTEST(FreeSlots(list.list()).first(), "first");
}

void FreeSlotsTest::passesOverTheSlotsTaken()
{
    ListBuilder list;
    list.name(1, QStringLiteral("Ann")).name(3, QStringLiteral("Bob"));
    FreeSlots free(list.list());
    QVERIFY(!free.isFree(1));
    QVERIFY(free.isFree(2));
    // Numbers outside 1 to kNameSlots count as not free, so a caller may ask about 0 or one past
    // the end.
    QVERIFY(!free.isFree(0));
    QVERIFY(!free.isFree(kNameSlots + 1));
    free.take(2);
    // 1 and 3 bear names and 2 was just taken, so 4 comes next.
    QCOMPARE(free.first(), 4);
    for (int slot = 4; slot <= kNameSlots; ++slot)
        free.take(slot);
    QCOMPARE(free.first(), 0);
    // The list itself is not changed.
    QCOMPARE(firstFreeSlot(list.list()), 2);
}

QTEST_GUILESS_MAIN(FreeSlotsTest)
#include "tst_freeslots.moc"
