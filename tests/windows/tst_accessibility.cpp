/*
 * Opens the program's windows one at a time and asks Qt's accessibility layer what it would tell a
 * screen reader, then drives the keyboard to see where Tab goes. Every test function, and every
 * data row of it, gets its own working folder and main window, made before it runs and destroyed
 * after it. Names and roles are read through QAccessible rather than from widget properties, so a
 * name that Qt derives by itself counts too. The swatch test also compares the spoken colour with
 * grabbed pixels.
 */
#include <QAccessible>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

#include "tests/windows/programwindow.h"

// What a screen reader hears: each control's accessible name and role, and the order in which Tab reaches them.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlName_data();
    void controlName();
    void everyFocusableControlNamed_data();
    void everyFocusableControlNamed();
    void swatchNamesItsColour();
    void tabOrder_data();
    void tabOrder();

private:
    // Owns the opened window as well, so widget pointers taken from it are good only until
    // cleanup. It remembers just the latest window: open one per test.
    std::unique_ptr<ProgramWindows> m_windows;
};

namespace {

QString accessibleText(QWidget *widget)
{
    // Qt owns the interface, so it must not be deleted here. A widget without one yields an empty
    // name and so counts as unnamed.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QAccessible::Role accessibleRole(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->role() : QAccessible::NoRole;
}

// Spelling matters: makeSecondaryWindow answers an unknown name with frmNotes, so a mistyped entry
// would test that window instead.
const QStringList kWindows = {QStringLiteral("Main"), QStringLiteral("frmEditColors"), QStringLiteral("frmSearch")};

// Both ends are included: swatches(1, 96) runs from Command1 to Command96.
QStringList swatches(int first, int last)
{
    QStringList names;
    for (int number = first; number <= last; ++number)
        names << QStringLiteral("Command%1").arg(number);
    return names;
}

} // namespace

void AccessibilityTest::init()
{
    m_windows = std::make_unique<ProgramWindows>();
}

void AccessibilityTest::cleanup()
{
    // Without this, the assignment in init would build the new windows before destroying the old
    // ones, and two main windows would exist at once.
    m_windows.reset();
}

void AccessibilityTest::controlName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    const struct
    {
        const char *control;
        const char *name;
        QAccessible::Role role;
    } mainControls[] = {
        {"cmbName", "Name", QAccessible::ComboBox},
        {"txtNickname", "Nickname", QAccessible::EditableText},
        {"txtHeight", "Height", QAccessible::EditableText},
        {"txtWeight", "Weight", QAccessible::EditableText},
        {"txtPhone", "Phone #", QAccessible::EditableText},
        {"txtEmail", "Email", QAccessible::EditableText},
        {"txtDescription", "Description", QAccessible::EditableText},
        {"txtLocation", "Location", QAccessible::EditableText},
        {"cmbAlias", "Alias'", QAccessible::ComboBox},
        {"txtList", "List", QAccessible::EditableText},
        {"File1", "Lists", QAccessible::List},
        {"cmdAddName", "Add Name", QAccessible::Button},
        {"cmdDeleteName", "Del Name", QAccessible::Button},
        {"cmdDeleteAlias", "Delete Alias", QAccessible::Button},
        {"cmdAddAlias", "Add Alias", QAccessible::Button},
        {"cmdAddList", "Add List", QAccessible::Button},
        {"cmdLoadList", "Load List", QAccessible::Button},
    };
    // The tag is built printf-style, as in "Main cmbName".
    for (const auto &control : mainControls)
        QTest::addRow("Main %s", control.control) << "Main" << control.control << control.name << control.role;

    // One swatch from each grid: 15 lies in the background half (1 to 48), 57 in the label half
    // (49 to 96).
    QTest::newRow("frmEditColors Command15 orange background")
        << "frmEditColors"
        << "Command15"
        << "Background colour: orange (#FF8000)" << QAccessible::Button;
    QTest::newRow("frmEditColors Command57 red labels") << "frmEditColors"
                                                        << "Command57"
                                                        << "Label colour: red (#FF0000)" << QAccessible::Button;
    QTest::newRow("frmSearch txtSName") << "frmSearch"
                                        << "txtSName"
                                        << "Name" << QAccessible::EditableText;
    QTest::newRow("frmSearch txtSAlias") << "frmSearch"
                                         << "txtSAlias"
                                         << "Alias" << QAccessible::EditableText;
    QTest::newRow("frmSearch cmdSearch") << "frmSearch"
                                         << "cmdSearch"
                                         << "Search" << QAccessible::Button;
}

void AccessibilityTest::controlName()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);

    auto *widget = m_windows->open(window)->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(accessibleText(widget), name);
    QCOMPARE(accessibleRole(widget), role);
}

void AccessibilityTest::everyFocusableControlNamed_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &window : kWindows)
        QTest::newRow(qPrintable(window)) << window;
}

// A control that Tab can reach but that has no name is announced as nothing at all.
void AccessibilityTest::everyFocusableControlNamed()
{
    QFETCH(QString, window);

    QWidget *shown = m_windows->open(window);
    QStringList unnamed;
    // Popups such as a combo box's list are windows of their own, outside the Tab chain.
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        // The test is on the Tab bit, so StrongFocus passes and ClickFocus does not. A widget with
        // a focus proxy hands its focus on, as a combo box's inner line edit does, and the proxy
        // is checked in its place.
        if (widget->window() == shown && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
            accessibleText(widget).isEmpty())
            unnamed << widget->objectName() + QLatin1Char(' ') + QLatin1String(widget->metaObject()->className());
    }
    // Comparing the joined text makes a failure show all the unnamed controls at once, with their
    // classes in case the objectName is empty too.
    QCOMPARE(unnamed.join(QStringLiteral(", ")), QString());
}

// Each swatch names the colour that its face really shows, in the same words in both grids, and no two
// swatches of a grid sound alike.
void AccessibilityTest::swatchNamesItsColour()
{
    QWidget *palette = m_windows->open(QStringLiteral("frmEditColors"));
    QVERIFY(showActive(palette));
    // "Background colour: orange (#FF8000)" is captured as Background, orange and #FF8000. The
    // anchors reject any extra words, and lower-case hex digits do not match.
    const QRegularExpression pattern(QStringLiteral("^(Background|Label) colour: ([a-z ]+) \\((#[0-9A-F]{6})\\)$"));
    QSet<QString> upperNames;
    for (int number = 1; number <= 96; ++number) {
        auto *swatch = palette->findChild<QPushButton *>(QStringLiteral("Command%1").arg(number));
        QVERIFY(swatch);
        const QRegularExpressionMatch match = pattern.match(accessibleText(swatch));
        QVERIFY2(match.hasMatch(), qPrintable(accessibleText(swatch)));
        QCOMPARE(match.captured(1), number <= 48 ? QStringLiteral("Background") : QStringLiteral("Label"));
        const QImage face = swatch->grab().toImage();
        // The middle is taken from the image's own size, so it holds on scaled screens too.
        // QColor::name() gives lower-case hex, hence toUpper().
        QCOMPARE(match.captured(3), face.pixelColor(face.width() / 2, face.height() / 2).name().toUpper());
        if (number <= 48) {
            upperNames.insert(match.captured(2));
        } else {
            // Command49 pairs with Command1 and Command96 with Command48. The twin was already
            // checked in an earlier round, so it exists. Only the text after the colon is
            // compared, since the first word differs between the grids.
            auto *twin = palette->findChild<QPushButton *>(QStringLiteral("Command%1").arg(number - 48));
            QCOMPARE(accessibleText(twin).section(QLatin1Char(':'), 1), accessibleText(swatch).section(':', 1));
        }
    }
    // The set drops repeated words, so a smaller size means two swatches share a name. The lower
    // grid needs no set of its own, because each of its names equals its twin's.
    QCOMPARE(upperNames.size(), 48);
}

void AccessibilityTest::tabOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("Main") << "Main" << QStringList{"cmbName",       "txtNickname",    "txtHeight",      "txtWeight",
                                                   "txtPhone",      "txtEmail",       "txtDescription", "txtLocation",
                                                   "cmbAlias",      "txtList",        "File1",          "cmdAddName",
                                                   "cmdDeleteName", "cmdDeleteAlias", "cmdAddAlias",    "cmdAddList",
                                                   "cmdLoadList",   "Picture1"};
    QTest::newRow("frmEditColors") << "frmEditColors" << swatches(1, 96);
    QTest::newRow("frmSearch") << "frmSearch" << QStringList{"txtSName", "txtSAlias", "cmdSearch"};
}

// The window opens with the focus on the first control; Tab then visits every control once, in order, and
// comes back to the first.
void AccessibilityTest::tabOrder()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);

    // The window must be active first: otherwise the application may have no focus widget to send
    // the keys to.
    QVERIFY(showActive(m_windows->open(window)));
    QStringList visited{focusedControl()};
    // One press for each control gives one entry more than order has. For frmSearch, three presses
    // record txtSName, txtSAlias, cmdSearch and txtSName again.
    for (qsizetype step = 0; step < order.size(); ++step) {
        // The focus widget is asked for anew each time, since the previous Tab moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusedControl();
    }
    QCOMPARE(visited, order + QStringList{order.first()});
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
