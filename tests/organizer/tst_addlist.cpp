#include "organizer/listoperations.h"
#include "storage/listregister.h"
#include "tests/common/errorof.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfolder.h"

#include <QtTest>

namespace {

MainWindowState BusyState(const QString &txtList)
{
    MainWindowState state;
    state.txtList = txtList;
    state.File1 = QStringLiteral("Picked.lst");
    state.cmbName = {QStringLiteral("Ann"), {QStringLiteral("Ann"), QStringLiteral("Bob")}};
    state.cmbAlias = {QStringLiteral("Annie"), {QStringLiteral("Annie")}};
    SetDetailTexts(state, {QStringLiteral("n"), QStringLiteral("h"), QStringLiteral("w"), QStringLiteral("p"),
                           QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("l")});
    state.WindowColor = 33023;
    state.LabelColor = 255;
    return state;
}

MainWindowState ResetState(const QString &txtList)
{
    MainWindowState state;
    state.txtList = txtList;
    state.File1 = QStringLiteral("Picked.lst");
    return state;
}

} // namespace

class AddListTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesRegistersAndResets_data();
    void writesRegistersAndResets();
    void refusesAListThatExists();
    void refusesANameTheRegisterCannotHold();
    void failsBeforeAnythingWhenTheFolderIsMissing();
    void damagedRegisterLeavesTheNewListUnregistered();

private:
    std::unique_ptr<WorkingFolder> m_folder;
};

void AddListTest::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void AddListTest::cleanup()
{
    m_folder.reset();
}

void AddListTest::writesRegistersAndResets_data()
{
    QTest::addColumn<QString>("txtList");
    QTest::addColumn<QByteArray>("registerBefore");
    QTest::addColumn<QString>("fileWritten");
    QTest::addColumn<QByteArray>("registerAfter");
    QList<QByteArray> full;
    for (int i = 1; i <= kRegisterEntries; ++i)
        full << "L" + QByteArray::number(i);
    QTest::newRow("a bare name") << QStringLiteral("Friends") << RegisterOf({"Work"}) << QStringLiteral("Friends.lst")
                                 << RegisterOf({"Work", "Friends"});
    QTest::newRow("a picked file name") << QStringLiteral("Friends.lst") << RegisterOf({})
                                        << QStringLiteral("Friends.lst.lst") << RegisterOf({"Friends.lst"});
    QTest::newRow("an empty name") << QString() << RegisterOf({"Work"}) << QStringLiteral(".lst")
                                   << RegisterOf({"Work"});
    QTest::newRow("every entry taken") << QStringLiteral("Extra") << RegisterOf(full) << QStringLiteral("Extra.lst")
                                       << RegisterOf(full);
    QTest::newRow("no register yet: one is made")
        << QStringLiteral("Friends") << QByteArray() << QStringLiteral("Friends.lst") << RegisterOf({"Friends"});
    QTest::newRow("a name in a subfolder") << QStringLiteral("sub/Friends") << RegisterOf({})
                                           << QStringLiteral("sub/Friends.lst") << RegisterOf({"sub/Friends"});
}

void AddListTest::writesRegistersAndResets()
{
    QFETCH(QString, txtList);
    QFETCH(QByteArray, registerBefore);
    QFETCH(QString, fileWritten);
    QFETCH(QByteArray, registerAfter);
    QVERIFY(m_folder->dir().mkdir(QStringLiteral("sub")));
    if (!registerBefore.isEmpty())
        QVERIFY(m_folder->write(kRegisterFileName, registerBefore));
    MainWindowState state = BusyState(txtList);

    AddList(state, m_folder->dir());

    QCOMPARE(m_folder->bytes(fileWritten), ListFileBytes(NewListFile()));
    QCOMPARE(m_folder->bytes(fileWritten).size(), 11272);
    QCOMPARE(m_folder->bytes(kRegisterFileName), registerAfter);
    QCOMPARE(Describe(state), Describe(ResetState(txtList)));
}

void AddListTest::refusesAListThatExists()
{
    const QByteArray kept = ListBuilder().Name(1, QStringLiteral("Years of notes")).bytes();
    QVERIFY(m_folder->write(QStringLiteral("Friends.lst"), kept));
    QVERIFY(m_folder->write(kRegisterFileName, RegisterOf({"Friends"})));
    MainWindowState state = BusyState(QStringLiteral("Friends"));
    const QString before = Describe(state);
    const QString failure = ErrorOf([&] { AddList(state, m_folder->dir()); });
    QVERIFY2(failure.startsWith(QStringLiteral("List already exists: Friends.lst")), qPrintable(failure));
    QCOMPARE(m_folder->bytes(QStringLiteral("Friends.lst")), kept);
    QCOMPARE(m_folder->bytes(kRegisterFileName), RegisterOf({"Friends"}));
    QCOMPARE(Describe(state), before);
}

void AddListTest::refusesANameTheRegisterCannotHold()
{
    MainWindowState state = BusyState(QString::fromUtf8("Друзья"));
    const QString before = Describe(state);
    QVERIFY_THROWS_EXCEPTION(StorageError, AddList(state, m_folder->dir()));
    QCOMPARE(m_folder->dir().entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(Describe(state), before);
}

void AddListTest::failsBeforeAnythingWhenTheFolderIsMissing()
{
    QVERIFY(m_folder->write(kRegisterFileName, RegisterOf({})));
    MainWindowState state = BusyState(QStringLiteral("nowhere/Friends"));
    const QString before = Describe(state);
    const QString failure = ErrorOf([&] { AddList(state, m_folder->dir()); });
    QCOMPARE(failure, QStringLiteral("Cannot save nowhere/Friends.lst: the folder does not exist."));
    QCOMPARE(Describe(state), before);
    QCOMPARE(m_folder->bytes(kRegisterFileName), RegisterOf({}));
}

void AddListTest::damagedRegisterLeavesTheNewListUnregistered()
{
    const QByteArray damaged = RegisterOf({"Work"}).chopped(40);
    QVERIFY(m_folder->write(kRegisterFileName, damaged));
    MainWindowState state = BusyState(QStringLiteral("Friends"));
    const QString failure = ErrorOf([&] { AddList(state, m_folder->dir()); });
    QVERIFY2(failure.startsWith(QStringLiteral("Input past end of file: Lists.dat (item 91 of 100)")),
             qPrintable(failure));
    QCOMPARE(m_folder->bytes(QStringLiteral("Friends.lst")), ListFileBytes(NewListFile()));
    QCOMPARE(m_folder->bytes(kRegisterFileName), damaged);
    QCOMPARE(Describe(state), Describe(ResetState(QStringLiteral("Friends"))));
}

QTEST_GUILESS_MAIN(AddListTest)
#include "tst_addlist.moc"
