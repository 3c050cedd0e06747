#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

#include "tests/common/mainlayout.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "windows/twips.h"

// Each window opens at its layout's place on the screen, or as near to it as the screen's
// available area allows: moved, never resized, until all of it, frame included, lies inside.
// The runs on several screen sizes and scale factors decide which windows need moving.
class ScreenPlaceTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void opensInsideScreen_data();
    void opensInsideScreen();

private:
    void setUp() override;
    void tearDown() override;
};

namespace {

// The client area: Main's lies below its menu bar.
QRect clientArea(const QWidget *window)
{
    const auto *main = qobject_cast<const QMainWindow *>(window);
    const QWidget *client = main ? main->centralWidget() : window;
    return QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
}

bool isFramed(const QWidget *window)
{
    // Offscreen draws no frame; there the client area is the whole window.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return !window->windowHandle()->frameMargins().isNull();
}

// True when the window stands at its layout's place along one axis, or was moved only until its
// frame met the available area's edge: the far edge when it was moved back, the near one when it
// was moved forward or is longer than the room.
bool movedLeast(int shown, int designed, int frameStart, int frameLength, int roomStart, int roomLength)
{
    if (shown == designed)
        return true;
    if (shown < designed && frameLength <= roomLength)
        return frameStart + frameLength == roomStart + roomLength;
    return frameStart == roomStart;
}

// On a desktop, a panel along the bottom edge takes its height from the available area, as a
// laptop's taskbar does, so that the windows must fit what is left.
void showPanel()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    const int panelHeight = 48;
    // Discarded with the test's other windows.
    auto *panel = new QWidget(nullptr, Qt::FramelessWindowHint);
    panel->setGeometry(0, screen->geometry().bottom() - panelHeight + 1, screen->geometry().width(), panelHeight);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // The strut is in the screen's own pixels.
    const int strut = qRound(panelHeight * panel->devicePixelRatioF());
    QCOMPARE(QProcess::execute(QStringLiteral("xprop"),
                               {QStringLiteral("-id"), QString::number(panel->winId()), QStringLiteral("-f"),
                                QStringLiteral("_NET_WM_STRUT"), QStringLiteral("32c"), QStringLiteral("-set"),
                                QStringLiteral("_NET_WM_STRUT"), QStringLiteral("0, 0, 0, %1").arg(strut)}),
             0);
    QTRY_COMPARE(screen->availableGeometry().bottom(), screen->geometry().bottom() - panelHeight);
}

} // namespace

void ScreenPlaceTest::setUp()
{
    showPanel();
}

void ScreenPlaceTest::tearDown()
{
    discardWindows();
}

void ScreenPlaceTest::opensInsideScreen_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QRect>("designed");

    QTest::newRow("Main") << QString() << QString() << "Main"
                          << twipRect(kMainClientArea.x(), kMainClientArea.y(), kMainClientArea.width(),
                                      kMainClientArea.height());
    QTest::newRow("Edit > Colors") << "B1"
                                   << "B2"
                                   << "frmEditColors" << twipRect(3000, 4335, 6135, 2295);
    QTest::newRow("Tools > Search") << "D1"
                                    << "D2"
                                    << "frmSearch" << twipRect(3855, 3090, 4680, 4515);
    QTest::newRow("Help > Help") << "C1"
                                 << "C2"
                                 << "frmHelp" << twipRect(3270, 2325, 5655, 6060);
    QTest::newRow("Help > About") << "C1"
                                  << "C3"
                                  << "frmAbout" << twipRect(4110, 3780, 3735, 2730);
    QTest::newRow("Help > Notes") << "C1"
                                  << "C4"
                                  << "frmNotes" << twipRect(3675, 4125, 4680, 3090);
}

void ScreenPlaceTest::opensInsideScreen()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, window);
    QFETCH(QRect, designed);

    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    if (!menu.isEmpty())
        chooseMenuEntry(main, menu, entry);
    QTRY_COMPARE(shownWindows(window).size(), 1);
    QPointer<QWidget> shown = shownWindows(window).first();
    QTRY_VERIFY(isFramed(shown));

    const QScreen *screen = shown->screen();
    const QRect room = screen->availableGeometry();
    designed.translate(screen->geometry().topLeft());
    const auto describe = [&] {
        QString text;
        QDebug(&text) << "screen" << screen->geometry() << "room" << room << "frame" << shown->frameGeometry()
                      << "client" << clientArea(shown) << "designed" << designed;
        return text;
    };
    const auto placedWell = [&] {
        const QRect frame = shown->frameGeometry();
        const QRect client = clientArea(shown);
        // Inside the room, or where it is larger, from the room's top-left corner on.
        const bool inside = frame.left() >= room.left() && frame.top() >= room.top() &&
                            (frame.width() > room.width() || frame.right() <= room.right()) &&
                            (frame.height() > room.height() || frame.bottom() <= room.bottom());
        return inside && client.size() == designed.size() &&
               movedLeast(client.left(), designed.left(), frame.left(), frame.width(), room.left(), room.width()) &&
               movedLeast(client.top(), designed.top(), frame.top(), frame.height(), room.top(), room.height());
    };
    // Once framed, the window may still be moved to fit its own frame.
    QTRY_VERIFY2_WITH_TIMEOUT(placedWell(), qPrintable(describe()), 3000);
}

QTEST_MAIN(ScreenPlaceTest)
#include "tst_screenplace.moc"
