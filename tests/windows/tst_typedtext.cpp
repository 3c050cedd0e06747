// What the user typed stays typed: leaving a box, the wheel, Return, Alt+letters, drops and typing
// in the file list run no command and move no box's pick. Only a pick from a list, a button or a
// menu entry runs one, and then only its own.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <iterator>
#include <memory>

#include "organizer/listoperations.h"
#include "storage/storageerror.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/operation.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "windows/backcolor.h"
#include "windows/frmsearch.h"

namespace {

// Puts People.lst and a register naming it into folder. setUp calls this for the test's own folder
// and for the twin, so both start alike and any later difference between them comes from what the
// window did.
void writePeople(const WorkingFolder &folder)
{
    examplePeople().writeTo(folder.dir(), "People.lst");
    folder.write("Lists.dat", registerOf({"People"}));
}

// Everything the window holds, the colours as the window keeps them.
MainWindowState windowState(Main *main)
{
    MainWindowState state = shownState(main);
    // first() on an empty selection is invalid, so no selection is recorded as an empty name.
    state.File1 = controlOf<QListWidget>(main, "File1")->selectedItems().isEmpty()
                      ? QString()
                      : controlOf<QListWidget>(main, "File1")->selectedItems().first()->text();
    state.WindowColor = backColor(main->centralWidget());
    state.LabelColor = backColor(controlOf(main, "lblName"));
    return state;
}

// One way of leaving a box. The name labels the test row and also steers the test: four names are
// matched as phrases, and any other is taken as the object name of a button to click.
struct Leaving
{
    const char *name;
    // A null pointer means that leaving the box must change neither the window nor the files.
    Operation operation; // what the leaving itself runs, if anything
};

constexpr Leaving kLeavings[] = {
    {"click into txtLocation", nullptr},
    {"Tab", nullptr},
    {"cmdAddName", &AddName},
    {"cmdDeleteName", &DeleteName},
    {"cmdAddAlias", &AddAlias},
    {"cmdDeleteAlias", &DeleteAlias},
    {"cmdAddList", &AddList},
    {"cmdLoadList", &LoadList},
    {"File > Save", &SaveList},
    {"Help > About", nullptr},
};

} // namespace

// Each test loads People.lst, records the window's state, acts on the window and hands the record
// to checkOnlyOperationRan. That replays the allowed command, if any, on the record and the twin
// folder, and compares both with what the window shows and wrote. The search box test is the
// exception: it opens its own frmSearch. Slots ending in _data only supply the rows for the slot
// of the same name.
class TypedTextTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void leavingABoxRunsOnlyTheClickedCommand_data();
    void leavingABoxRunsOnlyTheClickedCommand();
    void wheelOverAClosedBoxPicksNothing_data();
    void wheelOverAClosedBoxPicksNothing();
    void arrowKeysStillPick();
    void returnAndEnterPressNothing_data();
    void returnAndEnterPressNothing();
    void returnAndEnterInTheSearchBoxesSearchNothing();
    void altLettersRunNothing();
    void dropIntoTheNameBoxIsTyping();
    void keysOtherThanTheArrowsPickNothing_data();
    void keysOtherThanTheArrowsPickNothing();

private:
    void setUp() override;
    void tearDown() override;
    Main *openLoaded();
    void checkOnlyOperationRan(const MainWindowState &before, Operation operation);

    // The same files, on which a command runs alone to tell what the window should show.
    std::unique_ptr<WorkingFolder> m_twin;
    // Clears itself when the window is destroyed, so it cannot dangle from one test to the next.
    QPointer<Main> m_main;
};

// The twin has to exist before it is filled; if it is not valid, QVERIFY returns here and neither
// folder gets its files.
void TypedTextTest::setUp()
{
    m_twin = std::make_unique<WorkingFolder>();
    QVERIFY(m_twin->isValid());
    writePeople(folder());
    writePeople(*m_twin);
}

void TypedTextTest::tearDown()
{
    discardWindows();
    m_twin.reset();
}

// The main window, active, with People.lst loaded by the user.
Main *TypedTextTest::openLoaded()
{
    m_main = new Main(folder().dir());
    m_main->show();
    // Only a warning, because QVERIFY expands to a plain return, which a function returning a
    // pointer cannot use.
    if (!QTest::qWaitForWindowActive(m_main))
        qWarning("main window not active");
    typeInto(m_main, "txtList", "People.lst");
    QTest::mouseClick(controlOf<QPushButton>(m_main, "cmdLoadList"), Qt::LeftButton);
    return m_main;
}

// The window and the files are what operation alone makes of before (nothing, for none).
void TypedTextTest::checkOnlyOperationRan(const MainWindowState &before, Operation operation)
{
    // A copy, so that the operation works on the expected state and leaves the caller's record
    // alone.
    MainWindowState expected = before;
    if (operation) {
        try {
            // A command may fail on what was typed. Whatever it changed in the state or the twin's
            // files before throwing still counts as expected, so the error itself is dropped.
            operation(expected, m_twin->dir());
        } catch (const StorageError &) {
        }
    }
    // Compared as text, so a mismatch prints both states. A failure here returns only from this
    // helper: the files are then not compared, but the calling test goes on.
    QCOMPARE(describe(windowState(m_main)), describe(expected));
    // Catches a command that wrote to the folder while leaving the window looking the same.
    QCOMPARE(readFolderFiles(folder().dir()), readFolderFiles(m_twin->dir()));
}

// Crosses 6 typings with 10 ways of leaving, 60 rows in all. A prefix such as "Bo" shows whether
// leaving the box completes it to "Bob" or picks that item.
void TypedTextTest::leavingABoxRunsOnlyTheClickedCommand_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leaving");
    QTest::addColumn<Operation>("operation");

    const struct
    {
        const char *box;
        const char *kind;
        const char *text;
    } typings[] = {
        {"cmbName", "an item", "Bob"},   {"cmbName", "a prefix of an item", "Bo"}, {"cmbName", "no item", "Zed"},
        {"cmbAlias", "an item", "Anka"}, {"cmbAlias", "a prefix", "An"},           {"cmbAlias", "no item", "Zed"},
    };
    for (const auto &typing : typings)
        for (const Leaving &leaving : kLeavings)
            QTest::addRow("%s holds %s, left by %s", typing.box, typing.kind, leaving.name)
                << typing.box << typing.text << QString::fromLatin1(leaving.name) << leaving.operation;
}

void TypedTextTest::leavingABoxRunsOnlyTheClickedCommand()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, leaving);
    QFETCH(Operation, operation);

    Main *main = openLoaded();
    // A marker: picking a name fills the fields from the list, as arrowKeysStillPick shows with
    // "Bobby", so a stray pick would overwrite "typed" and show up in the comparison.
    typeInto(m_main, "txtNickname", "typed");
    typeInto(m_main, box, typed);
    auto *combo = controlOf<QComboBox>(main, box);
    const int pickBefore = combo->currentIndex();
    // Taken after the typing, so the typed text is itself part of what must survive.
    const MainWindowState before = windowState(main);

    // A failed check inside this lambda returns only from the lambda, so the test asks
    // currentTestFailed afterwards before it compares anything.
    const auto leave = [&] {
        if (leaving == QLatin1String("click into txtLocation")) {
            QWidget *location = controlOf(main, "txtLocation");
            QTest::mouseClick(location, Qt::LeftButton, {}, location->rect().center());
            QCOMPARE(QApplication::focusWidget(), location);
        } else if (leaving == QLatin1String("Tab")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE_NE(QApplication::focusWidget(), combo);
        } else if (leaving == QLatin1String("File > Save")) {
            chooseMenuEntry(main, "A1", "A2");
        } else if (leaving == QLatin1String("Help > About")) {
            chooseMenuEntry(main, "C1", "C3");
            QTRY_COMPARE(shownWindows("frmAbout").size(), 1);
        } else {
            // Here leaving is the button's object name, such as cmdAddName.
            QTest::mouseClick(controlOf<QPushButton>(main, leaving), Qt::LeftButton);
        }
    };
    answerMessageBox(leave);
    if (QTest::currentTestFailed())
        return;

    checkOnlyOperationRan(before, operation);
    // A command that ran may move the pick itself, so the index must stay put only where none was
    // due.
    if (!operation)
        QCOMPARE(combo->currentIndex(), pickBefore);
}

void TypedTextTest::wheelOverAClosedBoxPicksNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("delta");

    // 120 is one notch of an ordinary wheel in Qt's units; negative turns it towards the user,
    // which would move a pick down the list.
    QTest::newRow("name box, wheel down") << "cmbName" << -120;
    QTest::newRow("name box, wheel up") << "cmbName" << 120;
    QTest::newRow("alias box, wheel down") << "cmbAlias" << -120;
    QTest::newRow("alias box, wheel up") << "cmbAlias" << 120;
}

void TypedTextTest::wheelOverAClosedBoxPicksNothing()
{
    QFETCH(QString, box);
    QFETCH(int, delta);

    Main *main = openLoaded();
    typeInto(m_main, "txtNickname", "typed");
    auto *combo = controlOf<QComboBox>(main, box);
    // With the focus in the box, the wheel cannot go unheeded merely because the box lacks it.
    combo->setFocus();
    const MainWindowState before = windowState(main);
    const int pickBefore = combo->currentIndex();

    const QPoint at = combo->rect().center();
    QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Delivered straight to the box and handled before sendEvent returns, so the state can be
    // compared at once.
    QApplication::sendEvent(combo, &wheel);

    checkOnlyOperationRan(before, nullptr);
    QCOMPARE(combo->currentIndex(), pickBefore);
}

void TypedTextTest::arrowKeysStillPick()
{
    Main *main = openLoaded();
    typeInto(m_main, "txtNickname", "typed");
    auto *names = controlOf<QComboBox>(main, "cmbName");
    names->setFocus();
    MainWindowState before = windowState(main);
    // The expected state starts from the text the Down key should bring, "Bob"; SelectName then
    // fills in the rest from the twin's files.
    before.cmbName.text = "Bob";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    checkOnlyOperationRan(before, &SelectName);
    // Guards against agreement by inaction: had neither the window nor SelectName loaded the
    // record, both would still hold "typed" and the comparison above would pass.
    QCOMPARE(shownState(main).txtNickname, QString("Bobby"));
}

void TypedTextTest::returnAndEnterPressNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");

    // 18 controls with three keys each make 54 rows. Escape is held to the same rule as Return and
    // Enter.
    for (const char *control :
         {"cmbName", "txtNickname", "txtHeight", "txtWeight", "txtPhone", "txtEmail", "txtDescription", "txtLocation",
          "cmbAlias", "txtList", "File1", "cmdAddName", "cmdDeleteName", "cmdDeleteAlias", "cmdAddAlias", "cmdAddList",
          "cmdLoadList", "Picture1"}) {
        QTest::addRow("Return in %s", control) << control << int(Qt::Key_Return);
        QTest::addRow("Enter in %s", control) << control << int(Qt::Key_Enter);
        QTest::addRow("Escape in %s", control) << control << int(Qt::Key_Escape);
    }
}

void TypedTextTest::returnAndEnterPressNothing()
{
    QFETCH(QString, control);
    QFETCH(int, key);

    Main *main = openLoaded();
    typeInto(m_main, "txtNickname", "typed");
    // "Bob" is an item of the list, so a key that accepted the matching item would load his record
    // over the nickname.
    typeInto(m_main, "cmbName", "Bob");
    typeInto(m_main, "cmbAlias", "Rob");
    controlOf(main, control)->setFocus();
    const MainWindowState before = windowState(main);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The keypad's Enter arrives with this modifier, so each key is tried both ways.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeypadModifier);
    checkOnlyOperationRan(before, nullptr);
}

void TypedTextTest::returnAndEnterInTheSearchBoxesSearchNothing()
{
    frmSearch search(folder().dir());
    search.show();
    QVERIFY(QTest::qWaitForWindowActive(&search));
    auto *surface = search.findChild<TextSurface *>();
    for (const char *box : {"txtSName", "txtSAlias"}) {
        auto *field = controlOf<QLineEdit>(&search, box);
        field->setFocus();
        QTest::keyClicks(field, "Ann");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(field, key);
    }
    // Still no line drawn after Return and Enter in both boxes.
    QCOMPARE(surface->lines().size(), 0);
    // The counter-check: the same texts do give lines once the button is clicked, so the empty
    // surface before was not just a search without output.
    QTest::mouseClick(controlOf<QPushButton>(&search, "cmdSearch"), Qt::LeftButton);
    QVERIFY(!surface->lines().isEmpty());
}

// No caption carries an access key, so Alt with a letter opens no menu and presses no button.
// The focus rests where Alt with a letter types nothing.
void TypedTextTest::altLettersRunNothing()
{
    Main *main = openLoaded();
    typeInto(m_main, "txtNickname", "typed");
    typeInto(m_main, "cmbName", "Bob");
    controlOf(main, "Picture1")->setFocus();
    const MainWindowState before = windowState(main);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // The offset from 'A' gives the key code: 'C' is 2 further on, hence Qt::Key_C.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
        QVERIFY2(!QApplication::activePopupWidget(), &letter);
        QCOMPARE(shownWindows("Main").size(), 1);
    }
    checkOnlyOperationRan(before, nullptr);
}

// A drop puts its text into the box as typing would, and runs nothing.
void TypedTextTest::dropIntoTheNameBoxIsTyping()
{
    Main *main = openLoaded();
    typeInto(m_main, "txtNickname", "typed");
    QLineEdit *field = controlOf<QComboBox>(main, "cmbName")->lineEdit();
    // Emptied first, so that the box holds exactly the dropped text and not a mix with what was
    // there.
    field->clear();
    MainWindowState before = windowState(main);
    before.cmbName.text = "Bob";

    QMimeData data;
    data.setText("Bob");
    const QPoint at = field->rect().center();
    // Enter, move and drop follow the order of a real drag. The events only point to data, which
    // therefore has to outlive all three.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    QCOMPARE(field->text(), QString("Bob"));

    // Leaving the box after the drop is part of the test: the dropped name must not be picked at
    // that moment either.
    QWidget *location = controlOf(main, "txtLocation");
    QTest::mouseClick(location, Qt::LeftButton, {}, location->rect().center());
    checkOnlyOperationRan(before, nullptr);
}

void TypedTextTest::keysOtherThanTheArrowsPickNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("keys"); // typed as they stand, or one key by its name

    for (const char *box : {"cmbName", "cmbAlias"})
        for (const char *key : {"PageDown", "PageUp"})
            QTest::addRow("%s in %s", key, box) << box << key;
    for (const char *key : {"PageDown", "PageUp", "Home", "End"})
        QTest::addRow("%s in File1", key) << "File1" << key;
    // The list does not jump to an entry by its first letters.
    QTest::newRow("first letters of an entry in File1") << "File1"
                                                        << "Pals";
}

void TypedTextTest::keysOtherThanTheArrowsPickNothing()
{
    QFETCH(QString, control);
    QFETCH(QString, keys);

    // An entry for the typed letters to match. It goes into both folders, or the final comparison
    // of files would differ by it, and before the window opens.
    QVERIFY(folder().write("Pals.lst", QByteArray()));
    QVERIFY(m_twin->write("Pals.lst", QByteArray()));
    Main *main = openLoaded();
    typeInto(m_main, "txtNickname", "typed");
    QWidget *target = controlOf(main, control);
    target->setFocus();
    // Null for File1, which is a list and not a combo box; the checks at the end branch on it.
    auto *combo = qobject_cast<QComboBox *>(target);
    const int pickBefore = combo ? combo->currentIndex() : -1;
    const MainWindowState before = windowState(main);

    const QMap<QString, Qt::Key> named = {
        {"PageDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
    // "PageDown" is in the map and is pressed as one key; "Pals" is not, so its four letters are
    // typed one after another.
    if (named.contains(keys))
        QTest::keyClick(QApplication::focusWidget(), named.value(keys));
    else
        QTest::keyClicks(QApplication::focusWidget(), keys);

    checkOnlyOperationRan(before, nullptr);
    if (combo)
        QCOMPARE(combo->currentIndex(), pickBefore);
    else
        QCOMPARE(controlOf<QListWidget>(main, "File1")->selectedItems().size(), 0);
}

QTEST_MAIN(TypedTextTest)
#include "tst_typedtext.moc"
