/*
 * Checks when SaveList() refuses to store because the list file changed after the window showed
 * it. The tests write people() to a real file, load it into a MainWindowState, change the file
 * separately and then save. A refusal has the kind ChangedSinceShown and leaves both the file and
 * the typed text alone. The check covers the details last shown, so the window's own commands, or
 * saving under another name or file, must not set it off.
 */
#include <QtTest>

#include "organizer/listoperations.h"
#include "tests/common/errorof.h"
#include "tests/common/operation.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"

namespace {

const QString kList = QStringLiteral("a.lst");
// The order matters, because with() picks a detail by its index: 0 is the nickname, 5 the
// description and 6 the location.
const QStringList kAnn = {"Annie", "170", "60", "555-1", "ann@example.org", "tall", "Oslo"};
const QStringList kBob = {"Bobby", "180", "80", "555-2", "bob@example.org", "short", "Rome"};

// Ann in slot 1 with an alias, Bob in slot 3; stored in orange and red.
ListBuilder people()
{
    ListBuilder people;
    people.colors(0x000080FF, 0x000000FF)
        .name(1, "Ann")
        .details(1, kAnn)
        .alias(1, 1, "Nan")
        .name(3, "Bob")
        .details(3, kBob);
    return people;
}

// The list comes in by value, so kAnn and kBob stay as they are. The index must lie inside the
// list.
QStringList with(QStringList details, int index, const QString &text)
{
    details[index] = text;
    return details;
}

// Ann's details with her description edited, as the user types it.
const QStringList kEdited = with(kAnn, 5, "edited");

// What another program (a sync, an import, a restore, another copy of the program) stores.
using Edit = void (*)(ListBuilder &);

// The tests compare the whole message, so a change to the wording in the program has to be made
// here too.
const QString kChanged =
    QStringLiteral("Nothing was saved: the details of \"Ann\" in \"a.lst\" were changed by another "
                   "program since the window showed them. Load List shows the stored details.");
const QString kDeleted =
    QStringLiteral("Nothing was saved: \"Ann\" was deleted from \"a.lst\" by another program since "
                   "the window showed it. Load List shows the stored details.");

} // namespace

// Lets a test data column hold an Edit. It has to stand outside the unnamed namespace. The rows
// wrap each lambda in Edit() because the column needs exactly that type, and only a lambda without
// captures converts to it.
Q_DECLARE_METATYPE(Edit)

class SaveGuardTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void saveKeepsWhatAnotherProgramChanged_data();
    void saveKeepsWhatAnotherProgramChanged();
    void everyCommandThatShowsDetailsIsGuarded_data();
    void everyCommandThatShowsDetailsIsGuarded();
    void theWindowsOwnCommandsInBetweenRefuseNothing_data();
    void theWindowsOwnCommandsInBetweenRefuseNothing();
    void boxesSavedIntoAnotherNameOrFileAreStoredAsTyped_data();
    void boxesSavedIntoAnotherNameOrFileAreStoredAsTyped();
    void loadListAfterARefusalShowsTheStoredDetailsAndSaves();

private:
    // The window after Load List of people().
    MainWindowState loaded() const;
    void storeElsewhere(Edit edit) const;
    QByteArray stored() const { return folder().bytes(kList); }
};

// Goes through LoadList() instead of filling the boxes by hand, because loading is what sets the
// details a later save is compared with. Ann, the first name, is the one shown.
MainWindowState SaveGuardTest::loaded() const
{
    people().writeTo(folder().dir(), kList);
    MainWindowState state;
    state.txtList = kList;
    LoadList(state, folder().dir());
    return state;
}

// Starts from a new people() and not from the stored file, so the edit is the only difference, and
// anything saved in between is overwritten.
void SaveGuardTest::storeElsewhere(Edit edit) const
{
    ListBuilder changed = people();
    edit(changed);
    changed.writeTo(folder().dir(), kList);
}

void SaveGuardTest::saveKeepsWhatAnotherProgramChanged_data()
{
    QTest::addColumn<Edit>("elsewhere");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message"); // empty where the save goes through

    QTest::newRow("nothing changed") << Edit([](ListBuilder &) {}) << kEdited << QString();
    // The user edited only the description, but Save stores all the details and would put Annie
    // back over Ann B.
    QTest::newRow("nickname") << Edit([](ListBuilder &l) { l.details(1, with(kAnn, 0, "Ann B")); }) << kEdited
                              << kChanged;
    QTest::newRow("description, to another text")
        << Edit([](ListBuilder &l) { l.details(1, with(kAnn, 5, "quiet")); }) << kEdited << kChanged;
    // The stored nickname differs from the one shown but equals the one typed, so saving loses
    // nothing.
    QTest::newRow("the same change typed in both")
        << Edit([](ListBuilder &l) { l.details(1, with(kAnn, 0, "Ann B")); }) << with(kEdited, 0, "Ann B") << QString();
    QTest::newRow("description, to the text typed")
        << Edit([](ListBuilder &l) { l.details(1, kEdited); }) << kEdited << QString();
    // A detail that is now empty counts as a change like any other text.
    QTest::newRow("a detail emptied") << Edit([](ListBuilder &l) { l.details(1, with(kAnn, 4, "")); }) << kEdited
                                      << kChanged;
    QTest::newRow("an alias added: Save writes no alias")
        << Edit([](ListBuilder &l) { l.alias(1, 2, "Anka"); }) << kEdited << QString();
    QTest::newRow("the colours: Save stores the window's")
        << Edit([](ListBuilder &l) { l.colors(kPlainWhite, kButtonFaceColor); }) << kEdited << QString();
    // Only the details of the name being saved are compared. Bob's new phone number must still be
    // in the file afterwards.
    QTest::newRow("another name's details")
        << Edit([](ListBuilder &l) { l.details(3, with(kBob, 3, "555-9")); }) << kEdited << QString();
    QTest::newRow("the name deleted") << Edit([](ListBuilder &l) { l.name(1, "").details(1, {}); }) << kEdited
                                      << kDeleted;
    // Slot 1 still holds what the window showed. The other details under the same name in slot 2
    // are enough to refuse.
    QTest::newRow("the name put into a second slot")
        << Edit([](ListBuilder &l) { l.name(2, "Ann").details(2, {"from the phone"}); }) << kEdited << kChanged;
    // The details are the same as those shown, but they now stand in slot 2, so the slot counts
    // too. Ann is still in the list, so the message is the one for changed details, not for a
    // deleted name.
    QTest::newRow("the name moved to another slot")
        << Edit([](ListBuilder &l) { l.name(1, "").details(1, {}).name(2, "Ann").details(2, kAnn); }) << kEdited
        << kChanged;
}

void SaveGuardTest::saveKeepsWhatAnotherProgramChanged()
{
    QFETCH(Edit, elsewhere);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);

    MainWindowState state = loaded();
    QCOMPARE(detailTexts(state), kAnn);
    storeElsewhere(elsewhere);
    // Read after the other program's edit, since a refused save must keep that version and not the
    // one first loaded.
    const QByteArray before = stored();
    setDetailTexts(state, typed);
    // Taken after typing and compared below for both outcomes: neither a refused save nor a
    // finished one may alter what the window holds.
    const QString typedState = describe(state);

    const Failure failure = failureOf([&] { SaveList(state, folder().dir()); });

    QCOMPARE(describe(state), typedState);
    if (message.isEmpty()) {
        QCOMPARE(failure.kind, std::nullopt);
        // As Save stores boxes and colours into the file as it now is.
        ListBuilder expected = people();
        // The other program's edit goes in first and the window's details and colours on top, as
        // in a save. The other way round, the row with changed colours would expect the wrong
        // ones.
        elsewhere(expected);
        expected.details(1, typed).colors(0x000080FF, 0x000000FF);
        QCOMPARE(stored(), expected.bytes());
    } else {
        QCOMPARE(failure.kind, StorageError::Kind::ChangedSinceShown);
        QCOMPARE(failure.message, message);
        QCOMPARE(stored(), before);
    }
}

void SaveGuardTest::everyCommandThatShowsDetailsIsGuarded_data()
{
    QTest::addColumn<QString>("shown");
    QTest::newRow("Load List") << "Ann";
    QTest::newRow("a pick in the name box") << "Bob";
    QTest::newRow("Save") << "saved Ann";
}

// Each row shows details in a different way, then has another program change that name's nickname.
// The next save must refuse in every case, which proves that each command renews what the save
// compares with.
void SaveGuardTest::everyCommandThatShowsDetailsIsGuarded()
{
    QFETCH(QString, shown);
    MainWindowState state = loaded();
    // The Load List row takes neither branch, as loaded() already shows Ann.
    if (shown == QLatin1String("Bob")) {
        state.cmbName.text = "Bob";
        SelectName(state, folder().dir());
    } else if (shown == QLatin1String("saved Ann")) {
        state.txtHeight = "171";
        // This save has to go through. From then on the height 171 is part of what the window
        // showed.
        SaveList(state, folder().dir());
    }
    const QString name = state.cmbName.text;
    const QStringList onScreen = detailTexts(state);
    // Another program changes the name's nickname in the stored list as the window shows it.
    ListFile list = ReadListFile(folder().dir(), ListFileName(kList));
    // Changes the file as it was just read, not a new people(), because after the Save row it
    // already holds the height 171.
    for (NameRecord &record : list.Names) {
        if (text(record.Name) == name)
            record.Nickname = list.holdBytes("Changed");
    }
    WriteListFile(folder().dir(), ListFileName(kList), list);
    const QByteArray before = stored();

    // The user edits a different detail from the one changed in the file, and the save is still
    // refused.
    state.txtLocation = "Bergen";
    const Failure failure = failureOf([&] { SaveList(state, folder().dir()); });
    QCOMPARE(failure.kind, StorageError::Kind::ChangedSinceShown);
    QVERIFY2(failure.message.contains(quoted(name)), qPrintable(failure.message));
    QCOMPARE(stored(), before);
    // The typed location stays in its box after the refusal, next to the details shown before.
    QCOMPARE(detailTexts(state), with(onScreen, 6, "Bergen"));
}

void SaveGuardTest::theWindowsOwnCommandsInBetweenRefuseNothing_data()
{
    QTest::addColumn<bool>("withNames");
    QTest::addColumn<Operation>("command");
    QTest::addColumn<QString>("commandName"); // the text of cmbName for the command
    QTest::addColumn<QString>("savedName");   // and for Save after it
    QTest::addColumn<QByteArray>("expected");
    const QStringList typed(kDetailCount, "x");
    // A list without names shows the free slots, which Add Name changes; right after it the name
    // box is empty, so Save stores the boxes into every free slot that is left.
    ListBuilder added;
    // Cy gets slot 1, the lowest free one, and no details, since Save runs with an empty name box.
    // Slots 2 to kNameSlots take the typed text.
    added.colors(0x000080FF, 0x000000FF).name(1, "Cy");
    for (int slot = 2; slot <= kNameSlots; ++slot)
        added.details(slot, typed);
    QTest::newRow("Add Name, then Save") << false << &AddName << "Cy"
                                         << "" << added.bytes();
    // Unlike a deletion by another program, this one is not refused. No slot bears the name any
    // more, so the typed details are stored nowhere.
    QTest::newRow("Del Name of the shown name, then Save under it: only the colours")
        << true << &DeleteName << "Ann"
        << "Ann" << people().name(1, "").details(1, {}).alias(1, 1, "").bytes();
    // Nan already holds alias slot 1, so Anka goes into 2.
    QTest::newRow("Add Alias, then Save") << true << &AddAlias << "Ann"
                                          << "Ann" << people().details(1, typed).alias(1, 2, "Anka").bytes();
}

void SaveGuardTest::theWindowsOwnCommandsInBetweenRefuseNothing()
{
    QFETCH(bool, withNames);
    QFETCH(Operation, command);
    QFETCH(QString, commandName);
    QFETCH(QString, savedName);
    QFETCH(QByteArray, expected);

    (withNames ? people() : ListBuilder().colors(0x000080FF, 0x000000FF)).writeTo(folder().dir(), kList);
    MainWindowState state;
    state.txtList = kList;
    LoadList(state, folder().dir());
    state.cmbName.text = commandName;
    state.cmbAlias.text = "Anka";
    command(state, folder().dir());
    // The name and the boxes are set after the command, so whatever it left in them does not reach
    // the save.
    state.cmbName.text = savedName;
    setDetailTexts(state, QStringList(kDetailCount, "x"));

    const Failure failure = failureOf([&] { SaveList(state, folder().dir()); });
    QCOMPARE(failure.kind, std::nullopt);
    QCOMPARE(stored(), expected);
}

void SaveGuardTest::boxesSavedIntoAnotherNameOrFileAreStoredAsTyped_data()
{
    QTest::addColumn<QString>("txtList");
    QTest::addColumn<QString>("name");
    QTest::newRow("another name typed into the name box") << kList << "Bob";
    QTest::newRow("another file picked, not loaded") << "b.lst"
                                                     << "Ann";
}

void SaveGuardTest::boxesSavedIntoAnotherNameOrFileAreStoredAsTyped()
{
    QFETCH(QString, txtList);
    QFETCH(QString, name);
    MainWindowState state = loaded();
    people().writeTo(folder().dir(), "b.lst");
    // Both names change in a.lst, so a save that compared Bob's stored details with Ann's shown
    // ones, or looked at a.lst while saving to b.lst, would refuse.
    storeElsewhere([](ListBuilder &l) { l.details(1, with(kAnn, 0, "Ann B")).details(3, with(kBob, 0, "Bob B")); });
    state.txtList = txtList;
    state.cmbName.text = name;
    state.txtDescription = "copied";

    SaveList(state, folder().dir());

    const ListFile list = ReadListFile(folder().dir(), ListFileName(txtList));
    for (const NameRecord &record : list.Names) {
        if (text(record.Name) == name)
            QCOMPARE(text(record.Description), QStringLiteral("copied"));
    }
}

void SaveGuardTest::loadListAfterARefusalShowsTheStoredDetailsAndSaves()
{
    MainWindowState state = loaded();
    storeElsewhere([](ListBuilder &l) { l.details(1, with(kAnn, 0, "Ann B")); });
    state.txtDescription = "edited";
    QCOMPARE(failureOf([&] { SaveList(state, folder().dir()); }).kind, StorageError::Kind::ChangedSinceShown);

    // Loading replaces the boxes with the stored details, so the edit is lost and has to be typed
    // again below.
    LoadList(state, folder().dir());
    QCOMPARE(detailTexts(state), with(kAnn, 0, "Ann B"));
    state.txtDescription = "edited";
    SaveList(state, folder().dir());
    // Both changes end up in the file: the other program's nickname Ann B and the description
    // typed here.
    QCOMPARE(stored(), people().details(1, with(with(kAnn, 0, "Ann B"), 5, "edited")).bytes());
}

QTEST_GUILESS_MAIN(SaveGuardTest)
#include "tst_saveguard.moc"
