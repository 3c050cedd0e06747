#include <QtTest>

#include "organizer/restorename.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// One name brought back from a kept version into the list as it is now, on a real list file.
class RestoreNameTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void bringsTheNameBack_data();
    void bringsTheNameBack();
};

namespace {

const QString kList = QStringLiteral("Friends.lst");

ListBuilder keptVersion()
{
    return ListBuilder()
        .name(4, QStringLiteral("Ann"))
        .details(4, {QStringLiteral("Annie"), {}, {}, QStringLiteral("555")})
        .alias(4, 2, QStringLiteral("Bo"))
        .name(6, QStringLiteral("Cy"))
        .name(9, QStringLiteral("Ann"));
}

} // namespace

void RestoreNameTest::bringsTheNameBack_data()
{
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("broughtBack");
    QTest::addColumn<int>("heldSlot");
    QTest::addColumn<QString>("heldName");
    // The list file after, or empty where it must stay as it was.
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("into free slots, the others as they are now")
        << ListBuilder().name(6, QStringLiteral("Dee")).bytes() << "Ann" << QList<int>{4, 9} << 0 << ""
        << keptVersion().name(6, QStringLiteral("Dee")).bytes();
    QTest::newRow("over the same name with other details")
        << keptVersion().details(4, {QStringLiteral("Changed")}).alias(4, 2, QString()).alias(4, 5, "Al").bytes()
        << "Ann" << QList<int>{4, 9} << 0 << "" << keptVersion().bytes();
    QTest::newRow("a slot holds another name: nothing is written")
        << ListBuilder().name(9, QStringLiteral("Eve")).bytes() << "Ann" << QList<int>{} << 9 << "Eve" << QByteArray();
    QTest::newRow("the name counts its case")
        << ListBuilder().bytes() << "ann" << QList<int>{} << 0 << "" << QByteArray();
    QTest::newRow("a name the version does not hold")
        << ListBuilder().bytes() << "Zoë" << QList<int>{} << 0 << "" << QByteArray();
    QTest::newRow("a name no list file can hold")
        << ListBuilder().bytes() << "Łukasz" << QList<int>{} << 0 << "" << QByteArray();
}

void RestoreNameTest::bringsTheNameBack()
{
    QFETCH(QByteArray, now);
    QFETCH(QString, name);
    QFETCH(QByteArray, after);
    QVERIFY(folder().write(kList, now));

    const RestoredName restored = restoreName(folder().dir(), ListFileName(kList), name, keptVersion().list());

    QFETCH(QList<int>, broughtBack);
    // Qt 6.4 compares two empty lists with memcmp where one of them holds storage, which the
    // undefined-behaviour sanitizer refuses: the sizes first, the slots where there are any.
    QCOMPARE(restored.broughtBack.size(), broughtBack.size());
    if (!broughtBack.isEmpty())
        QCOMPARE(restored.broughtBack, broughtBack);
    QTEST(restored.heldSlot, "heldSlot");
    QTEST(restored.heldName, "heldName");
    QCOMPARE(folder().bytes(kList), after.isEmpty() ? now : after);
}

QTEST_GUILESS_MAIN(RestoreNameTest)
#include "tst_restorename.moc"
