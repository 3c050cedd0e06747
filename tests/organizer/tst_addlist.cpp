/*
 * Runs AddList on real files and checks three results: the list file written, the register file
 * and the window state left behind. A test starts from a filled state, calls AddList on the test's
 * own folder, then compares file bytes and the described state. Tests of a refusal describe the
 * state beforehand and expect the same description afterwards. The damaged register is the case
 * between the two, where the call fails after part of its work is done.
 */
#include <QtTest>

#include "organizer/listoperations.h"
#include "storage/listregister.h"
#include "tests/common/errorof.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"

namespace {

// Gives the name, alias, detail and colour fields values of their own, so a field that AddList
// fails to reset shows up in the comparison with resetState.
MainWindowState busyState(const QString &txtList)
{
    MainWindowState state;
    state.txtList = txtList;
    state.File1 = QStringLiteral("Picked.lst");
    state.cmbName = {QStringLiteral("Ann"), {QStringLiteral("Ann"), QStringLiteral("Bob")}};
    state.cmbAlias = {QStringLiteral("Annie"), {QStringLiteral("Annie")}};
    setDetailTexts(state, {QStringLiteral("n"), QStringLiteral("h"), QStringLiteral("w"), QStringLiteral("p"),
                           QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("l")});
    state.WindowColor = 33023;
    state.LabelColor = 255;
    return state;
}

// The state expected once a list is added: the list text and the picked file stay, and the rest is
// as a new MainWindowState has it.
MainWindowState resetState(const QString &txtList)
{
    MainWindowState state;
    state.txtList = txtList;
    state.File1 = QStringLiteral("Picked.lst");
    return state;
}

} // namespace

class AddListTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test of the same name less _data and runs that test once per
    // row, with init and cleanup around each run, so no row sees another's files.
    void writesRegistersAndResets_data();
    void writesRegistersAndResets();
    void refusesAListThatExists();
    void refusesANameTheRegisterCannotHold();
    void failsBeforeAnythingWhenTheFolderIsMissing();
    void damagedRegisterLeavesTheNewListUnregistered();
};

// An empty registerBefore means that no register file is written before the call.
void AddListTest::writesRegistersAndResets_data()
{
    QTest::addColumn<QString>("txtList");
    QTest::addColumn<QByteArray>("registerBefore");
    QTest::addColumn<QString>("fileWritten");
    QTest::addColumn<QByteArray>("registerAfter");
    // L1, L2 and so on up to kRegisterEntries, which leaves no entry free.
    QList<QByteArray> full;
    for (int i = 1; i <= kRegisterEntries; ++i)
        full << "L" + QByteArray::number(i);
    QTest::newRow("a bare name") << QStringLiteral("Friends") << registerOf({"Work"}) << QStringLiteral("Friends.lst")
                                 << registerOf({"Work", "Friends"});
    // The extension is added even to a text that already ends in it, giving Friends.lst.lst, while
    // the register takes the text as typed.
    QTest::newRow("a picked file name") << QStringLiteral("Friends.lst") << registerOf({})
                                        << QStringLiteral("Friends.lst.lst") << registerOf({"Friends.lst"});
    // The file name is then the bare extension, and the register ends as it began.
    QTest::newRow("an empty name") << QString() << registerOf({"Work"}) << QStringLiteral(".lst")
                                   << registerOf({"Work"});
    // A full register is no error: the list file is still written and the register keeps its
    // bytes.
    QTest::newRow("every entry taken") << QStringLiteral("Extra") << registerOf(full) << QStringLiteral("Extra.lst")
                                       << registerOf(full);
    QTest::newRow("no register yet: one is made")
        << QStringLiteral("Friends") << QByteArray() << QStringLiteral("Friends.lst") << registerOf({"Friends"});
    // The path is taken relative to the working folder, and the register keeps the subfolder part
    // too.
    QTest::newRow("a name in a subfolder") << QStringLiteral("sub/Friends") << registerOf({})
                                           << QStringLiteral("sub/Friends.lst") << registerOf({"sub/Friends"});
}

void AddListTest::writesRegistersAndResets()
{
    QFETCH(QString, txtList);
    QFETCH(QByteArray, registerBefore);
    QFETCH(QString, fileWritten);
    QFETCH(QByteArray, registerAfter);
    // Needed by the subfolder row, since AddList does not make a missing folder.
    QVERIFY(folder().dir().mkdir(QStringLiteral("sub")));
    if (!registerBefore.isEmpty())
        QVERIFY(folder().write(kRegisterFileName, registerBefore));
    MainWindowState state = busyState(txtList);

    AddList(state, folder().dir());

    QCOMPARE(folder().bytes(fileWritten), listFileBytes(NewListFile()));
    // A fixed size catches a change of format that the line above would miss, as listFileBytes
    // could change along with AddList.
    QCOMPARE(folder().bytes(fileWritten).size(), 11272);
    QCOMPARE(folder().bytes(kRegisterFileName), registerAfter);
    QCOMPARE(describe(state), describe(resetState(txtList)));
}

void AddListTest::refusesAListThatExists()
{
    // The existing list holds a name, so overwriting it with a new, empty list would change its
    // bytes.
    const QByteArray kept = ListBuilder().name(1, QStringLiteral("Years of notes")).bytes();
    QVERIFY(folder().write(QStringLiteral("Friends.lst"), kept));
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Friends"})));
    MainWindowState state = busyState(QStringLiteral("Friends"));
    const QString before = describe(state);
    const QString failure = errorOf([&] { AddList(state, folder().dir()); });
    QVERIFY2(failure.startsWith(QStringLiteral("List already exists: Friends.lst")), qPrintable(failure));
    QCOMPARE(folder().bytes(QStringLiteral("Friends.lst")), kept);
    QCOMPARE(folder().bytes(kRegisterFileName), registerOf({"Friends"}));
    QCOMPARE(describe(state), before);
}

// The name is in Cyrillic letters. No register is written first, so the folder must still be empty
// afterwards, hidden files included: neither a list nor a register may have been started.
void AddListTest::refusesANameTheRegisterCannotHold()
{
    MainWindowState state = busyState(QString::fromUtf8("Друзья"));
    const QString before = describe(state);
    QVERIFY_THROWS_EXCEPTION(StorageError, AddList(state, folder().dir()));
    QCOMPARE(folder().dir().entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(describe(state), before);
}

// The folder "nowhere" is not made. The failure has to come before the register gains an entry and
// before the window is reset.
void AddListTest::failsBeforeAnythingWhenTheFolderIsMissing()
{
    QVERIFY(folder().write(kRegisterFileName, registerOf({})));
    MainWindowState state = busyState(QStringLiteral("nowhere/Friends"));
    const QString before = describe(state);
    const QString failure = errorOf([&] { AddList(state, folder().dir()); });
    QCOMPARE(failure, QStringLiteral("Cannot save nowhere/Friends.lst: the folder does not exist."));
    QCOMPARE(describe(state), before);
    QCOMPARE(folder().bytes(kRegisterFileName), registerOf({}));
}

// The list file is written and the window reset before the register is read, so a failure there
// undoes neither. The damaged register itself keeps its bytes.
void AddListTest::damagedRegisterLeavesTheNewListUnregistered()
{
    // Cutting 40 bytes off the end loses the last ten of the 100 items, so reading runs out at
    // item 91.
    const QByteArray damaged = registerOf({"Work"}).chopped(40);
    QVERIFY(folder().write(kRegisterFileName, damaged));
    MainWindowState state = busyState(QStringLiteral("Friends"));
    const QString failure = errorOf([&] { AddList(state, folder().dir()); });
    QVERIFY2(failure.startsWith(QStringLiteral("Input past end of file: Lists.dat (item 91 of 100)")),
             qPrintable(failure));
    QCOMPARE(folder().bytes(QStringLiteral("Friends.lst")), listFileBytes(NewListFile()));
    QCOMPARE(folder().bytes(kRegisterFileName), damaged);
    QCOMPARE(describe(state), describe(resetState(QStringLiteral("Friends"))));
}

// Needs no GUI application, as the window is a plain state object. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(AddListTest)
#include "tst_addlist.moc"
