#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include "tests/common/workingfolder.h"
#include "tests/windows/maindriver.h"

// What each secondary window asks of the window manager for its title bar, and what the window
// manager then allows: a window of fixed size has a close box and can be neither resized nor
// maximised; the search window can be resized, minimised and maximised too.
class WindowButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void askedAndAllowed_data();
    void askedAndAllowed();

private:
    std::unique_ptr<WorkingFolder> m_folder;
};

namespace {

// The bits of the Motif window manager hints, as every X window manager reads them.
constexpr uint kFunctionMinimize = 0x08;
constexpr uint kFunctionMaximize = 0x10;
constexpr uint kFunctionClose = 0x20;
constexpr uint kDecorationMinimize = 0x20;
constexpr uint kDecorationMaximize = 0x40;

QString propertyOf(const QWidget *window, const QString &property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), property});
    xprop.waitForFinished(5000);
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

// The functions and decorations the window asks for; both all when it asks for nothing.
std::pair<uint, uint> motifHints(const QWidget *window)
{
    const QString hints = propertyOf(window, QStringLiteral("_MOTIF_WM_HINTS"));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)")).match(hints);
    if (!match.hasMatch())
        return {0x01, 0x01};
    const uint flags = match.captured(1).toUInt(nullptr, 16);
    return {flags & 0x1 ? match.captured(2).toUInt(nullptr, 16) : 0x01,
            flags & 0x2 ? match.captured(3).toUInt(nullptr, 16) : 0x01};
}

} // namespace

void WindowButtonsTest::init()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Title bar buttons are the window manager's; offscreen has none");
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void WindowButtonsTest::cleanup()
{
    discardWindows();
    m_folder.reset();
}

void WindowButtonsTest::askedAndAllowed_data()
{
    addWindowCommandRows();
}

void WindowButtonsTest::askedAndAllowed()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, window);

    auto *main = new Main(m_folder->dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    chooseMenuEntry(main, menu, entry);
    QTRY_COMPARE(shownWindows(window).size(), 1);
    QPointer<QWidget> shown = shownWindows(window).first();
    QTRY_COMPARE(QApplication::activeWindow(), shown.data());
    const bool sizable = window == QLatin1String("frmSearch");

    const auto [functions, decorations] = motifHints(shown);
    QCOMPARE(bool(functions & kFunctionClose), true);
    QCOMPARE(bool(functions & kFunctionMinimize), sizable);
    QCOMPARE(bool(functions & kFunctionMaximize), sizable);
    QCOMPARE(bool(decorations & kDecorationMinimize), sizable);
    QCOMPARE(bool(decorations & kDecorationMaximize), sizable);

    // What the window manager made of it. (Openbox keeps minimising, and the button for it, for
    // every window it manages, whatever the window asks for.)
    const QString allowed = propertyOf(shown, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(allowed.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(allowed));
    QCOMPARE(allowed.contains(QLatin1String("_NET_WM_ACTION_RESIZE")), sizable);
    QCOMPARE(allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_HORZ")), sizable);
    QCOMPARE(allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_VERT")), sizable);
}

QTEST_MAIN(WindowButtonsTest)
#include "tst_windowbuttons.moc"
