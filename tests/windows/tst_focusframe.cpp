#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <memory>

#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "tests/windows/programwindow.h"

// Every tab stop of every window shows that it has the keyboard focus: the control looks
// different while the focus is on it from when the Tab key has taken the focus on.
class FocusFrameTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void everyTabStopShowsFocus_data();
    void everyTabStopShowsFocus();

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

QTEST_MAIN(FocusFrameTest)
#include "tst_focusframe.moc"
