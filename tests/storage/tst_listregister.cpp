/*
 * Checks how RegisterList enters a list's name in the register file, a fixed run of 100 quoted
 * entries with one on each line. It has to read the present file, put the name into the first
 * empty entry and write all 100 back, so the tests compare the file's bytes before and after. A
 * missing file counts as an empty register, whereas one that is too short or damaged must make the
 * call fail and stay untouched.
 */
#include <QtTest>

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
};

void ListRegisterTest::registersInTheFirstFreeEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("after");
    QList<QByteArray> full;
    // Fills all 100 entries with L1 to L100; the rows below use the first 99 of them or the whole
    // list.
    for (int i = 1; i <= kRegisterEntries; ++i)
        full.append("L" + QByteArray::number(i));
    QTest::newRow("empty register") << registerOf({}) << QByteArray("Friends") << registerOf({"Friends"});
    // Names are not checked for duplicates: the second "Friends" takes an entry of its own.
    QTest::newRow("a name already there")
        << registerOf({"Friends"}) << QByteArray("Friends") << registerOf({"Friends", "Friends"});
    QTest::newRow("free entry ahead of a used one")
        << registerOf({"", "Work"}) << QByteArray("Friends") << registerOf({"Friends", "Work"});
    QTest::newRow("only one entry free, the last")
        << registerOf(full.mid(0, 99)) << QByteArray("Last") << registerOf(full.mid(0, 99) << "Last");
    // With no entry free the name is dropped without an error and the bytes stay the same.
    QTest::newRow("every entry used") << registerOf(full) << QByteArray("Friends") << registerOf(full);
    // An empty name would look just like a free entry, so nothing is added.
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
    QCOMPARE(folder().bytes(kRegisterFileName), after);
}

void ListRegisterTest::missingRegisterIsCreated()
{
    // Reading a missing register yields 100 empty entries but must not create the file, as the
    // exists() check below confirms.
    QCOMPARE(registerBytes(ReadRegister(folder().dir())), registerOf({}));
    // 100 entries of two quotes and CR LF, 4 bytes each; "Friends" later adds its 7 letters for
    // 407.
    QCOMPARE(registerOf({}).size(), 400);
    QVERIFY(!QFile::exists(folder().path(kRegisterFileName)));
    RegisterList(folder().dir(), "Friends");
    QCOMPARE(folder().bytes(kRegisterFileName), registerOf({"Friends"}));
    QCOMPARE(folder().bytes(kRegisterFileName).size(), 407);
}

void ListRegisterTest::readsTheFirstHundredEntries()
{
    // registerOf() already fills up to 100 entries, so 20 more make 120.
    QByteArray long120 = registerOf({"A", "B"});
    for (int i = 0; i < 20; ++i)
        long120 += "\"extra\"\r\n";
    QVERIFY(folder().write(kRegisterFileName, long120));
    const ListRegister listRegister = ReadRegister(folder().dir());
    QCOMPARE(text(listRegister.Entries[1]), QStringLiteral("B"));
    RegisterList(folder().dir(), "C");
    // The new name goes to the third entry, and the 20 surplus entries are gone because only the
    // first 100 are written back.
    QCOMPARE(folder().bytes(kRegisterFileName), registerOf({"A", "B", "C"}));
}

void ListRegisterTest::damagedRegisterIsNeverOverwritten_data()
{
    using Kind = StorageError::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    const QByteArray whole = registerOf({"Friends"});
    // Four bytes are one empty entry with its CR LF.
    QTest::newRow("99 lines") << whole.chopped(4) << Kind::PastEnd
                              << QStringLiteral("Input past end of file: Lists.dat (item 100 of 100)");
    // Unlike a missing file, an empty one is an error, so it is not replaced by a new register.
    QTest::newRow("empty file") << QByteArray() << Kind::PastEnd
                                << QStringLiteral("Input past end of file: Lists.dat (item 1 of 100)");
    // mid(11) drops the quoted name, 9 bytes, and its CR LF, so only the quotes of the first entry
    // are lost.
    QTest::newRow("unquoted entry") << "Friends\r\n" + whole.mid(11) << Kind::Damaged
                                    << QStringLiteral("Damaged file: Lists.dat (line 1, item 1 of 100)");
}

void ListRegisterTest::damagedRegisterIsNeverOverwritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(StorageError::Kind, kind);
    QFETCH(QString, message);
    QVERIFY(folder().write(kRegisterFileName, bytes));
    const Failure failure = failureOf([&] { RegisterList(folder().dir(), "Work"); });
    QVERIFY2(failure.is(kind, message), qPrintable(failure.message));
    QCOMPARE(folder().bytes(kRegisterFileName), bytes);
}

QTEST_GUILESS_MAIN(ListRegisterTest)
#include "tst_listregister.moc"
