/*
 * Opens the colour palette through the main window's menu and checks its layout, its tab order,
 * the effect of its swatches on the main window's colours, and what a later save stores in a list
 * file. openPalette() has to run first in a test, since it fills the two pointers that click() and
 * the checks rely on. One table of colours and swatch numbers gives swatches() its rows, so
 * number, place and colour are checked against each other.
 */
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "storage/listfile.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "windows/twips.h"

namespace {

// The two swatches of one place share a colour, and the lower number is the upper one plus 48, as
// in 13 and 61. swatches() relies on this split: numbers up to 48 set the window, the rest the
// labels.
struct Place
{
    ColorValue color;
    int upper;
    int lower;
};

// The palette by column (1 to 12), each column from row 1 to row 4: a colour and the numbers of
// its upper and lower swatch.
const Place kColumns[12][4] = {
    {{0x00FFFFFF, 1, 49}, {0x00C0E0FF, 13, 61}, {0x00C0FFC0, 25, 73}, {0x00FFC0C0, 37, 85}},
    {{0x00E0E0E0, 2, 50}, {0x0080C0FF, 14, 62}, {0x0080FF80, 26, 74}, {0x00FF8080, 38, 86}},
    {{0x00C0C0C0, 3, 51}, {0x000080FF, 15, 63}, {0x0000FF00, 27, 75}, {0x00FF0000, 39, 87}},
    {{0x00808080, 4, 52}, {0x000040C0, 16, 64}, {0x0000C000, 28, 76}, {0x00C00000, 40, 88}},
    {{0x00404040, 5, 53}, {0x00004080, 17, 65}, {0x00008000, 29, 77}, {0x00800000, 41, 89}},
    {{0x00000000, 6, 54}, {0x00404080, 18, 66}, {0x00004000, 30, 78}, {0x00400000, 42, 90}},
    {{0x00000040, 12, 60}, {0x00004040, 24, 72}, {0x00404000, 36, 84}, {0x00400040, 48, 96}},
    {{0x00000080, 11, 59}, {0x00008080, 23, 71}, {0x00808000, 35, 83}, {0x00800080, 47, 95}},
    {{0x000000C0, 10, 58}, {0x0000C0C0, 22, 70}, {0x00C0C000, 34, 82}, {0x00C000C0, 46, 94}},
    {{0x000000FF, 9, 57}, {0x0000FFFF, 21, 69}, {0x00FFFF00, 33, 81}, {0x00FF00FF, 45, 93}},
    {{0x008080FF, 8, 56}, {0x0080FFFF, 20, 68}, {0x00FFFF80, 32, 80}, {0x00FF80FF, 44, 92}},
    {{0x00C0C0FF, 7, 55}, {0x00C0FFFF, 19, 67}, {0x00FFFFC0, 31, 79}, {0x00FFC0FF, 43, 91}},
};

// The lowest byte is red. 0x0080C0FF gives red 0xFF, green 0xC0 and blue 0x80, so name() reads
// #ffc080. Bits above the third byte are dropped.
QColor bgr(ColorValue color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

} // namespace

class EditColorsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void window();
    void swatches_data();
    void swatches();
    void saveStoresThePickedColours_data();
    void saveStoresThePickedColours();
    void clickAfterMainClosedDoesNothing();

private:
    void tearDown() override { discardWindows(); }
    QWidget *openPalette();
    void click(const QString &swatch) { QTest::mouseClick(controlOf<QPushButton>(m_palette, swatch), Qt::LeftButton); }

    QPointer<Main> m_main;
    QPointer<QWidget> m_palette;
};

// The main window must be on the screen before its menu entry is chosen. If it does not become
// active in time, the test warns and goes on. value(0) gives null when no palette has opened, and
// window() checks for that.
QWidget *EditColorsTest::openPalette()
{
    m_main = new Main(folder().dir());
    m_main->show();
    if (!QTest::qWaitForWindowActive(m_main))
        qWarning("main window not active");
    chooseMenuEntry(m_main, "B1", "B2");
    m_palette = shownWindows("frmEditColors").value(0);
    return m_palette;
}

void EditColorsTest::window()
{
    QWidget *palette = openPalette();
    QVERIFY(palette);
    QCOMPARE(palette->windowTitle(), QString("Edit Colors"));
    QCOMPARE(palette->geometry(), QRect(200, 289, 409, 153));
    QCOMPARE(palette->minimumSize(), QSize(409, 153));
    QCOMPARE(palette->maximumSize(), QSize(409, 153));
    QCOMPARE(palette->windowType(), Qt::Tool);
    QCOMPARE(palette->windowFlags() & Qt::WindowMinMaxButtonsHint, Qt::WindowFlags());
    QCOMPARE(palette->windowIcon().isNull(), false);
    QCOMPARE(pixelOf(palette, QPoint(5, 60)), QColor(Qt::white));
    QCOMPARE(controlOf<QLabel>(palette, "Label1")->text(), QString("Background Color"));
    QCOMPARE(controlOf(palette, "Label1")->geometry(), twipRect(120, 120, 1455, 255));
    QCOMPARE(controlOf<QLabel>(palette, "Label2")->text(), QString("Label Color"));
    QCOMPARE(controlOf(palette, "Label2")->geometry(), twipRect(120, 1200, 1455, 255));

    // Key presses go to the focus widget, so the palette must be active before the walk starts. A
    // name is noted before each Tab, and the 96th Tab must lead back to Command1. The order
    // follows the numbers, not the places: Command6 in column 6 is followed by Command7 in column
    // 12.
    QTRY_COMPARE(QApplication::activeWindow(), palette);
    QStringList visited;
    QStringList expected;
    for (int number = 1; number <= 96; ++number) {
        expected << QString("Command%1").arg(number);
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Command1"));
}

void EditColorsTest::swatches_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<ColorValue>("color");

    for (int column = 1; column <= 12; ++column) {
        for (int row = 1; row <= 4; ++row) {
            const Place &place = kColumns[column - 1][row - 1];
            // In twips, a step of 360 against a width of 375 makes neighbours overlap by 15, and
            // rows overlap alike with 240 against 255. Column 12 starts at 1680 + 360 * 11 = 5640.
            const int left = 1680 + 360 * (column - 1);
            QTest::addRow("Command%d", place.upper)
                << place.upper << QRect(left, 120 + 240 * (row - 1), 375, 255) << place.color;
            QTest::addRow("Command%d", place.lower)
                << place.lower << QRect(left, 1200 + 240 * (row - 1), 375, 255) << place.color;
        }
    }
}

void EditColorsTest::swatches()
{
    QFETCH(int, number);
    QFETCH(QRect, twips);
    QFETCH(ColorValue, color);

    QWidget *palette = openPalette();
    auto *swatch = controlOf<QPushButton>(palette, QString("Command%1").arg(number));
    QVERIFY(swatch);
    QCOMPARE(swatch->geometry(), twipRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(swatch->text(), QString());
    QCOMPARE(pixelOf(swatch, swatch->rect().center()), bgr(color));
    const bool upper = number <= 48;
    const QString hex = bgr(color).name().toUpper();
    QVERIFY2(swatch->accessibleName().startsWith(upper ? "Background colour: " : "Label colour: "),
             qPrintable(swatch->accessibleName()));
    QVERIFY2(swatch->accessibleName().endsWith(" (" + hex + ")"), qPrintable(swatch->accessibleName()));

    // Only one side may change, so both colours are read before the click: an upper swatch must
    // leave the labels as they were, a lower one the window.
    const QColor windowBefore = shownWindowColor(m_main);
    const QColor labelsBefore = shownLabelColor(m_main, "lblName");
    click(swatch->objectName());
    QCOMPARE(shownWindowColor(m_main), upper ? bgr(color) : windowBefore);
    for (const QString &label : kLabelNames)
        QCOMPARE(shownLabelColor(m_main, label), upper ? labelsBefore : bgr(color));
    // The palette's own labels keep their white.
    QCOMPARE(shownLabelColor(palette, "Label2"), QColor(Qt::white));
    QCOMPARE(palette->isVisible(), true);
}

void EditColorsTest::saveStoresThePickedColours_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<ColorValue>("windowColor");
    QTest::addColumn<ColorValue>("labelColor");

    // 33023 is 0x0080FF, the colour of Command15, and 255 is that of Command57. The side without a
    // click is expected at the value it had before. In the last row Command1 replaces the window
    // colour of Command6, while Command96 sets the labels alone.
    QTest::newRow("Command15 orange window") << QStringList{"Command15"} << 33023 << -2147483633;
    QTest::newRow("Command57 red labels") << QStringList{"Command57"} << 16777215 << 255;
    QTest::newRow("the last click wins") << QStringList{"Command6", "Command1", "Command96"} << 16777215 << 0x400040;
}

void EditColorsTest::saveStoresThePickedColours()
{
    QFETCH(QStringList, clicks);
    QFETCH(ColorValue, windowColor);
    QFETCH(ColorValue, labelColor);

    WriteListFile(folder().dir(), "Plain.lst", NewListFile());
    openPalette();
    controlOf<QLineEdit>(m_main, "txtList")->setText("Plain.lst");
    for (const QString &swatch : clicks)
        click(swatch);
    QApplication::setActiveWindow(m_main);
    chooseMenuEntry(m_main, "A1", "A2");

    // Reading the file back checks the stored numbers rather than the colours on show.
    const ListFile saved = ReadListFile(folder().dir(), "Plain.lst");
    QCOMPARE(saved.WindowColor, windowColor);
    QCOMPARE(saved.LabelColor, labelColor);
}

void EditColorsTest::clickAfterMainClosedDoesNothing()
{
    QWidget *palette = openPalette();
    m_main->close();
    // Closing may destroy the window only once the event loop runs, so the test waits for the
    // pointer to clear. From then on the clicks reach a palette whose main window is gone.
    QTRY_VERIFY(m_main.isNull());
    click("Command15");
    click("Command57");
    QCOMPARE(palette->isVisible(), true);
}

QTEST_MAIN(EditColorsTest)
#include "tst_frmeditcolors.moc"
