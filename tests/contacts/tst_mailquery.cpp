/*
 * Checks which addresses queryAddresses finds for a text and which register entry it reports as
 * passed over. setUp writes Friends.lst and a register naming it into the working folder. Qt Test
 * runs findsTheAddresses once per row of findsTheAddresses_data; the answers are flattened to
 * tab-separated lines, so that one comparison covers their content, number and order.
 */
#include <QtTest>

#include "contacts/contact.h"
#include "contacts/mailquery.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// The addresses a mail program's query finds, over the registered lists of a real folder.
class MailQueryTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void findsTheAddresses_data();
    void findsTheAddresses();

protected:
    void setUp() override
    {
        QStringList ann(kDetailCount);
        ann[kEmailDetail] = QStringLiteral("ann@work.example (work), ann@home.example");
        QStringList bob(kDetailCount);
        bob[kEmailDetail] = QStringLiteral("bob@example.org, stone@x.org");
        ListBuilder()
            .name(1, QStringLiteral("Ann Stone"))
            .details(1, ann)
            .alias(1, 1, QStringLiteral("Annie"))
            .name(2, QStringLiteral("Bob"))
            .details(2, bob)
            .writeTo(folder().dir(), QStringLiteral("Friends.lst"));
        // The entry outside the folder comes first, so a search that stopped at it would find
        // nothing in Friends.
        QVERIFY(folder().write(kRegisterFileName, registerOf({"../Elsewhere", "Friends"})));
    }
};

void MailQueryTest::findsTheAddresses_data()
{
    QTest::addColumn<QString>("text");
    // address, name, list and slot of each answer.
    QTest::addColumn<QStringList>("answers");

    const QString annWork = QStringLiteral("ann@work.example\tAnn Stone\tFriends\t1");
    const QString annHome = QStringLiteral("ann@home.example\tAnn Stone\tFriends\t1");
    QTest::newRow("a part of a name gives every address of it") << "ann" << QStringList{annWork, annHome};
    QTest::newRow("an alias gives every address of its name") << "Annie" << QStringList{annWork, annHome};
    QTest::newRow("accents and case folded") << "ÁNN" << QStringList{annWork, annHome};
    // "home" stands in one of Ann's addresses but in no name or alias, so her work address is not
    // given.
    QTest::newRow("an address alone gives only itself") << "home" << QStringList{annHome};
    QTest::newRow("a name and another name's address")
        << "stone" << QStringList{annWork, annHome, QStringLiteral("stone@x.org\tBob\tFriends\t2")};
    QTest::newRow("nothing") << "zzz" << QStringList();
}

void MailQueryTest::findsTheAddresses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, answers);
    const QueryAnswers found = queryAddresses(folder().dir(), text);
    QStringList lines;
    for (const QueryAnswer &answer : found.answers)
        lines.append(QStringLiteral("%1\t%2\t%3\t%4").arg(answer.address, answer.name, answer.list).arg(answer.slot));
    QCOMPARE(lines, answers);
    // An entry that names a file outside the folder is passed over, and the list after it searched.
    QCOMPARE(found.passedOver.size(), 1);
    QCOMPARE(found.passedOver.first().list, QStringLiteral("../Elsewhere"));
}

QTEST_GUILESS_MAIN(MailQueryTest)
#include "tst_mailquery.moc"
