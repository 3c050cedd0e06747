#include <QPushButton>
#include <QTest>

#include "tests/windows/secondarywindows.h"

namespace {

constexpr int kEmptyLinesOnTop = 4;

} // namespace

class FrmHelpTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void topics_data();
    void topics();
    void clickReplacesDrawing_data();
    void clickReplacesDrawing();
    void drawingReachesTheScreenAndStays();

private:
    void click(const QString &button);

    std::unique_ptr<frmHelp> m_window;
    TextSurface *m_surface = nullptr;
};

void FrmHelpTest::init()
{
    m_window = std::make_unique<frmHelp>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_surface = m_window->findChild<TextSurface *>();
    QVERIFY(m_surface);
}

void FrmHelpTest::cleanup()
{
    m_window.reset();
}

void FrmHelpTest::click(const QString &button)
{
    QTest::mouseClick(m_window->findChild<QPushButton *>(button), Qt::LeftButton);
}

void FrmHelpTest::topics_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<bool>("endsEmpty");

    QTest::newRow("lists") << "cmdLists" << 12 << " ADDING A LIST:"
                           << "  lists all of the lists. Then click on the Load List button." << false;
    QTest::newRow("names") << "cmdNames" << 22 << " ADDING A NAME:"
                           << "  information." << true;
    QTest::newRow("aliases") << "cmdAlias" << 14 << " ADDING AN ALIAS:"
                             << "  have a duplicate of the same Alias, it will delete all of them." << false;
    QTest::newRow("colors") << "cmdColors" << 11 << " CHANGING COLORS:"
                            << "  and goto the menu at the top, click File then Save." << false;
    QTest::newRow("search") << "cmdSearch" << 10 << " SEARCHING FOR NAMES AND ALIAS':"
                            << "  you were searching for." << false;
}

void FrmHelpTest::topics()
{
    QFETCH(QString, button);
    QFETCH(int, lineCount);
    QFETCH(QString, heading);
    QFETCH(QString, lastText);
    QFETCH(bool, endsEmpty);

    QCOMPARE(m_surface->lines().size(), 0);
    click(button);

    const QList<DrawnLine> &lines = m_surface->lines();
    QCOMPARE(lines.size(), lineCount);
    for (int i = 0; i < kEmptyLinesOnTop; ++i)
        QCOMPARE(lines[i], DrawnLine{});
    QCOMPARE(lines[kEmptyLinesOnTop], (DrawnLine{{0, heading}}));
    QCOMPARE(lines.last().isEmpty(), endsEmpty);
    QCOMPARE(lines[lineCount - (endsEmpty ? 2 : 1)], (DrawnLine{{0, lastText}}));
    for (const DrawnLine &line : lines) {
        QVERIFY(line.size() <= 1);
        if (line.isEmpty())
            continue;
        QCOMPARE(line[0].x, 0);
        QCOMPARE(line[0].text.endsWith(' '), false);
        QCOMPARE(line[0].text.contains('"'), false);
    }
}

void FrmHelpTest::clickReplacesDrawing_data()
{
    QTest::addColumn<QStringList>("clicks");

    QTest::newRow("same topic twice") << QStringList{"cmdNames", "cmdNames"};
    QTest::newRow("names then colors") << QStringList{"cmdNames", "cmdColors"};
    QTest::newRow("every topic then lists")
        << QStringList{"cmdSearch", "cmdColors", "cmdAlias", "cmdNames", "cmdLists"};
}

void FrmHelpTest::clickReplacesDrawing()
{
    QFETCH(QStringList, clicks);

    for (const QString &button : clicks)
        click(button);
    const QList<DrawnLine> afterClicks = m_surface->lines();

    m_window = std::make_unique<frmHelp>();
    m_surface = m_window->findChild<TextSurface *>();
    click(clicks.last());
    QCOMPARE(afterClicks, m_surface->lines());
}

void FrmHelpTest::drawingReachesTheScreenAndStays()
{
    // Below the buttons, where the topic's heading is drawn.
    const QRect textArea(0, kEmptyLinesOnTop * m_surface->lineHeight(), m_window->width(),
                         m_window->height() - kEmptyLinesOnTop * m_surface->lineHeight());
    QCOMPARE(inkPixels(m_window->grab().toImage(), textArea), 0);

    click("cmdLists");
    const int ink = inkPixels(m_window->grab().toImage(), textArea);
    QVERIFY(ink > 0);

    // A repaint after the window was hidden and shown again paints the same drawing.
    m_window->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->repaint();
    QCOMPARE(inkPixels(m_window->grab().toImage(), textArea), ink);
}

QTEST_MAIN(FrmHelpTest)
#include "tst_frmhelp.moc"
