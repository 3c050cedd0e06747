#include "storage/listregister.h"
#include "tests/common/errorof.h"
#include "tests/common/listbuilder.h"

#include <QTemporaryDir>
#include <QtTest>

class ListRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void registersInTheFirstFreeEntry_data();
    void registersInTheFirstFreeEntry();
    void missingRegisterIsCreated();
    void readsTheFirstHundredEntries();
    void damagedRegisterIsNeverOverwritten_data();
    void damagedRegisterIsNeverOverwritten();

private:
    QString registerPath() const { return m_dir->filePath(kRegisterFileName); }
    QDir dir() const { return QDir(m_dir->path()); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void ListRegisterTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void ListRegisterTest::cleanup()
{
    m_dir.reset();
}

void ListRegisterTest::registersInTheFirstFreeEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("after");
    QList<QByteArray> full;
    for (int i = 1; i <= kRegisterEntries; ++i)
        full.append("L" + QByteArray::number(i));
    QTest::newRow("empty register") << RegisterOf({}) << QByteArray("Friends") << RegisterOf({"Friends"});
    QTest::newRow("a name already there")
        << RegisterOf({"Friends"}) << QByteArray("Friends") << RegisterOf({"Friends", "Friends"});
    QTest::newRow("free entry ahead of a used one")
        << RegisterOf({"", "Work"}) << QByteArray("Friends") << RegisterOf({"Friends", "Work"});
    QTest::newRow("only one entry free, the last")
        << RegisterOf(full.mid(0, 99)) << QByteArray("Last") << RegisterOf(full.mid(0, 99) << "Last");
    QTest::newRow("every entry used") << RegisterOf(full) << QByteArray("Friends") << RegisterOf(full);
    QTest::newRow("empty name") << RegisterOf({"Friends"}) << QByteArray() << RegisterOf({"Friends"});
    QTest::newRow("a single space is a name") << RegisterOf({}) << QByteArray(" ") << RegisterOf({" "});
}

void ListRegisterTest::registersInTheFirstFreeEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, after);
    QVERIFY(WriteBytes(registerPath(), before));
    RegisterList(dir(), name);
    QCOMPARE(FileBytes(registerPath()), after);
}

void ListRegisterTest::missingRegisterIsCreated()
{
    QCOMPARE(RegisterBytes(ReadRegister(dir())), RegisterOf({}));
    QCOMPARE(RegisterOf({}).size(), 400);
    QVERIFY(!QFile::exists(registerPath()));
    RegisterList(dir(), "Friends");
    QCOMPARE(FileBytes(registerPath()), RegisterOf({"Friends"}));
    QCOMPARE(FileBytes(registerPath()).size(), 407);
}

void ListRegisterTest::readsTheFirstHundredEntries()
{
    QByteArray long120 = RegisterOf({"A", "B"});
    for (int i = 0; i < 20; ++i)
        long120 += "\"extra\"\r\n";
    QVERIFY(WriteBytes(registerPath(), long120));
    const ListRegister listRegister = ReadRegister(dir());
    QCOMPARE(Text(listRegister.Entries[1]), QStringLiteral("B"));
    RegisterList(dir(), "C");
    QCOMPARE(FileBytes(registerPath()), RegisterOf({"A", "B", "C"}));
}

void ListRegisterTest::damagedRegisterIsNeverOverwritten_data()
{
    using Kind = StorageError::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    const QByteArray whole = RegisterOf({"Friends"});
    QTest::newRow("99 lines") << whole.chopped(4) << Kind::PastEnd
                              << QStringLiteral("Input past end of file: Lists.dat (item 100 of 100)");
    QTest::newRow("empty file") << QByteArray() << Kind::PastEnd
                                << QStringLiteral("Input past end of file: Lists.dat (item 1 of 100)");
    QTest::newRow("unquoted entry") << "Friends\r\n" + whole.mid(11) << Kind::Damaged
                                    << QStringLiteral("Damaged file: Lists.dat (line 1, item 1 of 100)");
}

void ListRegisterTest::damagedRegisterIsNeverOverwritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(StorageError::Kind, kind);
    QFETCH(QString, message);
    QVERIFY(WriteBytes(registerPath(), bytes));
    const Failure failure = FailureOf([&] { RegisterList(dir(), "Work"); });
    QVERIFY2(failure.is(kind, message), qPrintable(failure.message));
    QCOMPARE(FileBytes(registerPath()), bytes);
}

QTEST_GUILESS_MAIN(ListRegisterTest)
#include "tst_listregister.moc"
