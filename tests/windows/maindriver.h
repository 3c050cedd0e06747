#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "organizer/mainwindowstate.h"
#include "tests/common/listbuilder.h"
#include "windows/mainwindow.h"

// Drives the real main window in tests: finds its controls, reads what they show, and chooses
// menu entries and answers message boxes the way a user does.

template <typename Control = QWidget>
Control *controlOf(const QWidget *window, const QString &name)
{
    return window->findChild<Control *>(name);
}

// What the window's controls show, read from the widgets themselves.
inline MainWindowState shownState(const Main *main)
{
    const auto box = [main](const char *name) {
        auto *combo = controlOf<QComboBox>(main, QString::fromLatin1(name));
        ComboBoxState state{combo->currentText(), {}};
        for (int i = 0; i < combo->count(); ++i)
            state.items << combo->itemText(i);
        return state;
    };
    const auto text = [main](const char *name) {
        return controlOf<QLineEdit>(main, QString::fromLatin1(name))->text();
    };
    MainWindowState state;
    state.txtList = text("txtList");
    state.cmbName = box("cmbName");
    state.cmbAlias = box("cmbAlias");
    for (int i = 0; i < kDetailCount; ++i)
        state.*MainWindowState::kDetailBoxes[i] = text(MainWindowState::kDetailBoxNames[i]);
    return state;
}

// Ann in slot 1 with two aliases, Bob in slot 2 with one; stored in orange and red.
inline ListBuilder examplePeople()
{
    ListBuilder people;
    people.colors(0x000080FF, 0x000000FF)
        .name(1, "Ann")
        .details(1, {"Annie", "170", "60", "555-1", "ann@example.org", "tall", "Oslo"})
        .alias(1, 1, "Nan")
        .alias(1, 2, "Anka")
        .name(2, "Bob")
        .details(2, {"Bobby", "180", "80", "555-2", "bob@example.org", "short", "Rome"})
        .alias(2, 1, "Rob");
    return people;
}

// The text field of a text box, or of an editable combo box.
inline QLineEdit *textFieldOf(QWidget *control)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(control);
}

// Clicks into the window's control, as a user does, and types text over what it held.
inline void typeInto(const QWidget *window, const QString &control, const QString &text)
{
    QWidget *box = controlOf(window, control);
    QLineEdit *field = textFieldOf(box);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    // An editable combo box holds the focus for its text field.
    QCOMPARE(QApplication::focusWidget(), box);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

inline QColor pixelOf(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

// The colour the window's client area shows where no control covers it.
inline QColor shownWindowColor(const Main *main)
{
    return pixelOf(main->centralWidget(), QPoint(400, 100));
}

inline QColor shownLabelColor(const QWidget *window, const QString &label)
{
    return pixelOf(controlOf(window, label), QPoint(1, 1));
}

inline const QStringList kLabelNames = {"lblName",  "lblNickname", "lblHeight", "lblWeight",      "lblPhone",
                                        "lblEmail", "lblAlias",    "lblList",   "lblDescription", "lblLocation"};

// The menu commands that open the secondary windows: the row's caption, the menu and entry object
// names, and the window's objectName.
struct WindowCommand
{
    const char *caption;
    const char *menu;
    const char *entry;
    const char *window;
};
inline constexpr WindowCommand kWindowCommands[] = {
    {"Edit > Colors", "B1", "B2", "frmEditColors"}, {"Tools > Search", "D1", "D2", "frmSearch"},
    {"Help > Help", "C1", "C2", "frmHelp"},         {"Help > Notes", "C1", "C4", "frmNotes"},
    {"Help > About", "C1", "C3", "frmAbout"},
};

// One data row a menu command, in the columns menu, entry and window.
inline void addWindowCommandRows()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    for (const WindowCommand &command : kWindowCommands)
        QTest::newRow(command.caption) << command.menu << command.entry << command.window;
}

// Opens menu in the menu bar and clicks entry in it.
inline void chooseMenuEntry(Main *main, const QString &menu, const QString &entry)
{
    auto *popup = controlOf<QMenu>(main, menu);
    QMenuBar *bar = main->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(popup->menuAction()).center());
    QTRY_VERIFY(popup->isVisible());
    QAction *action = popup->findChild<QAction *>(entry);
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
}

// Runs action; a message box that it opens is read and answered with its OK button. Returns the
// box's text, or an empty text when none opened.
template <typename Action>
QString answerMessageBox(Action action)
{
    QString text;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    });
    poll.start();
    action();
    return text;
}

// The visible top-level windows of that objectName.
inline QWidgetList shownWindows(const QString &name)
{
    QWidgetList shown;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            shown << window;
    return shown;
}

// Chooses the menu entry that opens the window of that objectName, and waits until exactly one is
// shown and active. Returns it, or null when it did not come.
inline QPointer<QWidget> openFromMenu(Main *main, const QString &menu, const QString &entry, const QString &window)
{
    chooseMenuEntry(main, menu, entry);
    QPointer<QWidget> shown;
    const bool active = QTest::qWaitFor([&] {
        const QWidgetList windows = shownWindows(window);
        shown = windows.size() == 1 ? windows.first() : nullptr;
        return shown && QApplication::activeWindow() == shown;
    });
    return active ? shown : nullptr;
}

// Discards every window that a test left, so that the next test starts with none.
inline void discardWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!window->parentWidget())
            window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
