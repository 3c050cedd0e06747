/*
 * Drives the main window with mouse and keys as a user would and checks both what it shows and
 * what it writes to its folder. setUp puts a list and a register into the folder, open creates the
 * window on it, and type and click work on that window through m_main, so open has to come first.
 * Whole window states are compared as text made by describe, with shows building the expected one.
 * File contents are compared byte for byte with what a ListBuilder gives. The last test holds the
 * folder's lock itself to see how a command behaves while it waits.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "tests/common/listbuilder.h"
#include "tests/common/mainlayout.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "windows/twips.h"

namespace {

// The seven details in the order of the boxes: nickname, height, weight, phone, email,
// description, location. save relies on the nickname being at index 0.
const QStringList kAnn = {"Annie", "170", "60", "555-1", "ann@example.org", "tall", "Oslo"};
const QStringList kBob = {"Bobby", "180", "80", "555-2", "bob@example.org", "short", "Rome"};
const QColor kOrange(0xFF, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Ann in slot 1 with aliases in alias slots 1 and 3, Bob in slot 2; stored in orange and red.
ListBuilder people()
{
    ListBuilder people;
    // Colours are stored with red in the lowest byte: 0x000080FF is red FF, green 80, blue 00,
    // which is kOrange, and 0x000000FF is kRed.
    people.colors(0x000080FF, 0x000000FF)
        .name(1, "Ann")
        .details(1, kAnn)
        .alias(1, 1, "Nan")
        .alias(1, 3, "Anka")
        .name(2, "Bob")
        .details(2, kBob)
        .alias(2, 1, "Rob");
    // Each call builds a new list, so a test can chain its own change onto the result, as in
    // people().name(3, "Cy"), without touching what other rows expect.
    return people;
}

QColor buttonFace()
{
    // The colour labels have as long as no stored colours are shown.
    return QApplication::palette().color(QPalette::Button);
}

MainWindowState shows(const QString &txtList, const ComboBoxState &name, const ComboBoxState &alias,
                      const QStringList &details)
{
    // Whatever is not passed in stays as in a default MainWindowState, which startState uses as
    // the look of an untouched window.
    MainWindowState state;
    state.txtList = txtList;
    state.cmbName = name;
    state.cmbAlias = alias;
    setDetailTexts(state, details);
    return state;
}

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    // An editable combo box takes the focus in its line edit.
    if (focus && qobject_cast<QComboBox *>(focus->parentWidget()))
        focus = focus->parentWidget();
    // Empty when no widget of the program has the focus, for instance because its window is not
    // active.
    return focus ? focus->objectName() : QString();
}

} // namespace

// The slots ending in _data supply the rows for the slot they are named after. Everything that
// types or clicks goes through m_main, which is null until open has run.
class MainTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void startState();
    void placesAndCaptions_data();
    void placesAndCaptions();
    void windowPlaceAndMaximise();
    void tabOrder();
    void menus_data();
    void menus();

    void buttons_data();
    void buttons();
    void enterAndEscapePressNothing();
    void save_data();
    void save();
    void pickListFileByMouse();
    void pickListFileByKeys_data();
    void pickListFileByKeys();
    void selectNameOnUserPickOnly_data();
    void selectNameOnUserPickOnly();
    void secondaryWindows_data();
    void secondaryWindows();
    void f1ShowsHelp_data();
    void f1ShowsHelp();
    void errorIsShownAndTheWindowGoesOn_data();
    void errorIsShownAndTheWindowGoesOn();
    void slowCommandShowsTheBusyCursor_data();
    void slowCommandShowsTheBusyCursor();

private:
    // Overrides of the base class and not slots, so Qt Test does not take them for tests.
    void setUp() override;
    void tearDown() override;
    Main *open();
    void type(const QString &control, const QString &text);
    // The click is delivered before this returns, so a test can check the window and the files
    // right after it.
    void click(const QString &button) { QTest::mouseClick(controlOf<QPushButton>(m_main, button), Qt::LeftButton); }

    // Turns null by itself when the window is deleted, so it never points to a window that is
    // gone.
    QPointer<Main> m_main;
};

void MainTest::setUp()
{
    // People.lst and the register agree at the start: the register names just the one list that
    // exists.
    people().writeTo(folder().dir(), "People.lst");
    QVERIFY(folder().write("Lists.dat", registerOf({"People"})));
}

void MainTest::tearDown()
{
    // Windows must not outlive their row: startState expects the main window to be the sole
    // top-level widget without a parent, and secondaryWindows counts windows by name.
    discardWindows();
}

Main *MainTest::open()
{
    m_main = new Main(folder().dir());
    m_main->show();
    // The keyboard tests send keys to the application's focus widget, and there is none while the
    // window is inactive.
    if (!QTest::qWaitForWindowActive(m_main))
        qWarning("main window not active");
    return m_main;
}

void MainTest::type(const QString &control, const QString &text)
{
    // A combo box is typed into through its line edit. The text goes in at the cursor and replaces
    // only a selection, so a box that already holds text has to be cleared or selected first.
    QWidget *box = controlOf(m_main, control);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        box = combo->lineEdit();
    QTest::keyClicks(box, text);
}

void MainTest::startState()
{
    // Listing goes by the name alone: a file that is no list and an empty one must both appear.
    QVERIFY(folder().write("b.lst", "not a list"));
    QVERIFY(folder().write("a.lst", ""));
    QVERIFY(folder().write("notes.txt", ""));
    // The extension is matched in any case; hidden files and other endings are left out.
    QVERIFY(folder().write("Upper.LST", ""));
    QVERIFY(folder().write(".hidden.lst", ""));
    QVERIFY(folder().write("a.lst.bak", ""));
    QVERIFY(folder().write("lst", ""));
    // A folder with a matching name must not be listed either.
    QVERIFY(folder().dir().mkdir("folder.lst"));
    Main *main = open();

    QCOMPARE(describe(shownState(main)), describe(MainWindowState{}));
    QCOMPARE(controlOf<QComboBox>(main, "cmbName")->count(), 0);
    auto *files = controlOf<QListWidget>(main, "File1");
    QStringList listed;
    for (int i = 0; i < files->count(); ++i)
        listed << files->item(i)->text();
    // Upper case sorts before lower case, so Upper.LST comes ahead of a.lst.
    QCOMPARE(listed, QStringList({"People.lst", "Upper.LST", "a.lst", "b.lst"}));
    QCOMPARE(files->selectedItems().size(), 0);
    QCOMPARE(shownWindowColor(main), kWhite);
    for (const QString &label : kLabelNames)
        QCOMPARE(shownLabelColor(main, label), buttonFace());
    QCOMPARE(focusName(), QString("cmbName"));

    // Menus and combo box popups are top-level widgets too, but they have a parent and are passed
    // over. What remains shows that no second window opens at the start.
    QWidgetList windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!window->parentWidget())
            windows << window;
    QCOMPARE(windows, QWidgetList{main});
}

void MainTest::placesAndCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("accessibleName");

    const auto row = [](const char *name, const char *caption, QRect twips, const char *accessible) {
        QTest::newRow(name) << name << caption << twips << accessible;
    };
    // One row per entry of the shared table, labelled with the control's name, so a failure says
    // which control is out of place.
    for (const MainControl &control : kMainControls)
        row(control.name, control.caption, control.twips, control.accessibleName);
}

void MainTest::placesAndCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, accessibleName);

    QWidget *control = controlOf(open(), name);
    QVERIFY(control);
    // Geometry is relative to the parent, so the places in the table hold only for direct children
    // of the client area.
    QCOMPARE(control->parentWidget(), m_main->centralWidget());
    QCOMPARE(control->geometry(), twipRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(control->accessibleName(), accessibleName);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), caption);
        // The mask leaves out the vertical flags, which are not tested here. lblWeight alone is
        // aligned to the right.
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, name == "lblWeight" ? Qt::AlignRight : Qt::AlignLeft);
    }
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(button->text(), caption);
        // A default button would be pressed by Enter; enterAndEscapePressNothing tests the same
        // rule from the keyboard.
        QCOMPARE(button->autoDefault(), false);
        QCOMPARE(button->isDefault(), false);
    }
}

void MainTest::windowPlaceAndMaximise()
{
    Main *main = open();
    QCOMPARE(main->objectName(), QString("Main"));
    QCOMPARE(main->windowTitle(), QString("Quorvane"));
    QCOMPARE(main->windowIcon().isNull(), false);
    QCOMPARE(main->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint), true);
    QWidget *client = main->centralWidget();
    // The position compared is the screen position of the client area's own corner, not that of
    // the frame or the menu bar.
    QCOMPARE(QRect(client->mapToGlobal(QPoint(0, 0)), client->size()), QRect(206, 214, 407, 319));

    // Places are remembered by object name before maximising, since the controls must neither move
    // nor stretch when the window grows.
    QHash<QString, QRect> places;
    for (QWidget *control : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        places.insert(control->objectName(), control->geometry());
    main->showMaximized();
    // Maximising may take effect only after some events. Without waiting for a new size, the
    // comparison below could run on the unchanged window and prove nothing.
    QTRY_VERIFY(client->size() != QSize(407, 319));
    for (QWidget *control : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QCOMPARE(control->geometry(), places.value(control->objectName()));
}

void MainTest::tabOrder()
{
    const QStringList expected = {
        "cmbName",        "txtNickname",    "txtHeight",   "txtWeight",  "txtPhone",    "txtEmail",
        "txtDescription", "txtLocation",    "cmbAlias",    "txtList",    "File1",       "cmdAddName",
        "cmdDeleteName",  "cmdDeleteAlias", "cmdAddAlias", "cmdAddList", "cmdLoadList", "Picture1",
    };
    open();
    QStringList visited;
    // One step more than there are controls: with 18 names the loop notes 19, and the last must be
    // cmbName again, so the order closes into a ring.
    for (int i = 0; i <= expected.size(); ++i) {
        visited << focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected + QStringList{"cmbName"});
}

void MainTest::menus_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("entries");

    // An entry is written as object name, text and shortcut with a space between, so one without a
    // shortcut ends in a space, as "B2 Colors " does.
    QTest::newRow("File") << 0 << "A1"
                          << "File" << QStringList{"A2 Save Ctrl+S", "A3 Quit Ctrl+Q"};
    QTest::newRow("Edit") << 1 << "B1"
                          << "Edit" << QStringList{"B2 Colors "};
    QTest::newRow("Tools") << 2 << "D1"
                           << "Tools" << QStringList{"D2 Search "};
    QTest::newRow("Help") << 3 << "C1"
                          << "Help" << QStringList{"C2 Help F1", "C4 Notes ", "C3 About "};
}

void MainTest::menus()
{
    QFETCH(int, place);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QStringList, entries);

    // value gives null for a place beyond the last menu, which the check below catches before the
    // menu is used.
    QAction *menuAction = open()->menuBar()->actions().value(place);
    QVERIFY(menuAction && menuAction->menu());
    QCOMPARE(menuAction->menu()->objectName(), menu);
    QCOMPARE(menuAction->text(), caption);
    QStringList shown;
    for (QAction *entry : menuAction->menu()->actions())
        shown << entry->objectName() + ' ' + entry->text() + ' ' + entry->shortcut().toString();
    QCOMPARE(shown, entries);
}

void MainTest::buttons_data()
{
    QTest::addColumn<QString>("txtList");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QColor>("windowColor");
    QTest::addColumn<QColor>("labelColor");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("fileBytes");

    // Seven empty strings: no detail shown, or none stored when passed to a ListBuilder.
    const QStringList none(7);
    // Loading leaves the file as it was. The aliases from slots 1 and 3 are listed without a gap,
    // and none of them is put into the alias box.
    QTest::newRow("Load List shows the first name and the stored colours")
        << "People.lst"
        << ""
        << ""
        << "cmdLoadList" << describe(shows("People.lst", {"Ann", {"Ann", "Bob"}}, {"", {"Nan", "Anka"}}, kAnn))
        << kOrange << kRed << "People.lst" << people().bytes();
    // Slots 1 and 2 are taken, so Cy goes to slot 3. The boxes are emptied afterwards, the name
    // list is filled again, and the stored colours are not applied.
    QTest::newRow("Add Name fills the first free slot")
        << "People.lst"
        << "Cy"
        << ""
        << "cmdAddName" << describe(shows("People.lst", {"", {"Ann", "Bob", "Cy"}}, {}, none)) << kWhite << buttonFace()
        << "People.lst" << people().name(3, "Cy").bytes();
    // The details and both aliases go with the name. Bob stays in slot 2; nothing moves up to fill
    // the gap.
    QTest::newRow("Del Name empties the slot")
        << "People.lst"
        << "Ann"
        << ""
        << "cmdDeleteName" << describe(shows("People.lst", {"", {"Bob"}}, {}, none)) << kWhite << buttonFace()
        << "People.lst" << people().name(1, "").details(1, none).alias(1, 1, "").alias(1, 3, "").bytes();
    // Slots 1 and 3 are taken, so the alias lands in slot 2 and is listed between the other two.
    // The name box has no items because this row never loads the list.
    QTest::newRow("Add Alias fills the first free alias slot and shows the stored colours")
        << "People.lst"
        << "Ann"
        << "Nanny"
        << "cmdAddAlias" << describe(shows("People.lst", {"Ann", {}}, {"", {"Nan", "Nanny", "Anka"}}, none)) << kOrange
        << kRed << "People.lst" << people().alias(1, 2, "Nanny").bytes();
    // Anka keeps slot 3 when slot 1 is emptied, and the window keeps its plain colours, unlike
    // after Add Alias.
    QTest::newRow("Delete Alias empties its alias slot")
        << "People.lst"
        << "Ann"
        << "Nan"
        << "cmdDeleteAlias" << describe(shows("People.lst", {"Ann", {}}, {"", {"Anka"}}, none)) << kWhite
        << buttonFace() << "People.lst" << people().alias(1, 1, "").bytes();
    // The typed name and alias are not stored: the file equals an empty ListBuilder and both boxes
    // are cleared. The typed list name stays without the extension that the file gets.
    QTest::newRow("Add List writes a new list") << "Work"
                                                << "Ann"
                                                << "Nan"
                                                << "cmdAddList" << describe(shows("Work", {}, {}, none)) << kWhite
                                                << buttonFace() << "Work.lst" << ListBuilder().bytes();
    // The same command again, because a row compares one file only; here it is the register, with
    // the new list after the old one.
    QTest::newRow("Add List registers the list") << "Work"
                                                 << ""
                                                 << ""
                                                 << "cmdAddList" << describe(shows("Work", {}, {}, none)) << kWhite
                                                 << buttonFace() << "Lists.dat" << registerOf({"People", "Work"});
}

void MainTest::buttons()
{
    QFETCH(QString, txtList);
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(QString, button);
    // This text hides the function of the same name inside the test; it is the state already
    // described by the row.
    QFETCH(QString, shows);
    QFETCH(QColor, windowColor);
    QFETCH(QColor, labelColor);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, fileBytes);

    Main *main = open();
    // The boxes are still empty after open, so typing gives exactly the row's texts, and an empty
    // text leaves its box alone.
    type("txtList", txtList);
    type("cmbName", name);
    type("cmbAlias", alias);
    click(button);

    QCOMPARE(describe(shownState(main)), shows);
    QCOMPARE(shownWindowColor(main), windowColor);
    for (const QString &label : kLabelNames)
        QCOMPARE(shownLabelColor(main, label), labelColor);
    QCOMPARE(folder().bytes(fileName), fileBytes);
    // The file list keeps what it listed at start.
    QCOMPARE(controlOf<QListWidget>(main, "File1")->count(), 1);
}

void MainTest::enterAndEscapePressNothing()
{
    Main *main = open();
    type("txtList", "People.lst");
    type("cmbName", "Cy");
    // Sends both keys from each kind of box, as a combo box handles Enter in its own way.
    for (const char *control : {"txtList", "cmbName", "txtNickname", "cmbAlias"}) {
        controlOf(main, control)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    // By default an editable combo box adds the typed text to its items on Enter. The expected
    // state has Cy as text and no items, so that must not happen.
    QCOMPARE(describe(shownState(main)), describe(shows("People.lst", {"Cy", {}}, {}, QStringList(7))));
    QCOMPARE(folder().bytes("People.lst"), people().bytes());
}

void MainTest::save_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("byMenu");

    // Saving has to work wherever the focus is, also in controls that handle keys themselves, so
    // the rows differ in focus and not in result.
    QTest::newRow("File > Save") << "txtNickname" << true;
    QTest::newRow("Ctrl+S in a text box") << "txtEmail" << false;
    QTest::newRow("Ctrl+S in the name box") << "cmbName" << false;
    QTest::newRow("Ctrl+S in the file list") << "File1" << false;
    QTest::newRow("Ctrl+S on a button") << "cmdAddList" << false;
}

void MainTest::save()
{
    QFETCH(QString, focus);
    QFETCH(bool, byMenu);

    Main *main = open();
    type("txtList", "People.lst");
    click("cmdLoadList");
    // Loading has put Annie into the box; with the text selected, typing replaces it instead of
    // adding to it.
    controlOf<QLineEdit>(main, "txtNickname")->selectAll();
    type("txtNickname", "Ace");
    controlOf(main, focus)->setFocus();
    if (byMenu)
        chooseMenuEntry(main, "A1", "A2");
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);

    // Only the nickname differs from the stored list. Names, aliases, colours and the other six
    // details must be written back as they were loaded.
    QStringList saved = kAnn;
    saved[0] = "Ace";
    QCOMPARE(folder().bytes("People.lst"), people().details(1, saved).bytes());
}

void MainTest::pickListFileByMouse()
{
    // Gives the file list a second row: People.lst is row 0 and a.lst row 1, by the same order as
    // in startState.
    QVERIFY(folder().write("a.lst", ""));
    Main *main = open();
    type("cmbName", "kept");
    auto *files = controlOf<QListWidget>(main, "File1");
    for (int row : {0, 1}) {
        // The rectangle is in the coordinates of the viewport, so the click has to go to the
        // viewport and not to the list widget.
        const QRect place = files->visualItemRect(files->item(row));
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(shownState(main).txtList, files->item(row)->text());
    }
    // Picking takes the file's name only; the list is shown by Load List.
    QCOMPARE(describe(shownState(main)), describe(shows("a.lst", {"kept", {}}, {}, QStringList(7))));
}

void MainTest::pickListFileByKeys_data()
{
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("txtList");

    // The list starts without a picked row, so getting the focus leaves the typed text alone and
    // the first Down picks row 0, not row 1.
    QTest::newRow("tabbing into the list picks nothing") << QList<Qt::Key>{} << "typed";
    QTest::newRow("Down picks the first") << QList<Qt::Key>{Qt::Key_Down} << "People.lst";
    QTest::newRow("Down twice picks the second") << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down} << "a.lst";
    QTest::newRow("Down twice and Up") << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << "People.lst";
}

void MainTest::pickListFileByKeys()
{
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, txtList);

    QVERIFY(folder().write("a.lst", ""));
    open();
    type("txtList", "typed");
    controlOf(m_main, "txtList")->setFocus();
    // File1 follows txtList in the tab order, so the list is entered by keyboard and no click can
    // pick a row on the way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), QString("File1"));
    for (Qt::Key key : keys)
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(shownState(m_main).txtList, txtList);
}

void MainTest::selectNameOnUserPickOnly_data()
{
    // The nickname tells the outcome: Bobby means the pick filled in the details, edited means
    // that nothing was filled in.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("nameText");
    QTest::addColumn<QString>("nickname");

    QTest::newRow("Down arrow in the name box") << "down"
                                                << "Bob"
                                                << "Bobby";
    QTest::newRow("mouse pick in the name box's list") << "mouse"
                                                       << "Bob"
                                                       << "Bobby";
    QTest::newRow("typing a name") << "type"
                                   << "Bob"
                                   << "edited";
    QTest::newRow("typing a name and Enter") << "enter"
                                             << "Bob"
                                             << "edited";
    QTest::newRow("text set by code") << "code"
                                      << "Bob"
                                      << "edited";
    QTest::newRow("Down arrow in the alias box") << "alias"
                                                 << "Ann"
                                                 << "edited";
}

void MainTest::selectNameOnUserPickOnly()
{
    QFETCH(QString, how);
    QFETCH(QString, nameText);
    QFETCH(QString, nickname);

    Main *main = open();
    type("txtList", "People.lst");
    click("cmdLoadList");
    auto *names = controlOf<QComboBox>(main, "cmbName");
    auto *nick = controlOf<QLineEdit>(main, "txtNickname");
    // A marker that no stored list contains. It survives unless a name is picked, and then the
    // stored nickname replaces it.
    nick->setText("edited");
    if (how == "down") {
        QTest::keyClick(names, Qt::Key_Down);
    } else if (how == "mouse") {
        // The pick is made in the popup's own view, which has to be visible before it can take a
        // click. Bob is row 1 there.
        names->showPopup();
        QAbstractItemView *view = names->view();
        QTRY_VERIFY(view->isVisible());
        // The box ignores a release that follows its opening too closely, as part of the opening click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
        QTRY_VERIFY(!view->isVisible());
    } else if (how == "type" || how == "enter") {
        // Loading left Ann in the box, and typing on top of that would give a mixture of both
        // names.
        names->lineEdit()->clear();
        type("cmbName", "Bob");
        if (how == "enter")
            QTest::keyClick(names->lineEdit(), Qt::Key_Return);
    } else if (how == "code") {
        // Setting the index in code emits currentIndexChanged but not activated, which a combo box
        // keeps for picks by the user.
        names->setCurrentIndex(1);
    } else {
        // The alias box starts empty, so Down picks the first alias. Checking for Nan proves that
        // the key arrived; otherwise an unchanged nickname would say little.
        QTest::keyClick(controlOf(main, "cmbAlias"), Qt::Key_Down);
        QCOMPARE(shownState(main).cmbAlias.text, QString("Nan"));
    }
    QCOMPARE(names->currentText(), nameText);
    QCOMPARE(nick->text(), nickname);
}

void MainTest::secondaryWindows_data()
{
    // Supplies the columns menu, entry and window that secondaryWindows fetches.
    addWindowCommandRows();
}

void MainTest::secondaryWindows()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, window);

    Main *main = open();

    chooseMenuEntry(main, menu, entry);
    QTRY_COMPARE(shownWindows(window).size(), 1);
    // A guarded pointer, because the window is expected to be deleted further down and the test
    // has to notice that.
    QPointer<QWidget> first = shownWindows(window).first();
    // Without a parent and not modal, the window stands beside the main window and does not block
    // it.
    QCOMPARE(first->parentWidget(), nullptr);
    QCOMPARE(first->isModal(), false);
    QTRY_COMPARE(QApplication::activeWindow(), first.data());

    // Shown again while open: the same window, brought to the front.
    QApplication::setActiveWindow(main);
    chooseMenuEntry(main, menu, entry);
    // The main window was made active just before, so this holds only if the command brought the
    // open window to the front again.
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
    QCOMPARE(shownWindows(window), QWidgetList{first});

    // Shown after closing: a fresh window.
    first->close();
    // Closing must delete the window and not just hide it. The deletion may come later from the
    // event loop, hence the wait.
    QTRY_VERIFY(first.isNull());
    QApplication::setActiveWindow(main);
    chooseMenuEntry(main, menu, entry);
    QTRY_COMPARE(shownWindows(window).size(), 1);
    QCOMPARE(main->isVisible(), true);
}

void MainTest::f1ShowsHelp_data()
{
    QTest::addColumn<QString>("focus");

    // Covers a plain text box, the line edit inside a combo box, and a list that uses keys to move
    // about.
    QTest::newRow("in a text box") << "txtEmail";
    QTest::newRow("in the alias box") << "cmbAlias";
    QTest::newRow("in the file list") << "File1";
}

void MainTest::f1ShowsHelp()
{
    QFETCH(QString, focus);

    Main *main = open();
    controlOf(main, focus)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // Checked without waiting: the help window must be open by the time the key press has been
    // handled.
    QCOMPARE(shownWindows("frmHelp").size(), 1);
}

void MainTest::errorIsShownAndTheWindowGoesOn_data()
{
    QTest::addColumn<QString>("txtList");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("shows");

    // A failed load changes nothing: the typed name and nickname are still there. The details
    // passed here hold the nickname alone.
    QTest::newRow("Load List of a missing file")
        << "missing.lst"
        << "cmdLoadList"
        << "missing.lst" << describe(shows("missing.lst", {"x", {}}, {}, {"kept"}));
    // Add List clears the window before it fails on the register, so the typed name and nickname
    // are gone even though an error is shown.
    QTest::newRow("Add List with a damaged register: the reset window stays")
        << "Work"
        << "cmdAddList"
        << "Lists.dat" << describe(shows("Work", {}, {}, QStringList(7)));
}

void MainTest::errorIsShownAndTheWindowGoesOn()
{
    QFETCH(QString, txtList);
    QFETCH(QString, button);
    QFETCH(QString, named);
    QFETCH(QString, shows);

    // Replaces the register written by setUp, for both rows. Load List is unaffected by it, as the
    // end of the test shows.
    QVERIFY(folder().write("Lists.dat", "\"People\"\r\n"));
    Main *main = open();
    type("txtList", txtList);
    type("cmbName", "x");
    type("txtNickname", "kept");

    // The command is handed over as a function because a message box holds it up until answered.
    // The result is the text of the box, or an empty string if none appeared.
    const QString message = answerMessageBox([this, &button] { click(button); });
    QVERIFY2(message.contains(named), qPrintable(message));
    QCOMPARE(describe(shownState(main)), shows);

    // The window goes on working.
    QVERIFY(main->isVisible());
    // setText replaces the earlier name, where type would add to it.
    controlOf<QLineEdit>(main, "txtList")->setText("People.lst");
    QCOMPARE(answerMessageBox([this] { click("cmdLoadList"); }), QString());
    QCOMPARE(shownState(main).cmbName.text, QString("Ann"));
}

namespace {

// Counts the paint events of one widget.
class PaintCounter : public QObject
{
public:
    // Only watches the widget and owns neither pointer, so the widget and the count have to
    // outlive the events it sees.
    PaintCounter(QWidget *widget, int *paints) : m_paints(paints) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_paints;
        // Lets the event go on to the widget, which still paints itself as usual.
        return false;
    }

private:
    // Points to the test's own variable, so the test can set the count back to zero in the middle
    // of a run.
    int *m_paints;
};

} // namespace

void MainTest::slowCommandShowsTheBusyCursor_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("names"); // the name box's items afterwards
    QTest::newRow("Load List") << "cmdLoadList"
                               << "" << QStringList{"Ann", "Bob"};
    QTest::newRow("Add Name") << "cmdAddName"
                              << "Cid" << QStringList{"Ann", "Bob", "Cid"};
}

// Another copy of the program keeps the folder busy for a while, so the command waits for it.
void MainTest::slowCommandShowsTheBusyCursor()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QStringList, names);
    Main *main = open();
    type("txtList", "People.lst");
    type("cmbName", name);
    // Makes sure that a busy cursor seen later comes from this command and is not left from
    // something before.
    QVERIFY(!QApplication::overrideCursor());

    // The lock is held by this same process and released by a timer, so the command can finish
    // only if it lets events run while it waits. The pointer allows the release from inside that
    // timer.
    auto busy = std::make_unique<FolderLock>(folder().dir(), FolderLock::Mode::Exclusive);
    // Stays empty if the first timer never fires, which is told apart from a timer that found no
    // busy cursor and stored the arrow.
    std::optional<Qt::CursorShape> during;
    int paints = 0;
    PaintCounter counter(controlOf(main, "client"), &paints);
    QTimer::singleShot(300, main, [&] {
        during = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        // Forgets earlier paints, such as those caused by the click, so that only a repaint after
        // the update below counts.
        paints = 0;
        controlOf(main, "client")->update();
        // Closing the window under the command is refused.
        main->close();
    });
    // Keeps -1 if the second timer never fires, so the check for more than 0 fails in that case as
    // well.
    int paintsWhileBusy = -1;
    // Reads the count before it frees the folder, so every paint counted happened while the
    // command was still waiting. The 300 ms since the first timer leave time for the repaint.
    QTimer::singleShot(600, main, [&] {
        paintsWhileBusy = paints;
        busy.reset();
    });
    QElapsedTimer clock;
    clock.start();
    // Returns only once the command is done, so both timers have to fire inside this call.
    click(button);
    QVERIFY2(clock.elapsed() >= 600, "the command did not wait for the folder");
    QVERIFY(during.has_value());
    QCOMPARE(*during, Qt::WaitCursor);
    QVERIFY2(paintsWhileBusy > 0, "the window did not repaint while the command ran");
    QVERIFY(!QApplication::overrideCursor());
    // The close asked for during the wait must have been refused, not merely put off until the
    // command ended.
    QVERIFY(main->isVisible());
    // Having waited, the command still does its work: the names are loaded, or Cid is added to
    // them.
    QCOMPARE(shownState(main).cmbName.items, names);
}

QTEST_MAIN(MainTest)
#include "tst_main.moc"
