#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "tests/windows/windowmanager.h"

// A secondary window has no taskbar entry: once minimised, only its menu command brings it back.
class MinimisedTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void menuCommandRestores_data();
    void menuCommandRestores();

private:
    void tearDown() override;
};

namespace {

// What the window manager says of the window's state, as a desktop panel reads it.
QString windowManagerState(const QWidget *window)
{
    return windowProperties(window, {QStringLiteral("_NET_WM_STATE"), QStringLiteral("WM_STATE")});
}

} // namespace

void MinimisedTest::tearDown()
{
    discardWindows();
}

void MinimisedTest::menuCommandRestores_data()
{
    addWindowCommandRows();
}

void MinimisedTest::menuCommandRestores()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Only a window manager minimises a window and restores it; offscreen has none");
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, window);

    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QPointer<QWidget> shown = openFromMenu(main, menu, entry, window);
    QVERIFY2(shown, "the window did not open and become active");

    // Minimised as the desktop does it, by asking the window manager.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("windowminimize"), QString::number(shown->winId())}),
             0);
    QTRY_VERIFY(shown->isMinimized());
    QTRY_VERIFY(windowManagerState(shown).contains(QLatin1String("Iconic")));
    main->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), main);

    chooseMenuEntry(main, menu, entry);
    QTRY_COMPARE(QApplication::activeWindow(), shown.data());
    QCOMPARE(shownWindows(window), QWidgetList{shown});
    QCOMPARE(shown->isMinimized(), false);
    const QString state = windowManagerState(shown);
    QVERIFY2(state.contains(QLatin1String("Normal")) && !state.contains(QLatin1String("HIDDEN")), qPrintable(state));
}

QTEST_MAIN(MinimisedTest)
#include "tst_minimised.moc"
