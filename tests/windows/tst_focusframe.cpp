#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "tests/windows/programwindow.h"
#include "tests/windows/themes.h"

// Every tab stop of every window shows that it has the keyboard focus: the control looks
// different while the focus is on it from when the Tab key has taken the focus on.
class FocusFrameTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTabStopShowsFocus_data();
    void everyTabStopShowsFocus();
    void focusStandsOut_data();
    void focusStandsOut();

private:
    void tearDown() override;
};

namespace {

QImage lookOf(QWidget *control)
{
    return control->grab().toImage();
}

void pressTab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

} // namespace

void FocusFrameTest::initTestCase()
{
    // The style that draws with the palette as given, as desktops that set a dark palette use it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void FocusFrameTest::tearDown()
{
    discardWindows();
}

void FocusFrameTest::everyTabStopShowsFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("lists");

    // An empty file list has no entry to show the focus on; nor has one before its first pick.
    QTest::newRow("Main, no lists") << "Main" << QStringList();
    QTest::newRow("Main, two lists") << "Main" << QStringList{"Friends.lst", "Work.lst"};
    QTest::newRow("frmEditColors") << "frmEditColors" << QStringList();
    QTest::newRow("frmSearch") << "frmSearch" << QStringList();
    QTest::newRow("frmHelp") << "frmHelp" << QStringList();
}

void FocusFrameTest::everyTabStopShowsFocus()
{
    QFETCH(QString, window);
    QFETCH(QStringList, lists);

    for (const QString &list : lists)
        QVERIFY(folder().write(list, QByteArray()));
    auto *main = new Main(folder().dir());
    QPointer<QWidget> shown = makeProgramWindow(window, main, folder().dir());
    QVERIFY(showActive(shown));
    QVERIFY(QApplication::focusWidget());

    // The focus moves by the keyboard from the start, as the style shows a focus frame only then.
    pressTab();
    QWidget *first = focusedControlWidget();
    QVERIFY(first);
    QStringList visited;
    QStringList unmarked;
    QWidget *control = first;
    do {
        visited << control->objectName();
        const QImage focused = lookOf(control);
        pressTab();
        QWidget *next = focusedControlWidget();
        QVERIFY2(next && next != control, qPrintable(control->objectName()));
        if (lookOf(control) == focused)
            unmarked << control->objectName();
        control = next;
    } while (control != first && !visited.contains(control->objectName()));
    QCOMPARE(control, first);
    QCOMPARE(unmarked.join(QStringLiteral(", ")), QString());
}

void FocusFrameTest::focusStandsOut_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("dark");
    // The About and Notes windows have no control that takes the focus.
    for (const char *window : {"Main", "frmEditColors", "frmSearch", "frmHelp"}) {
        QTest::addRow("%s, light", window) << window << false;
        QTest::addRow("%s, dark", window) << window << true;
    }
}

// What the focus changes on and around each tab stop stands out from what was there before by at
// least 3:1, over at least as many pixels as a line one pixel wide around the control has.
void FocusFrameTest::focusStandsOut()
{
    QFETCH(QString, window);
    QFETCH(bool, dark);

    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    for (const QString &list : {QStringLiteral("Friends.lst"), QStringLiteral("Work.lst")})
        QVERIFY(folder().write(list, QByteArray()));
    auto *main = new Main(folder().dir());
    QPointer<QWidget> shown = makeProgramWindow(window, main, folder().dir());
    QVERIFY(showActive(shown));
    pressTab();
    QWidget *first = focusedControlWidget();
    QVERIFY(first);
    // With the focus nowhere, nothing shows it.
    QApplication::focusWidget()->clearFocus();
    const QImage unfocused = shown->grab().toImage();
    first->setFocus(Qt::TabFocusReason);

    QStringList faint;
    QStringList visited;
    QWidget *control = first;
    do {
        visited << control->objectName();
        const QImage focused = shown->grab().toImage();
        const qreal ratio = focused.devicePixelRatio();
        const QRect place = QRect(control->mapTo(shown, QPoint(0, 0)), control->size());
        const QRect around =
            QRect(place.topLeft() * ratio, place.size() * ratio).adjusted(-4, -4, 4, 4) & focused.rect();
        int standingOut = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                standingOut += contrastOf(focused.pixelColor(x, y), unfocused.pixelColor(x, y)) >= 3.0 ? 1 : 0;
        const int needed = int(2 * (place.width() + place.height()) * ratio);
        if (standingOut < needed)
            faint << QStringLiteral("%1 (%2 of %3)").arg(control->objectName()).arg(standingOut).arg(needed);
        pressTab();
        control = focusedControlWidget();
        QVERIFY(control);
    } while (control != first && !visited.contains(control->objectName()));
    QCOMPARE(faint.join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(FocusFrameTest)
#include "tst_focusframe.moc"
