/*
 * Checks what loading a list puts into the window state, and that a failed load changes nothing
 * there. The tests write list bytes made by ListBuilder, fill the state with old or unsaved
 * values, call LoadList and compare the fields. PickListFile and FillAliasBox are tested without a
 * file: the first copies the picked file name, the second works on a list already in memory.
 */
#include <QtTest>

#include "organizer/listoperations.h"
#include "tests/common/errorof.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"

class LoadListTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void pickListFileChangesOnlyTheListText();
    void showsTheFirstName_data();
    void showsTheFirstName();
    void replacesUnsavedColoursAndWritesNothing();
    void failsBeforeChangingAnything_data();
    void failsBeforeChangingAnything();
    void fillAliasBoxWithoutNameListsFreeSlotAliases();
};

// Picking a file does not load it. The expected state is a copy of the first with the list text
// alone changed, so the old name and colour must stay until a load.
void LoadListTest::pickListFileChangesOnlyTheListText()
{
    MainWindowState state;
    state.File1 = QStringLiteral("Friends.lst");
    state.cmbName.text = QStringLiteral("Ann");
    state.WindowColor = 255;
    MainWindowState expected = state;
    expected.txtList = QStringLiteral("Friends.lst");
    PickListFile(state);
    QCOMPARE(describe(state), describe(expected));
}

// Each row holds a whole list file and the name, names, details and aliases that the window must
// show after loading it.
void LoadListTest::showsTheFirstName_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("nameText");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QStringList>("aliases");

    // All seven details are filled and differ, so a mix-up in their order would show. The comma in
    // one of them must come back as part of the text.
    const QStringList slot3Details = {QStringLiteral("Bo"),  QStringLiteral("6'"),  QStringLiteral("80"),
                                      QStringLiteral("555"), QStringLiteral("b@x"), QStringLiteral("Tall, dark"),
                                      QStringLiteral("Oslo")};
    // Slots 1 and 2 have no name and so count as free, though they still hold texts. The details
    // come from slot 3, the first with a name. The aliases come from slots 1 to 3, in slot order,
    // and those of slot 7 behind it are left out.
    QTest::newRow("first name in slot 3, free slots ahead holding leftovers")
        << ListBuilder()
               .details(1, {QStringLiteral("left in 1")})
               .alias(1, 2, QStringLiteral("a1"))
               .alias(2, 1, QStringLiteral("a2"))
               .name(3, QStringLiteral("Bob"))
               .details(3, slot3Details)
               .alias(3, 5, QStringLiteral("Bobby"))
               .name(7, QStringLiteral("Cy"))
               .alias(7, 1, QStringLiteral("not shown"))
               .bytes()
        << QStringLiteral("Bob") << QStringList{QStringLiteral("Bob"), QStringLiteral("Cy")} << slot3Details
        << QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("Bobby")};
    // With no name found, the aliases of all slots are listed, x from slot 4 and y from slot 50,
    // and the details are those of slot 50. The empty braces stand for empty texts, which bring
    // the list to seven.
    QTest::newRow("no names: slot 50's details and every alias")
        << ListBuilder()
               .alias(4, 1, QStringLiteral("x"))
               .alias(50, 50, QStringLiteral("y"))
               .details(50, {QStringLiteral("fifty")})
               .bytes()
        << QString() << QStringList() << QStringList{QStringLiteral("fifty"), {}, {}, {}, {}, {}, {}}
        << QStringList{QStringLiteral("x"), QStringLiteral("y")};
    // Both slots appear in the name box, but the details are those of slot 2 and the alias in slot
    // 9 is not listed. SelectName differs here: it gathers the aliases of both slots and shows the
    // details of the later one.
    QTest::newRow("one name twice: the first slot shown")
        << ListBuilder()
               .name(2, QStringLiteral("Ann"))
               .details(2, {QStringLiteral("first")})
               .name(9, QStringLiteral("Ann"))
               .details(9, {QStringLiteral("second")})
               .alias(9, 1, QStringLiteral("from 9"))
               .bytes()
        << QStringLiteral("Ann") << QStringList{QStringLiteral("Ann"), QStringLiteral("Ann")}
        << QStringList{QStringLiteral("first"), {}, {}, {}, {}, {}, {}} << QStringList();
    // A list just made has no texts in it, so what the window showed before must be cleared.
    QTest::newRow("new list") << listFileBytes(NewListFile()) << QString() << QStringList()
                              << QStringList{{}, {}, {}, {}, {}, {}, {}} << QStringList();
}

void LoadListTest::showsTheFirstName()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, nameText);
    QFETCH(QStringList, names);
    QFETCH(QStringList, details);
    QFETCH(QStringList, aliases);
    QVERIFY(folder().write(QStringLiteral("a.lst"), list));
    MainWindowState state;
    state.txtList = QStringLiteral("a.lst");
    // Old contents in both boxes and in the details show whether a load replaces them or adds to
    // them.
    state.cmbName.append(QStringLiteral("stale"));
    state.cmbAlias = {QStringLiteral("typed"), {QStringLiteral("stale")}};
    setDetailTexts(state, {QStringLiteral("unsaved")});

    LoadList(state, folder().dir());

    QCOMPARE(state.cmbName.text, nameText);
    QCOMPARE(state.cmbName.items, names);
    QCOMPARE(detailTexts(state), details);
    QCOMPARE(state.cmbAlias.text, QString());
    QCOMPARE(state.cmbAlias.items, aliases);
}

// The colours come from the file even if the window's were changed and not saved. The picked file
// in File1 is independent of the list loaded, and loading leaves the list file's bytes alone.
void LoadListTest::replacesUnsavedColoursAndWritesNothing()
{
    const QByteArray list = ListBuilder().colors(33023, kButtonFaceColor).name(1, QStringLiteral("Ann")).bytes();
    QVERIFY(folder().write(QStringLiteral("a.lst"), list));
    MainWindowState state;
    state.txtList = QStringLiteral("a.lst");
    state.File1 = QStringLiteral("other.lst");
    state.WindowColor = 0;
    state.LabelColor = 255;
    LoadList(state, folder().dir());
    QCOMPARE(state.WindowColor, 33023);
    QCOMPARE(state.LabelColor, kButtonFaceColor);
    QCOMPARE(state.txtList, QStringLiteral("a.lst"));
    QCOMPARE(state.File1, QStringLiteral("other.lst"));
    QCOMPARE(folder().bytes(QStringLiteral("a.lst")), list);
}

// The rows give the kind of error as well as its message.
void LoadListTest::failsBeforeChangingAnything_data()
{
    using Kind = StorageError::Kind;
    QTest::addColumn<QString>("txtList");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty list text") << QString() << Kind::NoFileName << QStringLiteral("No file name given");
    // The folder does hold a.lst, but LoadList takes the text as it stands and adds no extension,
    // unlike AddList.
    QTest::newRow("bare list name, as Add List leaves it")
        << QStringLiteral("a") << Kind::NotFound << QStringLiteral("File not found: a");
    QTest::newRow("missing file") << QStringLiteral("gone.lst") << Kind::NotFound
                                  << QStringLiteral("File not found: gone.lst");
    // The expected text stops short of the item number, so the row does not depend on where the
    // cut falls.
    QTest::newRow("damaged file") << QStringLiteral("cut.lst") << Kind::PastEnd
                                  << QStringLiteral("Input past end of file: cut.lst (item ");
}

void LoadListTest::failsBeforeChangingAnything()
{
    QFETCH(QString, txtList);
    QFETCH(StorageError::Kind, kind);
    QFETCH(QString, message);
    const QByteArray whole = ListBuilder().name(1, QStringLiteral("Ann")).bytes();
    QVERIFY(folder().write(QStringLiteral("a.lst"), whole));
    // Cuts just after the first line end in the second half, so whole lines are left and the later
    // items are missing. In a file of 100 bytes with that line end at offset 57, the rest starts
    // at 50, indexOf gives 7, and 50 + 7 + 1 keeps 58 bytes.
    QVERIFY(folder().write(QStringLiteral("cut.lst"),
                           whole.left(whole.size() / 2 + whole.mid(whole.size() / 2).indexOf('\n') + 1)));
    MainWindowState state;
    state.txtList = txtList;
    state.cmbName = {QStringLiteral("Zed"), {QStringLiteral("Zed")}};
    setDetailTexts(state, {QStringLiteral("unsaved")});
    state.WindowColor = 255;
    // Taken after all fields are set, so that it covers the unsaved detail and colour a failed
    // load must not lose.
    const QString before = describe(state);
    const Failure failure = failureOf([&] { LoadList(state, folder().dir()); });
    QVERIFY2(failure.is(kind, message), qPrintable(failure.message));
    QCOMPARE(describe(state), before);
}

// With cmbName.text empty, the box lists aliases of slots without a name: "free" from slot 5, but
// not "own", which belongs to Ann. The old entry and the typed text go.
void LoadListTest::fillAliasBoxWithoutNameListsFreeSlotAliases()
{
    ListBuilder builder;
    builder.alias(5, 3, QStringLiteral("free")).name(6, QStringLiteral("Ann")).alias(6, 1, QStringLiteral("own"));
    MainWindowState state;
    state.cmbAlias = {QStringLiteral("typed"), {QStringLiteral("old")}};
    FillAliasBox(state, builder.list());
    QCOMPARE(state.cmbAlias.items, QStringList{QStringLiteral("free")});
    QCOMPARE(state.cmbAlias.text, QString());
}

QTEST_GUILESS_MAIN(LoadListTest)
#include "tst_loadlist.moc"
