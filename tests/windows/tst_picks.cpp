// Every pick the user makes runs its command, the pick of what is picked already included: a click
// on the picked file, or a pick of the shown item from a box's open list, gives way over what was
// typed since. Nothing else picks.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "windows/backcolor.h"

namespace {

// How the user picks, or tries to.
enum class PickPath
{
    ClickPicked,     // a click on the entry that is picked
    ClickOther,      // a click on another entry
    CtrlClickPicked, // a click with Ctrl held on the entry that is picked
    ClickBeside,     // a click on the empty part below the entries
    ArrowDown,       // Down, onto the next entry
    ArrowUpAtTop,    // Up on the first entry, where it cannot move
};

// How an item is taken from a combo box.
enum class BoxPick
{
    ShownItemFromList,  // the item the box showed before the typing, from its open list
    OtherItemFromList,  // another item, from its open list
    ArrowDown,          // Down, onto the next item
    OpenListReturn,     // Alt+Down opens the list, Down moves in it, Return takes the item
    OpenListEnter,      // the same, with the keypad's Enter
    OpenListReturnRead, // Alt+Down, Down, Return, with a screen reader that hands each key back
};

QPoint centerOf(const QListWidget *files, const QString &entry)
{
    return files->visualItemRect(files->findItems(entry, Qt::MatchExactly).first()).center();
}

// Opens the box's list with a click on its arrow, as a user does, and clicks the item.
void pickFromOpenList(QComboBox *box, const QString &item)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    QAbstractItemView *view = box->view();
    QTRY_VERIFY(view->isVisible());
    // The box ignores a release that follows its opening too closely, as part of the opening click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex index = view->model()->index(box->findText(item, Qt::MatchExactly), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QTRY_VERIFY(!view->isVisible());
}

// Opens the box's list with Alt+Down, moves one item down in it and takes that item with Return or
// Enter. The keys come through the window system, as a user's do: they reach the open list because
// it is the window that has the keyboard, not because a test hands them to it.
void pickFromListByKeys(QComboBox *box, BoxPick pick)
{
    QTest::keyClick(box->window()->windowHandle(), Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Down);
    if (pick == BoxPick::OpenListReturnRead) {
        // Qt's bridge to a screen reader holds each key the window system brings back from the
        // widget, asks the reader whether it wants it, and when it does not, sends it on again to
        // the widget that had the focus: the list gets Return a second time, by then closed.
        QWidget *list = QApplication::focusWidget();
        QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    }
    if (pick == BoxPick::OpenListEnter)
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Enter, Qt::KeypadModifier);
    else
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
}

// Picks in the name box as pick says: shownItem or "Bob" from the open list with a click, Down, or
// the keys through the open list.
void pickInBox(QComboBox *box, BoxPick pick, const QString &shownItem)
{
    switch (pick) {
    case BoxPick::ShownItemFromList:
        pickFromOpenList(box, shownItem);
        break;
    case BoxPick::OtherItemFromList:
        pickFromOpenList(box, QStringLiteral("Bob"));
        break;
    case BoxPick::ArrowDown:
        QTest::keyClick(box, Qt::Key_Down);
        break;
    case BoxPick::OpenListReturn:
    case BoxPick::OpenListEnter:
    case BoxPick::OpenListReturnRead:
        pickFromListByKeys(box, pick);
        break;
    }
}

// Runs action and answers every message box that opens meanwhile, or shortly after, with Return,
// as a user at the keyboard does. Returns their texts in the order they came.
template <typename Action>
QStringList answerEveryMessageBox(Action action)
{
    QStringList texts;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
            texts << box->text();
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        }
    });
    poll.start();
    action();
    // A box that a queued event raises comes after the keys have been handled.
    QTest::qWait(300);
    return texts;
}

} // namespace

class PicksTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void filePicks_data();
    void filePicks();
    void namePicks_data();
    void namePicks();
    void aliasPicks_data();
    void aliasPicks();
    void swatchPickedAgainAfterLoadList();
    void failedNamePickReportedOnce_data();
    void failedNamePickReportedOnce();

private:
    void setUp() override;
    void tearDown() override;
    Main *openLoaded();

    QPointer<Main> m_main;
};

void PicksTest::setUp()
{
    for (const char *name : {"A.lst", "B.lst", "C.lst"})
        QVERIFY(folder().write(name, examplePeople().bytes()));
}

void PicksTest::tearDown()
{
    discardWindows();
}

// The main window, active, with A.lst picked by a click and loaded.
Main *PicksTest::openLoaded()
{
    m_main = new Main(folder().dir());
    m_main->show();
    if (!QTest::qWaitForWindowActive(m_main))
        qWarning("main window not active");
    auto *files = controlOf<QListWidget>(m_main, "File1");
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centerOf(files, "A.lst"));
    QTest::mouseClick(controlOf<QPushButton>(m_main, "cmdLoadList"), Qt::LeftButton);
    return m_main;
}

void PicksTest::filePicks_data()
{
    QTest::addColumn<PickPath>("path");
    QTest::addColumn<QString>("listText");
    QTest::addColumn<QString>("picked");

    QTest::newRow("click on the picked entry") << PickPath::ClickPicked << "A.lst"
                                               << "A.lst";
    QTest::newRow("click on another entry") << PickPath::ClickOther << "B.lst"
                                            << "B.lst";
    QTest::newRow("Ctrl+click on the picked entry") << PickPath::CtrlClickPicked << "A.lst"
                                                    << "A.lst";
    QTest::newRow("click below the entries") << PickPath::ClickBeside << "typed"
                                             << "A.lst";
    QTest::newRow("Down onto the next entry") << PickPath::ArrowDown << "B.lst"
                                              << "B.lst";
    QTest::newRow("Up on the first entry") << PickPath::ArrowUpAtTop << "typed"
                                           << "A.lst";
}

void PicksTest::filePicks()
{
    QFETCH(PickPath, path);
    QFETCH(QString, listText);
    QFETCH(QString, picked);

    Main *main = openLoaded();
    typeInto(main, "txtList", "typed");
    typeInto(main, "txtNickname", "edited");
    auto *files = controlOf<QListWidget>(main, "File1");
    QWidget *inside = files->viewport();
    switch (path) {
    case PickPath::ClickPicked:
        QTest::mouseClick(inside, Qt::LeftButton, {}, centerOf(files, "A.lst"));
        break;
    case PickPath::ClickOther:
        QTest::mouseClick(inside, Qt::LeftButton, {}, centerOf(files, "B.lst"));
        break;
    case PickPath::CtrlClickPicked:
        QTest::mouseClick(inside, Qt::LeftButton, Qt::ControlModifier, centerOf(files, "A.lst"));
        break;
    case PickPath::ClickBeside:
        QTest::mouseClick(inside, Qt::LeftButton, {}, QPoint(inside->width() / 2, inside->height() - 4));
        break;
    case PickPath::ArrowDown:
    case PickPath::ArrowUpAtTop:
        // The focus comes by Tab from txtList, which picks nothing.
        controlOf(main, "txtList")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), files);
        QTest::keyClick(files, path == PickPath::ArrowDown ? Qt::Key_Down : Qt::Key_Up);
        break;
    }
    QCOMPARE(controlOf<QLineEdit>(main, "txtList")->text(), listText);
    QCOMPARE(files->selectedItems().size(), 1);
    QCOMPARE(files->selectedItems().first()->text(), picked);
    // A pick of a file changes only the list text; the rest still shows the loaded list.
    QCOMPARE(controlOf<QLineEdit>(main, "txtNickname")->text(), QString("edited"));
    QCOMPARE(controlOf<QComboBox>(main, "cmbName")->currentText(), QString("Ann"));
}

void PicksTest::namePicks_data()
{
    QTest::addColumn<BoxPick>("pick");
    QTest::addColumn<QString>("nameText");
    QTest::addColumn<QString>("nickname");

    QTest::newRow("the shown name, from the open list") << BoxPick::ShownItemFromList << "Ann"
                                                        << "Annie";
    QTest::newRow("another name, from the open list") << BoxPick::OtherItemFromList << "Bob"
                                                      << "Bobby";
    QTest::newRow("Down onto the next name") << BoxPick::ArrowDown << "Bob"
                                             << "Bobby";
    QTest::newRow("Alt+Down, Down, Return") << BoxPick::OpenListReturn << "Bob"
                                            << "Bobby";
    QTest::newRow("Alt+Down, Down, Enter") << BoxPick::OpenListEnter << "Bob"
                                           << "Bobby";
}

void PicksTest::namePicks()
{
    QFETCH(BoxPick, pick);
    QFETCH(QString, nameText);
    QFETCH(QString, nickname);

    Main *main = openLoaded();
    typeInto(main, "txtNickname", "edited");
    typeInto(main, "cmbName", "Zed");
    auto *names = controlOf<QComboBox>(main, "cmbName");
    pickInBox(names, pick, QStringLiteral("Ann"));
    // SelectName ran for the picked name: its details replace what was typed.
    QCOMPARE(names->currentText(), nameText);
    QCOMPARE(controlOf<QLineEdit>(main, "txtNickname")->text(), nickname);
    QCOMPARE(controlOf<QLineEdit>(main, "txtList")->text(), QString("A.lst"));
}

void PicksTest::aliasPicks_data()
{
    QTest::addColumn<BoxPick>("pick");
    QTest::addColumn<QString>("aliasText");

    QTest::newRow("the first alias, from the open list") << BoxPick::ShownItemFromList << "Nan";
    QTest::newRow("another alias, from the open list") << BoxPick::OtherItemFromList << "Anka";
    QTest::newRow("Down onto the next alias") << BoxPick::ArrowDown << "Anka";
    QTest::newRow("Alt+Down, Down, Return") << BoxPick::OpenListReturn << "Anka";
}

void PicksTest::aliasPicks()
{
    QFETCH(BoxPick, pick);
    QFETCH(QString, aliasText);

    Main *main = openLoaded();
    auto *aliases = controlOf<QComboBox>(main, "cmbAlias");
    // Down from the shown first alias onto the next; the other rows type over it first.
    if (pick == BoxPick::ArrowDown)
        aliases->setCurrentIndex(0);
    typeInto(main, "txtNickname", "edited");
    if (pick != BoxPick::ArrowDown)
        typeInto(main, "cmbAlias", "Zed");
    switch (pick) {
    case BoxPick::ShownItemFromList:
        pickFromOpenList(aliases, "Nan");
        break;
    case BoxPick::OtherItemFromList:
        pickFromOpenList(aliases, "Anka");
        break;
    case BoxPick::ArrowDown:
        QTest::keyClick(aliases, Qt::Key_Down);
        break;
    case BoxPick::OpenListReturn:
    case BoxPick::OpenListEnter:
    case BoxPick::OpenListReturnRead:
        pickFromListByKeys(aliases, pick);
        break;
    }
    // A pick of an alias changes only the box's text.
    QCOMPARE(aliases->currentText(), aliasText);
    QCOMPARE(controlOf<QLineEdit>(main, "txtNickname")->text(), QString("edited"));
    QCOMPARE(controlOf<QComboBox>(main, "cmbName")->currentText(), QString("Ann"));
}

// Load List puts the stored colours back; the swatch picked before then picks its colour again.
void PicksTest::swatchPickedAgainAfterLoadList()
{
    Main *main = openLoaded();
    chooseMenuEntry(main, "B1", "B2");
    QWidget *palette = nullptr;
    QTRY_VERIFY((palette = shownWindows("frmEditColors").value(0)) != nullptr);
    auto *swatch = controlOf<QPushButton>(palette, "Command60");
    QWidget *label = controlOf(main, "lblName");
    const ColorValue stored = backColor(label);
    QTest::mouseClick(swatch, Qt::LeftButton);
    const ColorValue picked = backColor(label);
    QCOMPARE_NE(picked, stored);
    QTest::mouseClick(controlOf<QPushButton>(main, "cmdLoadList"), Qt::LeftButton);
    QCOMPARE(backColor(label), stored);
    // The palette tells assistive tools which swatch stands for the colour shown: the stored red.
    QVERIFY(!swatch->isChecked());
    QVERIFY(controlOf<QPushButton>(palette, "Command57")->isChecked());
    QTest::mouseClick(swatch, Qt::LeftButton);
    QCOMPARE(backColor(label), picked);
    QVERIFY(swatch->isChecked());
}

void PicksTest::failedNamePickReportedOnce_data()
{
    QTest::addColumn<BoxPick>("pick");

    QTest::newRow("another name, from the open list") << BoxPick::OtherItemFromList;
    QTest::newRow("Down onto the next name") << BoxPick::ArrowDown;
    QTest::newRow("Alt+Down, Down, Return") << BoxPick::OpenListReturn;
    QTest::newRow("Alt+Down, Down, Enter") << BoxPick::OpenListEnter;
    QTest::newRow("Alt+Down, Down, Return, a screen reader on") << BoxPick::OpenListReturnRead;
}

// A pick of a name reads the list that txtList names; where it is missing the pick fails, and the
// user is told so once, however the pick was made.
void PicksTest::failedNamePickReportedOnce()
{
    QFETCH(BoxPick, pick);

    Main *main = openLoaded();
    typeInto(main, "txtList", "Nope");
    auto *names = controlOf<QComboBox>(main, "cmbName");
    names->setFocus();
    // Either item from the list is a pick that fails: the list file is not there.
    const QStringList messages = answerEveryMessageBox([&] { pickInBox(names, pick, QStringLiteral("Bob")); });
    QCOMPARE(messages, QStringList{QStringLiteral("File not found: \"Nope\"")});
}

QTEST_MAIN(PicksTest)
#include "tst_picks.moc"
