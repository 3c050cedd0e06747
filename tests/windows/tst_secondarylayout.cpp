/*
 * Compares the secondary windows with tables of expected captions, window flags, pixel geometry,
 * colours and tab order. Each _data function fills the rows for the test of the same name, which
 * builds a new window per row with makeSecondaryWindow and checks it. The controls test looks its
 * widget up with findControl, reads it with controlText and turns the expected Back into a colour
 * with backColor. The logo has no row of its own and is checked on a frmAbout built directly.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "tests/common/workingfoldertest.h"
#include "tests/windows/secondarywindows.h"

namespace {

// The background expected of a label. None goes with buttons and line edits, whose background is
// not compared.
enum class Back
{
    None,
    White,
    Grey,
    ButtonFace,
};

// The widget of window whose objectName is key or, for a label without a name, whose text is key.
QWidget *findControl(QWidget *window, const QString &key)
{
    // A name wins over a text, so a label's text is tried only when no widget has key as its
    // objectName. Among labels with equal texts the first one found is returned.
    if (auto *named = window->findChild<QWidget *>(key))
        return named;
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->text() == key)
            return label;
    return nullptr;
}

// control must be a label, a push button or a line edit. The last cast is used without a check, so
// a table row for another kind of widget needs its own branch here first.
QString controlText(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QPushButton *>(control))
        return button->text();
    return qobject_cast<QLineEdit *>(control)->text();
}

QColor backColor(Back back)
{
    switch (back) {
    case Back::White:
        return QColor(0xFF, 0xFF, 0xFF);
    case Back::Grey:
        return QColor(0xE0, 0xE0, 0xE0);
    case Back::ButtonFace:
        // Depends on the desktop's palette, so it is read at the time of the comparison instead of
        // standing in the table as a number.
        return QApplication::palette().color(QPalette::Button);
    case Back::None:
        break;
    }
    // An invalid colour, which equals no real background: a label row given None by mistake fails.
    return {};
}

// The macro has to expand to a string literal, as QStringLiteral takes nothing else.
const QString kContactAddress = QStringLiteral(QUORVANE_CONTACT_EMAIL);

} // namespace

class SecondaryLayoutTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void windows_data();
    void windows();
    void controls_data();
    void controls();
    void aboutShowsLogoUnscaled();
    void focusAndTabOrder_data();
    void focusAndTabOrder();
};

// The client areas are the layouts' twips at 15 to the pixel. For frmSearch, twipRect(3855, 3090,
// 4680, 4515) in tst_screenplace.cpp gives 3855 / 15 = 257, 3090 / 15 = 206, 4680 / 15 = 312 and
// 4515 / 15 = 301. sizable decides the minimize and maximize buttons, the maximum size and the
// outcome of the resize.
void SecondaryLayoutTest::windows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("clientArea");
    QTest::addColumn<bool>("sizable");

    QTest::newRow("search") << "frmSearch"
                            << "Search..." << QRect(257, 206, 312, 301) << true;
    QTest::newRow("help") << "frmHelp"
                          << "Help..." << QRect(218, 155, 377, 404) << false;
    QTest::newRow("about") << "frmAbout"
                           << "About..." << QRect(274, 252, 249, 182) << false;
    QTest::newRow("notes") << "frmNotes"
                           << "Notes..." << QRect(245, 275, 312, 206) << false;
}

void SecondaryLayoutTest::windows()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, clientArea);
    QFETCH(bool, sizable);

    // Not owned by a smart pointer, because the window is expected to delete itself when closed
    // below.
    QPointer<QWidget> window = makeSecondaryWindow(name, folder().dir());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->objectName(), name);
    QCOMPARE(window->windowTitle(), caption);
    // geometry() leaves out the window's frame, so it is the client area that is compared.
    QCOMPARE(window->geometry(), clientArea);
    QCOMPARE(window->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window->windowIcon().availableSizes().contains(QSize(32, 32)), true);
    QCOMPARE(window->windowType(), Qt::Tool);
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint), true);
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowTitleHint), true);
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), sizable);
    QCOMPARE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), sizable);
    QCOMPARE(window->maximumSize(), sizable ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : clientArea.size());

    // A sizable window keeps every control where it stands.
    const QList<QWidget *> controls = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QList<QRect> before;
    for (QWidget *control : controls)
        before.append(control->geometry());
    // The maximum size bounds resize(): frmSearch grows from 312 x 301 to 412 x 401, while frmHelp
    // stays at 377 x 404.
    window->resize(clientArea.size() + QSize(100, 100));
    QCOMPARE(window->size(), sizable ? clientArea.size() + QSize(100, 100) : clientArea.size());
    // Text surfaces and scroll bars are exempt from the rule that controls stay put.
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (!qobject_cast<TextSurface *>(controls[i]) && !qobject_cast<QScrollBar *>(controls[i]))
            QCOMPARE(controls[i]->geometry(), before[i]);

    // Closing discards the window, so that the next showing is a fresh one.
    window->close();
    // The deletion may need another turn of the event loop, so the check is repeated until the
    // QPointer is null.
    QTRY_VERIFY(window.isNull());
}

// For a label, key is its text, and for the other controls their objectName. back and alignment
// are compared for labels only, so the other rows carry None and 0. A line edit's accessible name
// is the text of the label beside it: txtSName is "Name".
void SecondaryLayoutTest::controls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Back>("back");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("accessibleName");

    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int centre = Qt::AlignCenter;
    const QString none;

    QTest::newRow("search heading") << "frmSearch"
                                    << "Search for what?..." << QRect(8, 8, 297, 17) << "Search for what?..."
                                    << Back::ButtonFace << left << none;
    QTest::newRow("search name label") << "frmSearch"
                                       << "Name" << QRect(8, 32, 49, 17) << "Name" << Back::ButtonFace << left << none;
    QTest::newRow("txtSName") << "frmSearch"
                              << "txtSName" << QRect(64, 32, 185, 19) << "" << Back::None << 0 << "Name";
    QTest::newRow("search alias label") << "frmSearch"
                                        << "Alias" << QRect(8, 56, 49, 17) << "Alias" << Back::ButtonFace << left
                                        << none;
    QTest::newRow("txtSAlias") << "frmSearch"
                               << "txtSAlias" << QRect(64, 56, 185, 19) << "" << Back::None << 0 << "Alias";
    QTest::newRow("search cmdSearch") << "frmSearch"
                                      << "cmdSearch" << QRect(256, 32, 49, 41) << "Search" << Back::None << 0
                                      << "Search";

    QTest::newRow("help heading") << "frmHelp"
                                  << "Help Topics" << QRect(8, 8, 361, 17) << "Help Topics" << Back::ButtonFace << left
                                  << none;
    // The five buttons start 72 pixels apart but are 73 wide, so neighbours share a pixel column:
    // cmdLists covers x from 8 to 80, and cmdNames begins at 80.
    QTest::newRow("cmdLists") << "frmHelp"
                              << "cmdLists" << QRect(8, 24, 73, 25) << "Lists" << Back::None << 0 << "Lists";
    QTest::newRow("cmdNames") << "frmHelp"
                              << "cmdNames" << QRect(80, 24, 73, 25) << "Names" << Back::None << 0 << "Names";
    QTest::newRow("cmdAlias") << "frmHelp"
                              << "cmdAlias" << QRect(152, 24, 73, 25) << "Alias'" << Back::None << 0 << "Alias'";
    QTest::newRow("cmdColors") << "frmHelp"
                               << "cmdColors" << QRect(224, 24, 73, 25) << "Colors" << Back::None << 0 << "Colors";
    QTest::newRow("help cmdSearch") << "frmHelp"
                                    << "cmdSearch" << QRect(296, 24, 73, 25) << "Search" << Back::None << 0 << "Search";

    QTest::newRow("about title") << "frmAbout"
                                 << "Quorvane" << QRect(56, 8, 129, 25) << "Quorvane" << Back::White << centre << none;
    QTest::newRow("about version") << "frmAbout"
                                   << "Version 1.0" << QRect(72, 32, 97, 25) << "Version 1.0" << Back::White << centre
                                   << none;
    QTest::newRow("about date") << "frmAbout"
                                << "Sept 3, 2002" << QRect(72, 56, 97, 25) << "Sept 3, 2002" << Back::White << centre
                                << none;
    QTest::newRow("about credit") << "frmAbout"
                                  << "the Quorvane developers" << QRect(72, 80, 97, 25) << "the Quorvane developers"
                                  << Back::White << centre << none;

    const QStringList notes = {
        "Version 1.0 -- Known Bugs",
        "--There is a bug that may cause a 'File not found' or another",
        "  similar error when the Search feature is used.",
        "--Keep all files in the same folder or else many errors and/or",
        "  lost files can occur.",
        "Problems, comments or suggestions?",
        "Please write to " + kContactAddress,
    };
    const int notesTops[] = {8, 24, 40, 88, 104, 168, 184};
    const Back notesBacks[] = {Back::Grey, Back::White, Back::White, Back::White, Back::White, Back::Grey, Back::Grey};
    for (qsizetype i = 0; i < notes.size(); ++i)
        QTest::addRow("notes line %d", int(i + 1))
            << "frmNotes" << notes[i] << QRect(8, notesTops[i], 297, 17) << notes[i] << notesBacks[i] << left << none;
}

void SecondaryLayoutTest::controls()
{
    QFETCH(QString, window);
    QFETCH(QString, key);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(Back, back);
    QFETCH(int, alignment);
    QFETCH(QString, accessibleName);

    // The window is never shown or closed here, so the unique_ptr stays its owner and deletes it.
    std::unique_ptr<QWidget> shown(makeSecondaryWindow(window, folder().dir()));
    QWidget *control = findControl(shown.get(), key);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(controlText(control), text);
    QCOMPARE(control->accessibleName(), accessibleName);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // Without the automatic fill the label would not paint the palette colour compared next.
        QCOMPARE(label->autoFillBackground(), true);
        QCOMPARE(label->palette().color(QPalette::Window), backColor(back));
        QCOMPARE(int(label->alignment()), alignment);
    }
}

void SecondaryLayoutTest::aboutShowsLogoUnscaled()
{
    // On the stack, so it must not be closed here: closing deletes the window, as windows()
    // checks.
    frmAbout window;
    QLabel *logo = nullptr;
    // The logo is recognised by its pixmap; if several labels had one, the last would be taken.
    for (QLabel *label : window.findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            logo = label;
    QVERIFY(logo);
    QCOMPARE(logo->geometry(), QRect(56, 112, 129, 65));
    // In device-independent pixels, so the size holds at any scale factor. The pixmap is 70 high
    // in a label of 65; unscaled and aligned to the top, it loses its lowest rows rather than
    // shrinking.
    QCOMPARE(logo->pixmap().deviceIndependentSize().toSize(), QSize(126, 70));
    QCOMPARE(logo->hasScaledContents(), false);
    QCOMPARE(int(logo->alignment()), int(Qt::AlignLeft | Qt::AlignTop));
}

// The first name is the control with the initial focus. It is repeated at the end to check that
// Tab wraps round: three controls in frmSearch make four entries.
void SecondaryLayoutTest::focusAndTabOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("search") << "frmSearch" << QStringList{"txtSName", "txtSAlias", "cmdSearch", "txtSName"};
    QTest::newRow("help") << "frmHelp"
                          << QStringList{"cmdLists", "cmdNames", "cmdAlias", "cmdColors", "cmdSearch", "cmdLists"};
}

void SecondaryLayoutTest::focusAndTabOrder()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);

    std::unique_ptr<QWidget> shown(makeSecondaryWindow(window, folder().dir()));
    shown->show();
    QApplication::setActiveWindow(shown.get());
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    // Focus may settle a little after activation, so the first check is retried.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to the widget focused now, so each step starts where the last one ended. In
        // frmSearch the third Tab leads from cmdSearch back to txtSName.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
}

QTEST_MAIN(SecondaryLayoutTest)
#include "tst_secondarylayout.moc"
