/*
 * Runs SearchLists over small list files in a working folder and compares what it reports with
 * what the register and the lists hold. Each hit is flattened to a "list/name/alias" line, so one
 * string list checks the contents, the order and the repeats together. The tests build on the
 * Friends and Work lists and the register from setUp; those that need another state overwrite the
 * register, add a list, or cut or remove a file before they search. Lists that cannot be read come
 * back apart from the hits, while a damaged register ends the search with an error.
 */
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "search/searchlists.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "tests/common/errorof.h"
#include "tests/common/workingfoldertest.h"

class SearchListsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void findsHitsInReadingOrder_data();
    void findsHitsInReadingOrder();
    void findsOnlyWholeItemsInTheirPlace_data();
    void findsOnlyWholeItemsInTheirPlace();
    void passesOverListsItCannotRead();
    void saysWhyAsReadingThePathSays_data();
    void saysWhyAsReadingThePathSays();
    void missingRegisterFindsNothing();
    void damagedRegisterIsAnError();

private:
    void setUp() override;
    // With unreadable left null, the first list passed over adds an "unreadable:" line to the
    // result, so a test that expects no such list fails with the reason in its output.
    QStringList search(const QString &name, const QString &alias, QList<UnreadableList> *unreadable = nullptr) const;
};

void SearchListsTest::setUp()
{
    // Slot 2 holds the same alias twice, slot 7 has an alias but no name, and slots 9 to 11 are
    // near misses for "Ann": a trailing blank, another case and a longer name.
    ListBuilder()
        .name(2, QStringLiteral("Ann"))
        .alias(2, 3, QStringLiteral("Red"))
        .alias(2, 9, QStringLiteral("Red"))
        .name(5, QStringLiteral("Bob"))
        .alias(5, 1, QStringLiteral("Ann"))
        .alias(7, 4, QStringLiteral("Red"))
        .name(9, QStringLiteral("Ann "))
        .name(10, QStringLiteral("ann"))
        .name(11, QStringLiteral("Annabel"))
        .writeTo(folder().dir(), QStringLiteral("Friends.lst"));
    // The name "Red" in slot 1 must not turn up when "Red" is sought as an alias.
    ListBuilder()
        .name(1, QStringLiteral("Red"))
        .name(50, QStringLiteral("Ann"))
        .alias(50, 50, QStringLiteral("Red"))
        .writeTo(folder().dir(), QStringLiteral("Work.lst"));
    // Only a free register entry would open ".lst": it must never be searched.
    ListBuilder().name(1, QStringLiteral("Ann")).writeTo(folder().dir(), QStringLiteral(".lst"));
    // Friends stands twice with a free entry and Work between, so its hits are expected twice,
    // before and after those of Work.
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Friends", "", "Work", "Friends"})));
}

QStringList SearchListsTest::search(const QString &name, const QString &alias, QList<UnreadableList> *unreadable) const
{
    QStringList lines;
    const QList<UnreadableList> passedOver = SearchLists(folder().dir(), name, alias, [&](const SearchHit &hit) {
        // A hit on the name itself carries "--" as its alias, which is where the "--" in the
        // expected lines comes from.
        lines << hit.list + u'/' + hit.name + u'/' + hit.alias;
    });
    if (unreadable)
        *unreadable = passedOver;
    else if (!passedOver.isEmpty())
        lines << QStringLiteral("unreadable: ") + passedOver.first().reason;
    return lines;
}

void SearchListsTest::findsHitsInReadingOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a name in several lists, a list registered twice")
        << QStringLiteral("Ann") << QString() << QStringList{"Friends/Ann/--", "Work/Ann/--", "Friends/Ann/--"};
    QTest::newRow("an alias twice in one slot, and in a free slot")
        << QString() << QStringLiteral("Red")
        << QStringList{"Friends/Ann/Red", "Friends/Ann/Red", "Friends//Red", "Work/Ann/Red",
                       "Friends/Ann/Red", "Friends/Ann/Red", "Friends//Red"};
    // Slot 2 is hit by its name and slot 5 by its alias, so either text is enough for a hit; the
    // two need not meet in one slot.
    QTest::newRow("name and alias together, the name line first")
        << QStringLiteral("Ann") << QStringLiteral("Ann")
        << QStringList{"Friends/Ann/--", "Friends/Bob/Ann", "Work/Ann/--", "Friends/Ann/--", "Friends/Bob/Ann"};
    // An empty text matches nothing, although slot 7 of Friends has an empty name.
    QTest::newRow("both boxes empty") << QString() << QString() << QStringList();
    QTest::newRow("other case") << QStringLiteral("ANN") << QString() << QStringList();
    QTest::newRow("a beginning only") << QStringLiteral("Anna") << QString() << QStringList();
    QTest::newRow("a trailing blank") << QStringLiteral("Ann ") << QString()
                                      << QStringList{"Friends/Ann /--", "Friends/Ann /--"};
    // The text gives an empty result and no error, and no list counts as unreadable because of it.
    QTest::newRow("a character no list can hold") << QString::fromUtf8("Ωmega") << QString() << QStringList();
}

void SearchListsTest::findsHitsInReadingOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(QStringList, lines);
    QCOMPARE(search(name, alias), lines);
}

// A list read fast must give the same hits as one read item by item: a sought text that stands
// inside another item, in a detail or beside a doubled quote is no hit, one across a block of 64
// bytes is.
void SearchListsTest::findsOnlyWholeItemsInTheirPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("lines");
    // Has to equal the longName in the test function below, which writes it to slot 4; the two are
    // separate locals.
    const QString longName(100, QLatin1Char('L'));
    // "Red" does stand alone as an alias of slot 2, but here it is sought as a name, and "Rose" is
    // nowhere a whole alias.
    QTest::newRow("inside a longer name or alias") << QStringLiteral("Red") << QStringLiteral("Rose") << QStringList();
    // Slot 2 has "Red" in both details and in aliases with a quote before, after or around it;
    // only alias 4 is exactly "Red".
    QTest::newRow("in a detail and beside doubled quotes")
        << QStringLiteral("Red") << QStringLiteral("Red") << QStringList{"Edge/Cy/Red"};
    QTest::newRow("holding a quote") << QString() << QStringLiteral("Say \"Red\"")
                                     << QStringList{QStringLiteral("Edge/Cy/Say \"Red\"")};
    QTest::newRow("a quote first and last")
        << QString() << QStringLiteral("\"Red") << QStringList{QStringLiteral("Edge/Cy/\"Red")};
    // 100 bytes cannot fit in one block of 64, so the name crosses a boundary wherever it starts.
    // The alias fills 64 bytes, and 66 with its quotes.
    QTest::newRow("across blocks of 64 bytes")
        << longName << QString(64, QLatin1Char('z'))
        << QStringList{"Edge/" + longName + "/--", "Edge/" + longName + "/" + QString(64, QLatin1Char('z'))};
    // With its two quotes the name takes 63 bytes and can lie within one block; the alias takes 65
    // and cannot.
    QTest::newRow("texts of 61 and 63 bytes")
        << QString(61, QLatin1Char('x')) << QString(63, QLatin1Char('y'))
        << QStringList{"Edge/" + QString(61, QLatin1Char('x')) + "/--",
                       "Edge/" + QString(61, QLatin1Char('x')) + "/" + QString(63, QLatin1Char('y'))};
}

void SearchListsTest::findsOnlyWholeItemsInTheirPlace()
{
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(QStringList, lines);
    const QString longName(100, QLatin1Char('L'));
    ListBuilder()
        .name(1, QStringLiteral("Red Rose"))
        .alias(1, 1, QStringLiteral("Red Rose"))
        .alias(1, 2, QStringLiteral("A Red"))
        .name(2, QStringLiteral("Cy"))
        .details(2, {QStringLiteral("Red"), QStringLiteral("Red")})
        .alias(2, 1, QStringLiteral("Say \"Red\""))
        .alias(2, 2, QStringLiteral("\"Red"))
        .alias(2, 3, QStringLiteral("Red\""))
        .alias(2, 4, QStringLiteral("Red"))
        .name(3, QString(61, QLatin1Char('x')))
        .alias(3, 1, QString(63, QLatin1Char('y')))
        .name(4, longName)
        .alias(4, 50, QString(64, QLatin1Char('z')))
        .writeTo(folder().dir(), QStringLiteral("Edge.lst"));
    // Registers Edge alone, so that Friends and Work from setUp add no hits of their own.
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Edge"})));
    QCOMPARE(search(name, alias), lines);
}

void SearchListsTest::passesOverListsItCannotRead()
{
    const QByteArray work = folder().bytes(QStringLiteral("Work.lst"));
    // The cut takes the last 7 bytes, which leaves the name "Ann" in slot 50 whole and ahead of
    // the damage.
    QVERIFY(folder().write(QStringLiteral("Work.lst"), work.left(work.size() - 7)));
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Gone", "Friends", "Work", "", "Friends"})));
    QList<UnreadableList> unreadable;
    QCOMPARE(search(QStringLiteral("Ann"), QString(), &unreadable),
             (QStringList{"Friends/Ann/--", "Work/Ann/--", "Friends/Ann/--"}));
    // A failed check returns from the test, so the indexing below has both entries. The free entry
    // in the register is not counted as an unreadable list.
    QCOMPARE(unreadable.size(), 2);
    QCOMPARE(unreadable[0].list, QStringLiteral("Gone"));
    QCOMPARE(unreadable[0].reason, QStringLiteral("File not found: \"Gone.lst\""));
    QCOMPARE(unreadable[1].list, QStringLiteral("Work"));
    // Only the beginning is compared, as the message may go on after the file name.
    QVERIFY2(unreadable[1].reason.startsWith(QStringLiteral("Input past end of file: \"Work.lst\"")),
             qPrintable(unreadable[1].reason));
    // The cut list's hit before the cut was reported; the missing one had none to give.
    QCOMPARE(unreadable[0].cutShort, false);
    QCOMPARE(unreadable[1].cutShort, true);
    // The lists are opened even when there is nothing to look for: search replaces the contents of
    // unreadable, so the 2 below is a fresh count.
    QCOMPARE(search(QString(), QString(), &unreadable), QStringList());
    QCOMPARE(unreadable.size(), 2);
}

// The search opens each list through the folder's descriptor; what stands in a list's place is
// refused in the words of reading the list by its path, and a link to a list is followed.
void SearchListsTest::saysWhyAsReadingThePathSays_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("nothing") << QString();
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a pipe") << QStringLiteral("pipe");
    QTest::newRow("a link to nothing") << QStringLiteral("dangling");
    QTest::newRow("a link to a list") << QStringLiteral("link");
}

void SearchListsTest::saysWhyAsReadingThePathSays()
{
    QFETCH(QString, what);
    const QString path = folder().path(QStringLiteral("Odd.lst"));
    const QByteArray encoded = QFile::encodeName(path);
    // The row "nothing" matches no branch and leaves the path free. No writer opens the pipe, so a
    // search that waited for one would hang here. Both link targets are relative and resolve
    // inside the working folder.
    if (what == QStringLiteral("folder"))
        QVERIFY(folder().dir().mkdir(QStringLiteral("Odd.lst")));
    else if (what == QStringLiteral("pipe"))
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    else if (what == QStringLiteral("dangling"))
        QCOMPARE(::symlink("Gone.lst", encoded.constData()), 0);
    else if (what == QStringLiteral("link"))
        QCOMPARE(::symlink("Work.lst", encoded.constData()), 0);
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Odd", "Work"})));
    QList<UnreadableList> unreadable;
    const QStringList lines = search(QStringLiteral("Ann"), QString(), &unreadable);
    if (what == QStringLiteral("link")) {
        // Hits through the link carry the registered name "Odd", not that of the target.
        QCOMPARE(lines, (QStringList{"Odd/Ann/--", "Work/Ann/--"}));
        QCOMPARE(unreadable.size(), 0);
        return;
    }
    // Work comes after Odd in the register, so its hit shows that the search went on past the
    // refusal.
    QCOMPARE(lines, QStringList{"Work/Ann/--"});
    QCOMPARE(unreadable.size(), 1);
    // The expected reason is taken from readRegularFile at run time, so the two ways of opening
    // must agree whatever the wording.
    const QString byPath = errorOf([&] { readRegularFile(path, QStringLiteral("Odd.lst")); });
    // Without this check, a read by path that succeeded would give "(no error)" as the text to
    // compare with.
    QVERIFY(byPath != QStringLiteral("(no error)"));
    QCOMPARE(unreadable[0].reason, byPath);
}

void SearchListsTest::missingRegisterFindsNothing()
{
    QVERIFY(QFile::remove(folder().path(kRegisterFileName)));
    QList<UnreadableList> unreadable;
    QCOMPARE(search(QStringLiteral("Ann"), QStringLiteral("Red"), &unreadable), QStringList());
    QCOMPARE(unreadable.size(), 0);
    // Searching must not create the register it did not find.
    QVERIFY(!QFile::exists(folder().path(kRegisterFileName)));
}

void SearchListsTest::damagedRegisterIsAnError()
{
    // Unlike a cut list, which is passed over, a cut register fails the whole search.
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Friends"}).left(47)));
    QStringList lines;
    const QString failure = errorOf([&] { lines = search(QStringLiteral("Ann"), QString()); });
    QVERIFY2(failure.startsWith(QStringLiteral("Input past end of file: \"Lists.dat\"")), qPrintable(failure));
    // The error leaves search before it returns, so the assignment to lines never happens.
    QCOMPARE(lines, QStringList());
}

QTEST_GUILESS_MAIN(SearchListsTest)
#include "tst_searchlists.moc"
