/*
 * Runs SelectName, AddName, DeleteName and SaveList on a list file and checks what reaches the
 * file and what the window then shows. A test writes its list through stateOn, sets the name,
 * details and colours as if typed, calls the operation and reads the file again with storedList.
 * Operations find their slots by comparing names, so a name may stand for several slots and an
 * empty name for the free ones. The last tests make an operation fail and expect file and state to
 * be as they were.
 */
#include <QtTest>

#include "organizer/listoperations.h"
#include "tests/common/errorof.h"
#include "tests/common/operation.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"

namespace {

const QString kList = QStringLiteral("a.lst");

// Gives one entry per slot, empty for a free slot, so comparing two results also compares the
// places of the names.
QStringList namesOf(const ListFile &list)
{
    QStringList names;
    for (const NameRecord &record : list.Names)
        names << text(record.Name);
    return names;
}

// Goes through the table of member pointers in NameRecord, so the result follows that table's
// order and length.
QStringList detailsOf(const NameRecord &record)
{
    QStringList details;
    for (StoredText NameRecord::*detail : NameRecord::kDetails)
        details << text(record.*detail);
    return details;
}

// Seven empty texts, one per detail. Its length must match what detailsOf and detailTexts return,
// or the comparisons fail on size alone.
const QStringList kNoDetails = {{}, {}, {}, {}, {}, {}, {}};

} // namespace

class NameOperationsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void selectNameShowsEverySlotBearingIt();
    void selectNameOnANameTheFileNoLongerHolds();
    void addNameFillsTheFirstFreeSlot_data();
    void addNameFillsTheFirstFreeSlot();
    void addNameOnAFullListChangesNothing();
    void deleteNameEmptiesEverySlotBearingIt_data();
    void deleteNameEmptiesEverySlotBearingIt();
    void saveListStoresDetailsAndColours_data();
    void saveListStoresDetailsAndColours();
    void refusesWhatTheFileCannotHoldBeforeAnything_data();
    void refusesWhatTheFileCannotHoldBeforeAnything();
    void failedSaveLeavesFileAndWindowAsTheyWere_data();
    void failedSaveLeavesFileAndWindowAsTheyWere();

private:
    MainWindowState stateOn(const ListBuilder &builder) const;
    // Reads from disk, so a test sees what was saved and not what the window holds.
    ListFile storedList() const { return ReadListFile(folder().dir(), kList); }
};

// Leaves the name, the boxes and the details empty, as no list is loaded here. A test sets
// whatever the operation is to find there, and the file already exists when it does.
MainWindowState NameOperationsTest::stateOn(const ListBuilder &builder) const
{
    builder.writeTo(folder().dir(), kList);
    MainWindowState state;
    state.txtList = kList;
    return state;
}

// Slots 4 and 9 both bear Ann. Their aliases are listed together in slot order, but the details
// are those of slot 9, the later one, in full: "nine" and "tall", with nothing left of "four".
// Slot 10 bears "ann", which differs in case and does not match.
void NameOperationsTest::selectNameShowsEverySlotBearingIt()
{
    MainWindowState state = stateOn(ListBuilder()
                                        .colors(255, 65280)
                                        .name(4, QStringLiteral("Ann"))
                                        .details(4, {QStringLiteral("four")})
                                        .alias(4, 2, QStringLiteral("a4"))
                                        .name(9, QStringLiteral("Ann"))
                                        .details(9, {QStringLiteral("nine"), QStringLiteral("tall")})
                                        .alias(9, 1, QStringLiteral("a9"))
                                        .name(10, QStringLiteral("ann"))
                                        .alias(10, 1, QStringLiteral("other case")));
    state.cmbName = {QStringLiteral("Ann"), {QStringLiteral("Ann"), QStringLiteral("Ann")}};
    state.cmbAlias = {QStringLiteral("typed"), {QStringLiteral("old")}};
    SelectName(state, folder().dir());
    QCOMPARE(detailTexts(state), (QStringList{QStringLiteral("nine"), QStringLiteral("tall"), {}, {}, {}, {}, {}}));
    QCOMPARE(state.cmbAlias.items, (QStringList{QStringLiteral("a4"), QStringLiteral("a9")}));
    QCOMPARE(state.cmbAlias.text, QString());
    // The name box is left as it was, and the colours below come from the file.
    QCOMPARE(state.cmbName.items.size(), 2);
    QCOMPARE(state.WindowColor, 255);
    QCOMPARE(state.LabelColor, 65280);
}

// When no slot matches, there are no details to show and the old ones stay. The alias box is
// emptied all the same, and the colours are still taken from the file.
void NameOperationsTest::selectNameOnANameTheFileNoLongerHolds()
{
    MainWindowState state = stateOn(ListBuilder().colors(0, 255).name(1, QStringLiteral("Bob")));
    state.cmbName.text = QStringLiteral("Ann");
    setDetailTexts(state, {QStringLiteral("kept")});
    state.cmbAlias.append(QStringLiteral("old"));
    state.WindowColor = 33023;
    SelectName(state, folder().dir());
    QCOMPARE(detailTexts(state).first(), QStringLiteral("kept"));
    QCOMPARE(state.cmbAlias.items, QStringList());
    QCOMPARE(state.WindowColor, 0);
    QCOMPARE(state.LabelColor, 255);
}

// The list in the test has names in slots 1 and 3, so slot 2 is the first free one in all rows.
void NameOperationsTest::addNameFillsTheFirstFreeSlot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("namesInBox");
    QTest::newRow("a new name") << QStringLiteral("Cy") << 2
                                << QStringList{QStringLiteral("Ann"), QStringLiteral("Cy"), QStringLiteral("Bob")};
    // A name may be added twice. The box follows slot order, so the new Bob comes before the old
    // one.
    QTest::newRow("a name already there")
        << QStringLiteral("Bob") << 2
        << QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Bob")};
    // An empty name is written like another, but a slot with an empty name is a free slot, so the
    // box gains no entry.
    QTest::newRow("an empty name: the slot stays free")
        << QString() << 2 << QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")};
}

void NameOperationsTest::addNameFillsTheFirstFreeSlot()
{
    QFETCH(QString, name);
    QFETCH(int, slot);
    QFETCH(QStringList, namesInBox);
    // Slot 2 is free but still holds a detail and an alias, which shows what happens to such
    // leftovers when the slot is taken.
    MainWindowState state = stateOn(ListBuilder()
                                        .colors(255, 0)
                                        .name(1, QStringLiteral("Ann"))
                                        .details(2, {QStringLiteral("left behind")})
                                        .alias(2, 7, QStringLiteral("kept alias"))
                                        .name(3, QStringLiteral("Bob")));
    state.cmbName.text = name;
    setDetailTexts(state, {QStringLiteral("typed")});
    state.cmbAlias.append(QStringLiteral("untouched"));
    // An unsaved colour, different from the file's 255. Adding a name must neither store it nor
    // replace it.
    state.WindowColor = 33023;

    AddName(state, folder().dir());

    const ListFile stored = storedList();
    QCOMPARE(text(stored.Names[slot - 1].Name), name);
    // The leftover detail is cleared, and the typed detail is not stored with the new name.
    QCOMPARE(detailsOf(stored.Names[slot - 1]), kNoDetails);
    // Aliases left in the slot are kept and now belong to the new name. Index 6 is alias slot 7.
    QCOMPARE(text(stored.Names[slot - 1].Aliases[6]), QStringLiteral("kept alias"));
    QCOMPARE(stored.WindowColor, 255);
    QCOMPARE(state.cmbName.items, namesInBox);
    QCOMPARE(state.cmbName.text, QString());
    // The details are emptied for the new name, while the alias box is not touched.
    QCOMPARE(detailTexts(state), kNoDetails);
    QCOMPARE(state.cmbAlias.items, QStringList{QStringLiteral("untouched")});
    QCOMPARE(state.WindowColor, 33023);
}

// With no free slot, the file keeps its bytes and no error is raised. The name text is cleared as
// after a successful add, but the typed details stay, unlike there.
void NameOperationsTest::addNameOnAFullListChangesNothing()
{
    ListBuilder full;
    for (int slot = 1; slot <= kNameSlots; ++slot)
        full.name(slot, QStringLiteral("N%1").arg(slot));
    MainWindowState state = stateOn(full);
    const QByteArray before = folder().bytes(kList);
    state.cmbName.text = QStringLiteral("One more");
    setDetailTexts(state, {QStringLiteral("typed")});
    AddName(state, folder().dir());
    QCOMPARE(folder().bytes(kList), before);
    // The box was empty before the call, so this count shows that it is filled from the file even
    // when nothing is added.
    QCOMPARE(state.cmbName.items.size(), kNameSlots);
    QCOMPARE(state.cmbName.text, QString());
    QCOMPARE(detailTexts(state).first(), QStringLiteral("typed"));
}

// The test's list has Ann in slots 2 and 8 and Bob in slot 5. The names left are given in slot
// order, as the box shows them.
void NameOperationsTest::deleteNameEmptiesEverySlotBearingIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("namesLeft");
    QTest::newRow("a name in two slots") << QStringLiteral("Ann") << QStringList{QStringLiteral("Bob")};
    QTest::newRow("a name no slot bears")
        << QStringLiteral("Zed") << QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Ann")};
    // The empty name matches the free slots, so the names stay and the texts left in free slots
    // go.
    QTest::newRow("an empty name: every free slot emptied")
        << QString() << QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Ann")};
}

void NameOperationsTest::deleteNameEmptiesEverySlotBearingIt()
{
    QFETCH(QString, name);
    QFETCH(QStringList, namesLeft);
    MainWindowState state = stateOn(ListBuilder()
                                        .colors(255, 0)
                                        .name(2, QStringLiteral("Ann"))
                                        .details(2, {QStringLiteral("d2")})
                                        .alias(2, 1, QStringLiteral("a2"))
                                        .name(5, QStringLiteral("Bob"))
                                        .name(8, QStringLiteral("Ann"))
                                        .alias(8, 50, QStringLiteral("a8"))
                                        .details(20, {QStringLiteral("free leftover")})
                                        .alias(20, 3, QStringLiteral("free alias")));
    // The name alone selects what is deleted. The detail and the colour set next are there to show
    // that the window keeps them.
    state.cmbName.text = name;
    setDetailTexts(state, {QStringLiteral("shown")});
    state.WindowColor = 33023;
    DeleteName(state, folder().dir());

    const ListFile stored = storedList();
    for (const NameRecord &record : stored.Names) {
        const bool emptied = text(record.Name) == name;
        if (emptied) {
            QCOMPARE(detailsOf(record), kNoDetails);
            for (StoredText alias : record.Aliases)
                QCOMPARE(text(alias), QString());
        }
    }
    // Slot 20 has no name but holds leftovers. They go when the empty name is deleted and stay in
    // the other rows.
    QCOMPARE(text(stored.Names[19].Nickname), name.isEmpty() ? QString() : QStringLiteral("free leftover"));
    // The file keeps its own colour, although the window holds an unsaved one.
    QCOMPARE(stored.WindowColor, 255);
    QCOMPARE(state.cmbName.items, namesLeft);
    QCOMPARE(detailTexts(state).first(), QStringLiteral("shown"));
    QCOMPARE(state.WindowColor, 33023);
}

// slotsStored lists the slots that must receive the typed details. It has to agree with the names
// the test gives its slots: Ann in 1 and 3, and none in 2, 4, 5 and 50.
void NameOperationsTest::saveListStoresDetailsAndColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("slotsStored");
    QTest::newRow("a name in two slots") << QStringLiteral("Ann") << QList<int>{1, 3};
    // A save without a matching slot is not an error, and it still stores the colours.
    QTest::newRow("a name no slot bears: only the colours") << QStringLiteral("Zed") << QList<int>{};
    // The typed details go into all four free slots, which stay free, since a save does not write
    // names.
    QTest::newRow("an empty name, as right after Add Name: every free slot") << QString() << QList<int>{2, 4, 5, 50};
}

void NameOperationsTest::saveListStoresDetailsAndColours()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, slotsStored);
    ListBuilder builder;
    // The file starts with colours other than the window's, so the values read back must come from
    // the save.
    builder.colors(kPlainWhite, kButtonFaceColor);
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        // Slots 1 and 3 become Ann, the gaps stay free and the rest get names of their own, such
        // as N6 for slot 6.
        if (slot != 2 && slot != 4 && slot != 5 && slot != 50)
            builder.name(slot, slot == 1 || slot == 3 ? QStringLiteral("Ann") : QStringLiteral("N%1").arg(slot));
    }
    builder.alias(1, 1, QStringLiteral("alias stays"));
    MainWindowState state = stateOn(builder);
    // Has a double quote, a comma and a letter outside ASCII, all of which must come back
    // unchanged from the file.
    const QStringList typed = {QStringLiteral("Annie"),    QStringLiteral("5'6\""), QStringLiteral("60"),
                               QStringLiteral("555"),      QStringLiteral("a@b"),   QStringLiteral("Tall, dark hair"),
                               QString::fromUtf8("Zürich")};
    setDetailTexts(state, typed);
    state.cmbName.text = name;
    state.WindowColor = 33023;
    state.LabelColor = 255;
    const QString before = describe(state);

    SaveList(state, folder().dir());

    const ListFile stored = storedList();
    QCOMPARE(stored.WindowColor, 33023);
    QCOMPARE(stored.LabelColor, 255);
    // Checks the other slots as well, so details stored in a slot that does not match are caught.
    for (int slot = 1; slot <= kNameSlots; ++slot)
        QCOMPARE(detailsOf(stored.Names[slot - 1]), slotsStored.contains(slot) ? typed : kNoDetails);
    QCOMPARE(text(stored.Names[0].Aliases[0]), QStringLiteral("alias stays"));
    // Compares all slots with the list as built, so a name lost, changed or moved by the save is
    // caught.
    QCOMPARE(namesOf(stored), namesOf(builder.list()));
    // Saving changes nothing in the window, so the user can go on editing.
    QCOMPARE(describe(state), before);
}

// One row puts the character that cannot be stored into the name and the other into a detail, as
// AddName stores the name and SaveList the details.
void NameOperationsTest::refusesWhatTheFileCannotHoldBeforeAnything_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("detail");
    QTest::newRow("add a name") << &AddName << QString::fromUtf8("Ωmega") << QString();
    QTest::newRow("save a detail") << &SaveList << QStringLiteral("Ann") << QString::fromUtf8("★");
}

void NameOperationsTest::refusesWhatTheFileCannotHoldBeforeAnything()
{
    QFETCH(Operation, operation);
    QFETCH(QString, name);
    QFETCH(QString, detail);
    MainWindowState state = stateOn(ListBuilder().name(1, QStringLiteral("Ann")));
    const QByteArray before = folder().bytes(kList);
    state.cmbName.text = name;
    // In the save row the first detail can be stored and the second cannot. A save that wrote
    // details until it met the bad one would leave "ok" in the file and fail the byte comparison.
    setDetailTexts(state, {QStringLiteral("ok"), detail});
    const QString stateBefore = describe(state);
    const QString failure = errorOf([&] { operation(state, folder().dir()); });
    QVERIFY2(failure.startsWith(QStringLiteral("Cannot store the character")), qPrintable(failure));
    QCOMPARE(describe(state), stateBefore);
    QCOMPARE(folder().bytes(kList), before);
}

// SelectName has no row here, as the failure tested is one of writing the file.
void NameOperationsTest::failedSaveLeavesFileAndWindowAsTheyWere_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("add name") << &AddName;
    QTest::newRow("delete name") << &DeleteName;
    QTest::newRow("save") << &SaveList;
}

// After a successful add the name text and the details are emptied. The write must therefore
// succeed before the window changes, or a failed one would cost the user the unsaved details.
void NameOperationsTest::failedSaveLeavesFileAndWindowAsTheyWere()
{
    QFETCH(Operation, operation);
    MainWindowState state = stateOn(ListBuilder().name(1, QStringLiteral("Ann")));
    const QByteArray before = folder().bytes(kList);
    // Has to follow stateOn, which writes the file. From here it can be read but not written, so
    // an operation gets as far as the save.
    QVERIFY(QFile::setPermissions(folder().path(kList), QFile::ReadOwner | QFile::ReadGroup));
    // Ann is in the file, so deleting and saving both have a slot to change.
    state.cmbName = {QStringLiteral("Ann"), {QStringLiteral("Ann")}};
    setDetailTexts(state, {QStringLiteral("unsaved"), QStringLiteral("work")});
    const QString stateBefore = describe(state);
    const QString failure = errorOf([&] { operation(state, folder().dir()); });
    QCOMPARE(failure, QStringLiteral("Cannot save a.lst: the file is read-only."));
    QCOMPARE(describe(state), stateBefore);
    QCOMPARE(folder().bytes(kList), before);
}

QTEST_GUILESS_MAIN(NameOperationsTest)
#include "tst_nameoperations.moc"
