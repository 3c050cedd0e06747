#include <QtTest>

#include "contacts/closeletters.h"
#include "contacts/detailvalues.h"

// The contact's texts at the library's own API: a detail of several values and their kinds, the
// labels address books give those kinds, and the close letters that take the place of characters
// a list file cannot hold.
class ContactDetailsTest : public QObject
{
    Q_OBJECT

private slots:
    void splitsAndJoinsADetail_data();
    void splitsAndJoinsADetail();
    void readsTheLabelsOfAddressBooks_data();
    void readsTheLabelsOfAddressBooks();
    void replacesWithCloseLetters_data();
    void replacesWithCloseLetters();
};

void ContactDetailsTest::splitsAndJoinsADetail_data()
{
    QTest::addColumn<QString>("detail");
    // Each value with its kind after a slash.
    QTest::addColumn<QStringList>("values");

    QTest::newRow("one value") << "555 1234" << QStringList{"555 1234/"};
    QTest::newRow("values with and without kinds")
        << "+41 79 555 01 02 (cell), +41 44 555 01 03 (work), 044 555 01 01"
        << QStringList{"+41 79 555 01 02/cell", "+41 44 555 01 03/work", "044 555 01 01/"};
    QTest::newRow("brackets that name no kind stay in the value")
        << "555 1234 (ask for Ann)" << QStringList{"555 1234 (ask for Ann)/"};
    QTest::newRow("an empty part keeps the text one value")
        << "555 1234, , 555 9876" << QStringList{"555 1234, , 555 9876/"};
    QTest::newRow("nothing") << "" << QStringList{};
    // A phone's export may carry a stray byte order mark into a value: it is a character of it.
    QTest::newRow("a value that begins with U+FEFF")
        << QStringLiteral("ann@example.org, \uFEFFjane@example.org")
        << QStringList{QStringLiteral("ann@example.org/"), QStringLiteral("\uFEFFjane@example.org/")};
}

void ContactDetailsTest::splitsAndJoinsADetail()
{
    QFETCH(QString, detail);
    QFETCH(QStringList, values);
    QStringList split;
    QString joined;
    for (const DetailValue &value : splitDetail(detail)) {
        split.append(value.value + u'/' + value.kind);
        appendDetailValue(joined, value);
    }
    QCOMPARE(split, values);
    // Joined again, the values give the detail back whole.
    QCOMPARE(joined, detail);
}

void ContactDetailsTest::readsTheLabelsOfAddressBooks_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("kind");

    QTest::newRow("Google's first value") << "* Mobile"
                                          << "cell";
    QTest::newRow("Google's fax") << "Home Fax"
                                  << "fax";
    QTest::newRow("Apple's own label") << "_$!<HomeFAX>!$_"
                                       << "fax";
    QTest::newRow("Apple's iPhone") << "iPhone"
                                    << "cell";
    QTest::newRow("a kind as vCard names it, in any case") << " Work "
                                                           << "work";
    QTest::newRow("a label that names no kind") << "Grandma's"
                                                << "";
}

void ContactDetailsTest::readsTheLabelsOfAddressBooks()
{
    QFETCH(QString, label);
    QFETCH(QString, kind);
    QCOMPARE(kindOfLabel(label), kind);
}

void ContactDetailsTest::replacesWithCloseLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    QTest::newRow("Windows-1252 letters stay") << "Zoë Légère, Weiß"
                                               << "Zoë Légère, Weiß";
    QTest::newRow("letters with a stroke") << "Łukasz, Đorđe"
                                           << "Lukasz, Dorde";
    QTest::newRow("a mark Windows-1252 lacks") << "ő"
                                               << "o";
    QTest::newRow("a compatibility form") << "ǆ"
                                          << "dž";
    QTest::newRow("no close letter, inside and outside the basic plane") << "山田 😀"
                                                                         << "?? ?";
}

void ContactDetailsTest::replacesWithCloseLetters()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(closeWindows1252Text(text), stored);
}

QTEST_GUILESS_MAIN(ContactDetailsTest)
#include "tst_contactdetails.moc"
