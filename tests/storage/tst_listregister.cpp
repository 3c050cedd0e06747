/*
 * Checks the storage calls that read and extend the list register, a file of quoted entries, one
 * to a CRLF line, and the calls that match it with the list files beside it. Tests write files
 * into the working folder, run a call on that folder and compare the bytes, names or error that
 * come out, so the file format is checked along with the result. Each slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once for every row of it.
 */
#include <QtTest>

#include <unistd.h>

#include "storage/listregister.h"
#include "tests/common/errorof.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

class ListRegisterTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void registersInTheFirstFreeEntry_data();
    void registersInTheFirstFreeEntry();
    void missingRegisterIsCreated();
    void readsTheFirstHundredEntries();
    void damagedRegisterIsNeverOverwritten_data();
    void damagedRegisterIsNeverOverwritten();
    void namesEachListOnce_data();
    void namesEachListOnce();
    void findsTheListsItDoesNotHold();
    void findsTheFolderFileAPathLeadsTo_data();
    void findsTheFolderFileAPathLeadsTo();
};

void ListRegisterTest::registersInTheFirstFreeEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("after");
    QList<QByteArray> full;
    for (int i = 1; i <= kRegisterEntries; ++i)
        full.append("L" + QByteArray::number(i));
    QTest::newRow("empty register") << registerOf({}) << QByteArray("Friends") << registerOf({"Friends"});
    // Registering does not look for the name first: the second Friends goes into entry 2. Reading
    // the lists is where a repeated name is reduced to one.
    QTest::newRow("a name already there")
        << registerOf({"Friends"}) << QByteArray("Friends") << registerOf({"Friends", "Friends"});
    // An empty entry is a free one wherever it stands. Entry 1 is filled in place and Work stays
    // in entry 2.
    QTest::newRow("free entry ahead of a used one")
        << registerOf({"", "Work"}) << QByteArray("Friends") << registerOf({"Friends", "Work"});
    // L1 to L99 leave only entry 100 free, so the search has to reach the very end.
    QTest::newRow("only one entry free, the last")
        << registerOf(full.mid(0, 99)) << QByteArray("Last") << registerOf(full.mid(0, 99) << "Last");
    // With no entry free the name is dropped without an exception, which would fail the test, and
    // no used entry gives way.
    QTest::newRow("every entry used") << registerOf(full) << QByteArray("Friends") << registerOf(full);
    // An empty name could not be told from a free entry, so the register stays as it was.
    QTest::newRow("empty name") << registerOf({"Friends"}) << QByteArray() << registerOf({"Friends"});
    QTest::newRow("a single space is a name") << registerOf({}) << QByteArray(" ") << registerOf({" "});
}

void ListRegisterTest::registersInTheFirstFreeEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, after);
    QVERIFY(folder().write(kRegisterFileName, before));
    RegisterList(folder().dir(), name);
    // The whole file is compared, so a change to another entry, a quote or a line end fails too.
    QCOMPARE(folder().bytes(kRegisterFileName), after);
}

void ListRegisterTest::missingRegisterIsCreated()
{
    // Reading a folder without a register gives one with every entry free, not an error.
    QCOMPARE(registerBytes(ReadRegister(folder().dir())), registerOf({}));
    // A free entry takes four bytes, two quotes and CRLF, so 100 of them make 400.
    QCOMPARE(registerOf({}).size(), 400);
    // Reading alone must not create the file; registering a name does.
    QVERIFY(!QFile::exists(folder().path(kRegisterFileName)));
    RegisterList(folder().dir(), "Friends");
    QCOMPARE(folder().bytes(kRegisterFileName), registerOf({"Friends"}));
    // The seven letters of Friends go between quotes already counted: 400 + 7 = 407.
    QCOMPARE(folder().bytes(kRegisterFileName).size(), 407);
}

void ListRegisterTest::readsTheFirstHundredEntries()
{
    // registerOf fills up to 100 lines, and the loop adds 20 more to make 120.
    QByteArray long120 = registerOf({"A", "B"});
    for (int i = 0; i < 20; ++i)
        long120 += "\"extra\"\r\n";
    QVERIFY(folder().write(kRegisterFileName, long120));
    const ListRegister listRegister = ReadRegister(folder().dir());
    QCOMPARE(text(listRegister.Entries[1]), QStringLiteral("B"));
    // C takes entry 3, and the rewrite holds 100 entries again: the 20 extra lines are not kept.
    RegisterList(folder().dir(), "C");
    QCOMPARE(folder().bytes(kRegisterFileName), registerOf({"A", "B", "C"}));
}

void ListRegisterTest::damagedRegisterIsNeverOverwritten_data()
{
    using Kind = StorageError::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    const QByteArray whole = registerOf({"Friends"});
    // The last four bytes are the free entry 100, so reading runs out at that item.
    QTest::newRow("99 lines") << whole.chopped(4) << Kind::PastEnd
                              << QStringLiteral("Input past end of file: \"Lists.dat\" (item 100 of 100)");
    QTest::newRow("empty file") << QByteArray() << Kind::PastEnd
                                << QStringLiteral("Input past end of file: \"Lists.dat\" (item 1 of 100)");
    QTest::newRow("unquoted entry") << "Friends\r\n" + whole.mid(11) << Kind::Damaged
                                    << QStringLiteral("Damaged file: \"Lists.dat\" (line 1, item 1 of 100)");
}

void ListRegisterTest::damagedRegisterIsNeverOverwritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(StorageError::Kind, kind);
    QFETCH(QString, message);
    QVERIFY(folder().write(kRegisterFileName, bytes));
    const Failure failure = failureOf([&] { RegisterList(folder().dir(), "Work"); });
    QVERIFY2(failure.is(kind, message), qPrintable(failure.message));
    // Registering reads the file before it changes it, and a read that fails must leave every byte
    // in place.
    QCOMPARE(folder().bytes(kRegisterFileName), bytes);
}

void ListRegisterTest::namesEachListOnce_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QStringList>("passedOver");
    QTest::newRow("in entry order, free entries left out")
        << registerOf({"Work", "", "Friends"}) << QStringList{"Work", "Friends"} << QStringList();
    // The first place a name stands decides its order: Friends, Work, Friends gives Friends, Work.
    QTest::newRow("a list named twice, once")
        << registerOf({"Friends", "Work", "Friends"}) << QStringList{"Friends", "Work"} << QStringList();
    // Entries that lead out of the folder are no lists. They are passed over with repeats kept, so
    // the two ".." entries are both reported, in entry order.
    QTest::newRow("a way up and a folder, each time they stand")
        << registerOf({"..", "Friends", "../x", ".."}) << QStringList{"Friends"} << QStringList{"..", "../x", ".."};
}

void ListRegisterTest::namesEachListOnce()
{
    QFETCH(QByteArray, entries);
    QFETCH(QStringList, lists);
    QFETCH(QStringList, passedOver);
    QVERIFY(folder().write(kRegisterFileName, entries));
    const RegisteredLists registered = registeredLists(ReadRegister(folder().dir()));
    QStringList names;
    for (const ListName &list : registered.lists)
        names.append(list.text());
    QCOMPARE(names, lists);
    QStringList passed;
    for (const PassedOverEntry &entry : registered.passedOver) {
        // Only the presence of a reason is checked, so its wording can change without touching
        // this test.
        QVERIFY(!entry.why.isEmpty());
        passed.append(entry.entry);
    }
    QCOMPARE(passed, passedOver);
}

void ListRegisterTest::findsTheListsItDoesNotHold()
{
    // Friends.lst is registered below and notes.txt has another ending, which leaves two files to
    // find. The hidden one counts as well.
    for (const char *file : {"Work.lst", "Friends.lst", ".hidden.lst", "notes.txt"})
        QVERIFY(folder().write(QString::fromLatin1(file), "x"));
    QStringList unregistered;
    for (const ListFileName &file : unregisteredLists(folder().dir(), {ListName(QStringLiteral("Friends"))}))
        unregistered.append(file.text());
    // The order is part of the result: .hidden.lst comes first although Work.lst was written
    // before it.
    QCOMPARE(unregistered, (QStringList{".hidden.lst", "Work.lst"}));
}

void ListRegisterTest::findsTheFolderFileAPathLeadsTo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::newRow("a list file") << "Friends.lst"
                                 << "Friends.lst";
    QTest::newRow("the register") << "Lists.dat"
                                  << "Lists.dat";
    QTest::newRow("a link to a list file") << "link"
                                           << "Friends.lst";
    // A hard link is the same file under another name in another folder, so comparing paths or
    // following symbolic links would not find the register here.
    QTest::newRow("a hard link to the register") << "other/copy"
                                                 << "Lists.dat";
    QTest::newRow("another file") << "notes.txt"
                                  << "";
    QTest::newRow("no file") << "missing.lst"
                             << "";
    QTest::newRow("a folder") << "other"
                              << "";
}

void ListRegisterTest::findsTheFolderFileAPathLeadsTo()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QVERIFY(folder().write(QStringLiteral("Friends.lst"), "x"));
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Friends"})));
    QVERIFY(folder().write(QStringLiteral("notes.txt"), "x"));
    // The link's target is relative and is resolved from the folder the link stands in, so it
    // leads to the Friends.lst written above.
    QVERIFY(QFile::link(QStringLiteral("Friends.lst"), folder().path(QStringLiteral("link"))));
    QVERIFY(folder().dir().mkdir(QStringLiteral("other")));
    // link() returns 0 on success. It fails if the name is taken, so each row needs a folder
    // without other/copy.
    QCOMPARE(::link(QFile::encodeName(folder().path(kRegisterFileName)).constData(),
                    QFile::encodeName(folder().path(QStringLiteral("other/copy"))).constData()),
             0);
    // No match comes back as an empty optional; value_or turns it into the empty string that the
    // table uses for such rows.
    QCOMPARE(folderFileAt(folder().dir(), folder().path(path)).value_or(QString()), file);
}

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included after the class, at
// the end.
QTEST_GUILESS_MAIN(ListRegisterTest)
#include "tst_listregister.moc"
