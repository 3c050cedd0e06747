#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "tests/windows/windowmanager.h"

// What each secondary window asks of the window manager for its title bar, and what the window
// manager then allows: a window of fixed size has a close box and can be neither resized nor
// maximised; the search window can be resized, minimised and maximised too.
class WindowButtonsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void askedAndAllowed_data();
    void askedAndAllowed();

private:
    void tearDown() override;
};

namespace {

// The bits of the Motif window manager hints, as every X window manager reads them.
constexpr uint kFunctionMinimize = 0x08;
constexpr uint kFunctionMaximize = 0x10;
constexpr uint kFunctionClose = 0x20;
constexpr uint kDecorationMinimize = 0x20;
constexpr uint kDecorationMaximize = 0x40;

// The functions and decorations the window asks for; both all when it asks for nothing.
std::pair<uint, uint> motifHints(const QWidget *window)
{
    const QString hints = windowProperties(window, {QStringLiteral("_MOTIF_WM_HINTS")});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)")).match(hints);
    if (!match.hasMatch())
        return {0x01, 0x01};
    const uint flags = match.captured(1).toUInt(nullptr, 16);
    return {flags & 0x1 ? match.captured(2).toUInt(nullptr, 16) : 0x01,
            flags & 0x2 ? match.captured(3).toUInt(nullptr, 16) : 0x01};
}

} // namespace

void WindowButtonsTest::tearDown()
{
    discardWindows();
}

void WindowButtonsTest::askedAndAllowed_data()
{
    addWindowCommandRows();
}

void WindowButtonsTest::askedAndAllowed()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Title bar buttons are the window manager's; offscreen has none");
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, window);

    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QPointer<QWidget> shown = openFromMenu(main, menu, entry, window);
    QVERIFY2(shown, "the window did not open and become active");
    const bool sizable = window == QLatin1String("frmSearch");

    const auto [functions, decorations] = motifHints(shown);
    QCOMPARE(bool(functions & kFunctionClose), true);
    QCOMPARE(bool(functions & kFunctionMinimize), sizable);
    QCOMPARE(bool(functions & kFunctionMaximize), sizable);
    QCOMPARE(bool(decorations & kDecorationMinimize), sizable);
    QCOMPARE(bool(decorations & kDecorationMaximize), sizable);

    // What the window manager made of it. (Openbox keeps minimising, and the button for it, for
    // every window it manages, whatever the window asks for.)
    const QString allowed = windowProperties(shown, {QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    QVERIFY2(allowed.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(allowed));
    QCOMPARE(allowed.contains(QLatin1String("_NET_WM_ACTION_RESIZE")), sizable);
    QCOMPARE(allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_HORZ")), sizable);
    QCOMPARE(allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_VERT")), sizable);
}

QTEST_MAIN(WindowButtonsTest)
#include "tst_windowbuttons.moc"
