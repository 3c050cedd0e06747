/*
 * Checks what a screen reader is told about the program's windows, by asking Qt's accessibility
 * interfaces for names, roles, states, relations and text, and by sending key presses and clicks.
 * Qt Test runs a test once for each row of its _data partner, or once if it has none, and builds
 * the fixture anew each time, so nothing opened, picked or written in one run reaches the next.
 * Most tests open a window by objectName through the fixture, find its controls by objectName too,
 * and compare the answers with the row. The combo box test instead makes its own main window over
 * a folder that already holds a list.
 */
#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

#include "tests/common/listbuilder.h"
#include "tests/windows/maindriver.h"
#include "tests/windows/programwindow.h"
#include "windows/textsurface.h"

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
    void roleOfWindowsAndLines_data();
    void roleOfWindowsAndLines();
    void labelOfControl_data();
    void labelOfControl();
    void comboBoxKeepsItsName();
    void searchHitsReadAndScrolledByKeys_data();
    void searchHitsReadAndScrolledByKeys();
    void helpTopicCheckedAndRead();
    void swatchOfShownColourChecked();

private:
    // Owns the working folder, the main window and the window under test for one run. Its
    // destructor deletes the windows before the folder member goes, so widget pointers taken from
    // it must not outlive the run.
    std::unique_ptr<ProgramWindows> m_windows;
};

namespace {

// Gives an empty string both for a widget without an interface and for one with an empty name.
// everyFocusableControlNamed counts either as unnamed.
QString accessibleText(QWidget *widget)
{
    // Qt keeps the interface in its own cache and frees it with the widget, so it must not be
    // deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Falls back to NoRole, which no row expects, so a widget without an interface fails the
// comparison instead of crashing the test.
QAccessible::Role accessibleRole(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->role() : QAccessible::NoRole;
}

// Windows whose controls are searched for missing names, one row each.
const QStringList kWindows = {QStringLiteral("Main"), QStringLiteral("frmEditColors"), QStringLiteral("frmSearch")};

// Object names of the palette's swatches, both ends included: swatches(1, 96) runs from Command1
// to Command96. If first is above last, the list is empty.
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
    // Runs before each row, not just once for the class, so every row starts with an empty palette
    // pick and a new folder.
    m_windows = std::make_unique<ProgramWindows>();
}

void AccessibilityTest::cleanup()
{
    // Runs also after a row that failed, where QVERIFY or QCOMPARE left the test function early,
    // so the windows are gone before the next row opens its own.
    m_windows.reset();
}

void AccessibilityTest::controlName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    // The name is what is heard, not the objectName: cmdDeleteName is read as "Del Name" and File1
    // as "Lists". Text and punctuation are compared exactly, as in "Alias'" and "Phone #".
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
    for (const auto &control : mainControls)
        QTest::addRow("Main %s", control.control) << "Main" << control.control << control.name << control.role;

    // One swatch from each grid. Swatches 1 to 48 set the background and 49 to 96 the labels, so
    // Command57 lies in the lower grid, in the same place as Command9 (57 - 48) in the upper.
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

    // The search goes through all descendants and gives null for an unknown name, which the check
    // below turns into a failure before the widget is used.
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
        // The policy is tested by bit, so StrongFocus counts as reachable by Tab while ClickFocus
        // alone does not. A widget with a focus proxy passes its focus on, as the line edit inside
        // an editable combo box does, so it is the proxy that needs the name.
        if (widget->window() == shown && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
            accessibleText(widget).isEmpty())
            unnamed << widget->objectName() + QLatin1Char(' ') + QLatin1String(widget->metaObject()->className());
    }
    // Comparing the joined list with an empty string puts every unnamed control into one failure
    // message, instead of stopping at the first.
    QCOMPARE(unnamed.join(QStringLiteral(", ")), QString());
}

// Each swatch names the colour that its face really shows, in the same words in both grids, and no two
// swatches of a grid sound alike.
void AccessibilityTest::swatchNamesItsColour()
{
    QWidget *palette = m_windows->open(QStringLiteral("frmEditColors"));
    QVERIFY(showActive(palette));
    // Captures the grid, the colour word and the hex value: "Background colour: orange (#FF8000)"
    // gives "Background", "orange" and "#FF8000". The hex digits must be capitals.
    const QRegularExpression pattern(QStringLiteral("^(Background|Label) colour: ([a-z ]+) \\((#[0-9A-F]{6})\\)$"));
    QSet<QString> upperNames;
    for (int number = 1; number <= 96; ++number) {
        auto *swatch = palette->findChild<QPushButton *>(QStringLiteral("Command%1").arg(number));
        QVERIFY(swatch);
        const QRegularExpressionMatch match = pattern.match(accessibleText(swatch));
        QVERIFY2(match.hasMatch(), qPrintable(accessibleText(swatch)));
        QCOMPARE(match.captured(1), number <= 48 ? QStringLiteral("Background") : QStringLiteral("Label"));
        const QImage face = swatch->grab().toImage();
        // The middle of the face is read, away from the border. QColor::name() writes small
        // letters, such as "#ff8000", hence toUpper().
        QCOMPARE(match.captured(3), face.pixelColor(face.width() / 2, face.height() / 2).name().toUpper());
        // The upper grid comes first in the loop and collects its colour words; each lower swatch
        // is then held against its twin 48 places before, so 49 is compared with 1 and 96 with 48.
        if (number <= 48) {
            upperNames.insert(match.captured(2));
        } else {
            auto *twin = palette->findChild<QPushButton *>(QStringLiteral("Command%1").arg(number - 48));
            // Takes everything after the first colon, such as " orange (#FF8000)", because the
            // words before it differ between the grids by design.
            QCOMPARE(accessibleText(twin).section(QLatin1Char(':'), 1), accessibleText(swatch).section(':', 1));
        }
    }
    // The set drops duplicates, so 48 entries mean that no two upper swatches share a word. The
    // lower grid follows from the twin comparison.
    QCOMPARE(upperNames.size(), 48);
}

void AccessibilityTest::tabOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");

    // The names are those that focusedControl() reports, so a combo box stands here under its own
    // name and not under that of its inner line edit.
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

    QVERIFY(showActive(m_windows->open(window)));
    // Recorded before any key is pressed, so the first entry proves where the focus is when the
    // window opens.
    QStringList visited{focusedControl()};
    // One press for each control gives one entry more than there are controls. For frmSearch three
    // presses give txtSName, txtSAlias, cmdSearch and txtSName again, which also proves that the
    // chain closes.
    for (qsizetype step = 0; step < order.size(); ++step) {
        // The receiver is asked for anew at each step, since the press before has moved the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusedControl();
    }
    QCOMPARE(visited, order + QStringList{order.first()});
}

void AccessibilityTest::roleOfWindowsAndLines_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");

    // An empty control name stands for the window itself.
    QTest::newRow("Main") << "Main" << QString() << QAccessible::Window;
    // These names must be spelt exactly, because makeSecondaryWindow returns a frmNotes for any
    // name it does not know.
    for (const char *window : {"frmEditColors", "frmSearch", "frmHelp", "frmAbout", "frmNotes"})
        QTest::addRow("%s", window) << window << QString() << QAccessible::Dialog;
    QTest::newRow("Main Line1") << "Main"
                                << "Line1" << QAccessible::Separator;
    QTest::newRow("Main lblName") << "Main"
                                  << "lblName" << QAccessible::StaticText;
}

// The tool windows are dialogs, not bare areas; the rule across the main window is a separator.
void AccessibilityTest::roleOfWindowsAndLines()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);

    QWidget *shown = m_windows->open(window);
    QWidget *widget = control.isEmpty() ? shown : shown->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(accessibleRole(widget), role);
}

void AccessibilityTest::labelOfControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");

    // In the palette one label serves a whole grid: Command1 and Command30 share "Background
    // Color", while Command96 belongs to the other grid.
    const struct
    {
        const char *window;
        const char *control;
        const char *label;
    } rows[] = {
        {"Main", "cmbName", "Name"},
        {"Main", "txtNickname", "Nickname"},
        {"Main", "txtHeight", "Height"},
        {"Main", "txtWeight", "Weight"},
        {"Main", "txtPhone", "Phone #"},
        {"Main", "txtEmail", "Email"},
        {"Main", "txtDescription", "Description"},
        {"Main", "txtLocation", "Location"},
        {"Main", "cmbAlias", "Alias'"},
        {"Main", "txtList", "List"},
        {"frmSearch", "txtSName", "Name"},
        {"frmSearch", "txtSAlias", "Alias"},
        {"frmEditColors", "Command1", "Background Color"},
        {"frmEditColors", "Command30", "Background Color"},
        {"frmEditColors", "Command96", "Label Color"},
    };
    for (const auto &row : rows)
        QTest::addRow("%s %s", row.window, row.control) << row.window << row.control << row.label;
}

// Each control is labelled by the label beside it, and that label says it is the control's.
void AccessibilityTest::labelOfControl()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, label);

    QWidget *widget = m_windows->open(window)->findChild<QWidget *>(control);
    QVERIFY(widget);
    QStringList labels;
    // Each pair holds a related interface first and the kind of relation second; the argument
    // limits the result to label relations.
    for (const auto &[related, kind] : QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label))
        labels << related->text(QAccessible::Name);
    // The whole list is compared, so a control with no label fails, and so does one with two.
    QCOMPARE(labels, QStringList{label});
}

// Whatever the name box shows, a reader hears "Name", and the name shown as its value.
void AccessibilityTest::comboBoxKeepsItsName()
{
    // Declared before the main window, so that it is destroyed after it.
    WorkingFolder folder;
    QVERIFY(folder.write("People.lst", examplePeople().bytes()));
    Main main(folder.dir());
    controlOf<QLineEdit>(&main, "txtList")->setText("People.lst");
    QTest::mouseClick(controlOf<QPushButton>(&main, "cmdLoadList"), Qt::LeftButton);
    auto *names = controlOf<QComboBox>(&main, "cmbName");
    // Proves that the list was loaded and its first name is shown; otherwise the checks of name
    // and value below would say nothing about a filled box.
    QCOMPARE(names->currentText(), QString("Ann"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(names);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Name"));
    QCOMPARE(accessible->text(QAccessible::Value), QString("Ann"));
    // The box has two accessible children, and the second, at index 1, must be its line edit, so
    // that a reader can get from the box to the text being edited.
    QCOMPARE(accessible->childCount(), 2);
    QCOMPARE(accessible->child(1)->object(), names->lineEdit());
}

void AccessibilityTest::searchHitsReadAndScrolledByKeys_data()
{
    // One row for each tab stop of the search window, since the scroll keys must work from all of
    // them.
    QTest::addColumn<QString>("focus");
    QTest::newRow("focus in the name box") << "txtSName";
    QTest::newRow("focus in the alias box") << "txtSAlias";
    QTest::newRow("focus on the button") << "cmdSearch";
}

// Every hit is a line of the results' text, its three items apart by tabs; the scroll keys move the
// results, and the caret with them, wherever the focus is, and leave the focus there.
void AccessibilityTest::searchHitsReadAndScrolledByKeys()
{
    QFETCH(QString, focus);

    // Thirty lists, each with one hit by name (Ann) and one by alias (Rob, which belongs to
    // Bobby), make 60 result lines, enough for the results to need scrolling.
    QList<QByteArray> entries;
    for (int number = 1; number <= 30; ++number) {
        const QString name = QStringLiteral("List%1").arg(number);
        // The alias is attached to entry 2, Bobby. The file carries the extension .lst, while the
        // register entry made from the same name does not.
        ListBuilder().name(1, "Ann").name(2, "Bobby").alias(2, 1, "Rob").writeTo(m_windows->dir(), name + ".lst");
        entries << name.toLatin1();
    }
    // The register names the lists to search, so it is written before the window is opened and the
    // search is started.
    QVERIFY(writeBytes(m_windows->dir().filePath("Lists.dat"), registerOf(entries)));
    QWidget *search = m_windows->open("frmSearch");
    QVERIFY(showActive(search));
    controlOf<QLineEdit>(search, "txtSName")->setText("Ann");
    controlOf<QLineEdit>(search, "txtSAlias")->setText("Rob");
    QTest::mouseClick(controlOf<QPushButton>(search, "cmdSearch"), Qt::LeftButton);

    QWidget *surface = search->findChild<TextSurface *>();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(surface);
    QAccessibleTextInterface *text = accessible->textInterface();
    // Null when an interface offers no text, so this must hold before the text is read.
    QVERIFY(text);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Search results"));
    QVERIFY(accessible->state().readOnly);
    const QStringList lines = text->text(0, text->characterCount()).split(u'\n');
    // Eight lines stand above the hits and each of the 30 lists adds two: 8 + 60 = 68. The column
    // heading is thus at index 7 and the first hit at index 8.
    QCOMPARE(lines.size(), 8 + 60);
    QCOMPARE(lines.at(7), QString("SEARCH RESULTS:   List / Name / Alias"));
    // A hit by name has "--" in the alias column; a hit by alias, as in the last line, shows the
    // name it belongs to as well.
    QCOMPARE(lines.at(8), QString("List1\tAnn\t--"));
    QCOMPARE(lines.last(), QString("List30\tBobby\tRob"));
    int start = 0;
    int end = 0;
    // Asks for the run of equal formatting around the last character. The end offset is exclusive,
    // so a run that reaches the end of the text ends at characterCount().
    text->attributes(text->characterCount() - 1, &start, &end);
    QVERIFY(start <= text->characterCount() - 1 && end == text->characterCount());

    QWidget *focused = controlOf(search, focus);
    focused->setFocus();
    // Retries while events are processed, as the change of focus need not be complete at once.
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    const int caretAtTop = text->cursorPosition();
    // The key goes to the focused control and not to the results, so the caret can move only if
    // the window passes the key on.
    QTest::keyClick(focused, Qt::Key_PageDown);
    const int caretAfterPage = text->cursorPosition();
    QCOMPARE_GT(caretAfterPage, caretAtTop);
    QTest::keyClick(focused, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE_GT(text->cursorPosition(), caretAfterPage);
    QTest::keyClick(focused, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(text->cursorPosition(), caretAtTop);
    // From the top, a page down and a page up must cancel out exactly.
    QTest::keyClick(focused, Qt::Key_PageDown);
    QTest::keyClick(focused, Qt::Key_PageUp);
    QCOMPARE(text->cursorPosition(), caretAtTop);
    QCOMPARE(QApplication::focusWidget(), focused);
}

// The button of the topic shown is checked and no other; the topic's lines are the text.
void AccessibilityTest::helpTopicCheckedAndRead()
{
    QWidget *help = m_windows->open("frmHelp");
    QVERIFY(showActive(help));
    // The objectNames of all topic buttons; each is clicked in turn in the same window, so from
    // the second on a click must also uncheck the button before it.
    const QStringList buttons{"cmdLists", "cmdNames", "cmdAlias", "cmdColors", "cmdSearch"};
    for (const QString &picked : buttons) {
        QTest::mouseClick(controlOf<QPushButton>(help, picked), Qt::LeftButton);
        QStringList checked;
        for (const QString &button : buttons) {
            const QAccessible::State state = QAccessible::queryAccessibleInterface(controlOf(help, button))->state();
            QVERIFY(state.checkable);
            if (state.checked)
                checked << button;
        }
        // A list of exactly one name proves both that the picked button is checked and that the
        // others are not.
        QCOMPARE(checked, QStringList{picked});
        QAccessibleInterface *topic = QAccessible::queryAccessibleInterface(help->findChild<TextSurface *>());
        const QString shown = topic->textInterface()->text(0, topic->textInterface()->characterCount());
        // The first four lines are empty and the heading, which starts with a blank, is the fifth.
        // value(4) gives an empty string if there is no such line, so a text that is too short
        // fails the check instead of reading out of range.
        QCOMPARE(shown.split(u'\n').mid(0, 4), QStringList(4, QString()));
        QVERIFY(shown.split(u'\n').value(4).startsWith(u' '));
    }
}

// The swatch of the colour the main window shows is checked in each grid; a pick moves it.
void AccessibilityTest::swatchOfShownColourChecked()
{
    QWidget *palette = m_windows->open("frmEditColors");
    // Asks for the states afresh at each call and lists names in number order, so a background
    // swatch comes before a label swatch in the results below.
    const auto checked = [palette] {
        QStringList names;
        for (int number = 1; number <= 96; ++number) {
            auto *swatch = controlOf(palette, QStringLiteral("Command%1").arg(number));
            if (QAccessible::queryAccessibleInterface(swatch)->state().checked)
                names << swatch->objectName();
        }
        return names;
    };
    // Before any pick, no swatch of the label grid is checked.
    QCOMPARE(checked(), QStringList{"Command1"});
    QTest::mouseClick(controlOf<QPushButton>(palette, "Command15"), Qt::LeftButton);
    QCOMPARE(checked(), QStringList{"Command15"});
    QTest::mouseClick(controlOf<QPushButton>(palette, "Command57"), Qt::LeftButton);
    // A pick in the lower grid leaves the upper grid's check where it was; the last pick below
    // shows the same the other way round.
    QCOMPARE(checked(), (QStringList{"Command15", "Command57"}));
    QTest::mouseClick(controlOf<QPushButton>(palette, "Command1"), Qt::LeftButton);
    QCOMPARE(checked(), (QStringList{"Command1", "Command57"}));
}

// Creates the QApplication that widgets need and runs the tests. The moc output is included below
// because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
