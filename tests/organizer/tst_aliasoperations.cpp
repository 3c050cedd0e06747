/*
 * Runs AddAlias and DeleteAlias on a list file and checks both the stored slots and the alias box.
 * A test builds the file through stateOn, which also returns a state pointing at it, puts the
 * alias into cmbAlias.text and calls the operation. It then reads the file again with storedList,
 * so the result seen is the one on disk. The name in cmbName.text decides which slots an operation
 * works on, and an empty name stands for the free slots.
 */
#include <QtTest>

#include "organizer/listoperations.h"
#include "tests/common/operation.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"

namespace {

const QString kList = QStringLiteral("a.lst");

// Drops the empty aliases at the end but keeps those in between, so a position in the result is
// still a slot number: with slot 2 of three free it gives "a1", "", "a3". A record without aliases
// gives an empty list.
QStringList aliasesOf(const NameRecord &record)
{
    QStringList aliases;
    for (StoredText alias : record.Aliases)
        aliases << text(alias);
    while (!aliases.isEmpty() && aliases.last().isEmpty())
        aliases.removeLast();
    return aliases;
}

// Numbers from 1, as the slots are: prefix "f" and count 3 give f1, f2, f3.
QStringList numbered(const QString &prefix, int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << prefix + QString::number(i);
    return texts;
}

} // namespace

class AliasOperationsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void deletedAliasLeavesAFreeSlotThatAddFills();
    void addGoesOnToTheNextSlotWhenTheFirstIsFull();
    void duplicatesAreAddedAndDeletedTogether();
    void addAliasRestoresTheStoredColours();
    void emptyAliasTextChangesNothing_data();
    void emptyAliasTextChangesNothing();
    void aliasOfAnEmptyNameGoesToTheFirstFreeSlot();
    void deleteIsExactAboutCase();

private:
    MainWindowState stateOn(const ListBuilder &builder, const QString &name) const;
    // Reads from disk at each call, so a result fetched before an operation does not show what the
    // operation did.
    ListFile storedList() const { return ReadListFile(folder().dir(), kList); }
};

// Writes the file first, then selects the name as if it had been picked from the box. The detail
// "untouched" is a marker by which a test can see that an operation left the details alone.
MainWindowState AliasOperationsTest::stateOn(const ListBuilder &builder, const QString &name) const
{
    builder.writeTo(folder().dir(), kList);
    MainWindowState state;
    state.txtList = kList;
    state.cmbName = {name, {name}};
    setDetailTexts(state, {QStringLiteral("untouched")});
    return state;
}

// Deleting a2 empties alias slot 2 without moving a3 to a5 up. The box skips the gap, so it shows
// four aliases where the file has five places. The next alias added goes into that gap and not
// behind a5.
void AliasOperationsTest::deletedAliasLeavesAFreeSlotThatAddFills()
{
    ListBuilder builder;
    builder.name(1, QStringLiteral("Ann"));
    for (int i = 1; i <= 5; ++i)
        builder.alias(1, i, QStringLiteral("a%1").arg(i));
    MainWindowState state = stateOn(builder, QStringLiteral("Ann"));

    state.cmbAlias.text = QStringLiteral("a2");
    DeleteAlias(state, folder().dir());
    QCOMPARE(aliasesOf(storedList().Names[0]), (QStringList{"a1", "", "a3", "a4", "a5"}));
    QCOMPARE(state.cmbAlias.items, (QStringList{"a1", "a3", "a4", "a5"}));
    QCOMPARE(state.cmbAlias.text, QString());

    // The deletion emptied the text, so the next alias has to be typed anew.
    state.cmbAlias.text = QStringLiteral("new");
    AddAlias(state, folder().dir());
    QCOMPARE(aliasesOf(storedList().Names[0]), (QStringList{"a1", "new", "a3", "a4", "a5"}));
    QCOMPARE(state.cmbAlias.items, (QStringList{"a1", "new", "a3", "a4", "a5"}));
    QCOMPARE(state.cmbAlias.text, QString());
    QCOMPARE(detailTexts(state).first(), QStringLiteral("untouched"));
}

// Slots 3 and 7 bear the same name. With all alias places of slot 3 taken, the new alias goes to
// slot 7, which is Names[6] counted from zero. The box lists both slots' aliases in slot order.
void AliasOperationsTest::addGoesOnToTheNextSlotWhenTheFirstIsFull()
{
    ListBuilder builder;
    builder.name(3, QStringLiteral("Ann")).name(7, QStringLiteral("Ann"));
    const QStringList full = numbered(QStringLiteral("f"), kAliasSlots);
    for (int i = 1; i <= kAliasSlots; ++i)
        builder.alias(3, i, full[i - 1]);
    MainWindowState state = stateOn(builder, QStringLiteral("Ann"));
    state.cmbAlias.text = QStringLiteral("overflow");
    AddAlias(state, folder().dir());
    QCOMPARE(aliasesOf(storedList().Names[6]), QStringList{QStringLiteral("overflow")});
    QCOMPARE(state.cmbAlias.items, full + QStringList{QStringLiteral("overflow")});
}

// An alias already there is added again, giving three under Ann: two in one of her slots and one
// in the other. One deletion then removes all three, while the same alias under Bob stays.
void AliasOperationsTest::duplicatesAreAddedAndDeletedTogether()
{
    MainWindowState state = stateOn(ListBuilder()
                                        .name(1, QStringLiteral("Ann"))
                                        .alias(1, 1, QStringLiteral("Annie"))
                                        .name(2, QStringLiteral("Ann"))
                                        .alias(2, 4, QStringLiteral("Annie"))
                                        .name(3, QStringLiteral("Bob"))
                                        .alias(3, 1, QStringLiteral("Annie")),
                                    QStringLiteral("Ann"));
    state.cmbAlias.text = QStringLiteral("Annie");
    AddAlias(state, folder().dir());
    QCOMPARE(state.cmbAlias.items, (QStringList{"Annie", "Annie", "Annie"}));
    state.cmbAlias.text = QStringLiteral("Annie");
    DeleteAlias(state, folder().dir());
    const ListFile stored = storedList();
    QCOMPARE(aliasesOf(stored.Names[0]), QStringList());
    QCOMPARE(aliasesOf(stored.Names[1]), QStringList());
    QCOMPARE(aliasesOf(stored.Names[2]), QStringList{QStringLiteral("Annie")});
    QCOMPARE(state.cmbAlias.items, QStringList());
}

// AddAlias brings the file's colours back into the window, dropping unsaved ones, and does not
// store the window's. DeleteAlias leaves the window's colours as they are.
void AliasOperationsTest::addAliasRestoresTheStoredColours()
{
    MainWindowState state =
        stateOn(ListBuilder().colors(65280, 255).name(1, QStringLiteral("Ann")), QStringLiteral("Ann"));
    state.WindowColor = 0;
    state.LabelColor = 0;
    state.cmbAlias.text = QStringLiteral("x");
    AddAlias(state, folder().dir());
    QCOMPARE(state.WindowColor, 65280);
    QCOMPARE(state.LabelColor, 255);
    QCOMPARE(storedList().WindowColor, 65280);

    // Only the window colour is changed again, and it must still be 0 after the deletion.
    state.WindowColor = 0;
    state.cmbAlias.text = QStringLiteral("x");
    DeleteAlias(state, folder().dir());
    QCOMPARE(state.WindowColor, 0);
}

void AliasOperationsTest::emptyAliasTextChangesNothing_data()
{
    // Both operations take the state and the folder, so a row can carry the function itself.
    QTest::addColumn<Operation>("operation");
    QTest::newRow("add") << &AddAlias;
    QTest::newRow("delete") << &DeleteAlias;
}

// The file keeps its bytes, but the box is still refilled from it: "stale" gives way to "b", and
// the free alias slot 1 ahead of it is not listed.
void AliasOperationsTest::emptyAliasTextChangesNothing()
{
    QFETCH(Operation, operation);
    MainWindowState state =
        stateOn(ListBuilder().name(1, QStringLiteral("Ann")).alias(1, 2, QStringLiteral("b")), QStringLiteral("Ann"));
    const QByteArray before = folder().bytes(kList);
    state.cmbAlias.items = {QStringLiteral("stale")};
    operation(state, folder().dir());
    QCOMPARE(folder().bytes(kList), before);
    QCOMPARE(state.cmbAlias.items, QStringList{QStringLiteral("b")});
}

// An empty name matches slots without a name. Slots 1 and 2 are both free, and slot 1 comes first,
// so "orphan" lands there behind "taken". Ann's alias is not listed, as her slot has a name.
void AliasOperationsTest::aliasOfAnEmptyNameGoesToTheFirstFreeSlot()
{
    MainWindowState state = stateOn(ListBuilder()
                                        .alias(1, 1, QStringLiteral("taken"))
                                        .name(3, QStringLiteral("Ann"))
                                        .alias(3, 1, QStringLiteral("Annie")),
                                    QString());
    state.cmbAlias.text = QStringLiteral("orphan");
    AddAlias(state, folder().dir());
    QCOMPARE(aliasesOf(storedList().Names[0]), (QStringList{"taken", "orphan"}));
    QCOMPARE(state.cmbAlias.items, (QStringList{"taken", "orphan"}));

    // Loading selects Ann, the first name, yet the aliases of the free slots ahead of her are
    // listed too, before her own.
    LoadList(state, folder().dir());
    QCOMPARE(state.cmbAlias.items, (QStringList{"taken", "orphan", "Annie"}));
}

// "annie" does not match "Annie", so nothing is deleted, and the box is filled again with the
// stored alias.
void AliasOperationsTest::deleteIsExactAboutCase()
{
    MainWindowState state = stateOn(ListBuilder().name(1, QStringLiteral("Ann")).alias(1, 1, QStringLiteral("Annie")),
                                    QStringLiteral("Ann"));
    const QByteArray before = folder().bytes(kList);
    state.cmbAlias.text = QStringLiteral("annie");
    DeleteAlias(state, folder().dir());
    QCOMPARE(folder().bytes(kList), before);
    QCOMPARE(state.cmbAlias.items, QStringList{QStringLiteral("Annie")});
}

QTEST_GUILESS_MAIN(AliasOperationsTest)
#include "tst_aliasoperations.moc"
