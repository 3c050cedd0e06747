/*
 * Runs the application's real event loop around a live Main window and checks when that loop ends
 * and with which exit code. setUp writes a list file and shows Main; a test then opens further
 * windows through show and hands its closing or quitting actions to runProgram, which performs
 * them inside the loop. Whatever the test leaves open is discarded in tearDown.
 */
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"

// How the program ends: these tests run the application's own event loop, which ends only when
// the program would end.
class ProgramEndTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void quitClosesEveryWindowWithoutSaving_data();
    void quitClosesEveryWindowWithoutSaving();
    void theProgramEndsWithItsLastWindow();

private:
    void setUp() override;
    void tearDown() override { discardWindows(); }
    // Runs the event loop with steps started on it; returns its exit code, or -1 when it was still
    // running after five seconds.
    template <typename Steps>
    int runProgram(Steps steps);
    QWidget *show(const QString &menu, const QString &entry, const QString &window);

    // A QPointer, since Main can be deleted while a test runs; it then turns null instead of
    // dangling.
    QPointer<Main> m_main;
};

void ProgramEndTest::setUp()
{
    ListBuilder().name(1, "Ann").writeTo(folder().dir(), "People.lst");
    m_main = new Main(folder().dir());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

template <typename Steps>
int ProgramEndTest::runProgram(Steps steps)
{
    // Context of both timers: once it is destroyed on return, a pending five-second timer is
    // dropped and cannot end the loop of a later test.
    QObject guard;
    // A zero timer fires only once exec() is running. Quitting before that would have no effect on
    // the loop.
    QTimer::singleShot(0, &guard, steps);
    QTimer::singleShot(5000, &guard, [] { QCoreApplication::exit(-1); });
    return QApplication::exec();
}

QWidget *ProgramEndTest::show(const QString &menu, const QString &entry, const QString &window)
{
    QApplication::setActiveWindow(m_main);
    chooseMenuEntry(m_main, menu, entry);
    // Null when no such window is shown, which lets callers pass the result to QVERIFY.
    return shownWindows(window).value(0);
}

void ProgramEndTest::quitClosesEveryWindowWithoutSaving_data()
{
    QTest::addColumn<bool>("byMenu");

    QTest::newRow("File > Quit") << true;
    QTest::newRow("Ctrl+Q") << false;
}

void ProgramEndTest::quitClosesEveryWindowWithoutSaving()
{
    QFETCH(bool, byMenu);

    controlOf<QLineEdit>(m_main, "txtList")->setText("People.lst");
    QTest::mouseClick(controlOf<QPushButton>(m_main, "cmdLoadList"), Qt::LeftButton);
    QTest::keyClicks(controlOf(m_main, "txtNickname"), "unsaved");
    QVERIFY(show("B1", "B2", "frmEditColors"));
    QVERIFY(show("C1", "C2", "frmHelp"));
    QApplication::setActiveWindow(m_main);
    // Read after loading and typing, so that the final comparison covers only what quitting does
    // to the file.
    const QByteArray before = folder().bytes("People.lst");

    bool asked = false;
    const int exitCode = runProgram([&] {
        if (byMenu)
            chooseMenuEntry(m_main, "A1", "A3");
        else
            QTest::keyClick(controlOf(m_main, "txtNickname"), Qt::Key_Q, Qt::ControlModifier);
        asked = QApplication::activeModalWidget() != nullptr;
    });

    QCOMPARE(exitCode, 0);
    QCOMPARE(asked, false);
    QStringList open;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            open << window->objectName();
    QCOMPARE(open, QStringList());
    QCOMPARE(folder().bytes("People.lst"), before);
}

void ProgramEndTest::theProgramEndsWithItsLastWindow()
{
    QPointer<QWidget> palette = show("B1", "B2", "frmEditColors");
    QPointer<QWidget> search = show("D1", "D2", "frmSearch");
    QVERIFY(palette && search);

    QStringList steps;
    // The closings are spaced 50 ms apart to give the loop time to end too early. Had it ended
    // with Main, the later entries would be missing from steps.
    const int exitCode = runProgram([&] {
        m_main->close();
        QTimer::singleShot(50, palette, [&] {
            steps << "running after Main closed";
            // With the main window gone a swatch does nothing.
            QTest::mouseClick(controlOf<QPushButton>(palette, "Command15"), Qt::LeftButton);
            palette->close();
            QTimer::singleShot(50, search, [&] {
                steps << "running after the palette closed";
                search->close();
            });
        });
    });

    QCOMPARE(steps, QStringList({"running after Main closed", "running after the palette closed"}));
    QCOMPARE(exitCode, 0);
    // Closing must have deleted Main, not just hidden it.
    QVERIFY(m_main.isNull());
}

QTEST_MAIN(ProgramEndTest)
#include "tst_programend.moc"
