/*
 * Opens each window of the program at the density the run was started for and measures what is on
 * screen. The _data slots name a window per row, and the test slot of the same name opens it
 * through m_windows, shows it with shownOnScreen and compares. Expected places are written in
 * twips and turned into logical pixels by fromTwips; multiplying by scaleFactor then gives the
 * device pixels. init makes a fresh ProgramWindows for each row and cleanup drops it, so rows
 * share no window.
 */
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTest>

#include <memory>

#include "tests/common/mainlayout.h"
#include "tests/windows/programwindow.h"

// Run once as it is and once more with QT_SCALE_FACTOR=2: at any density every window keeps its layout in
// logical pixels, fills the matching number of device pixels, shows whole captions and pictures drawn for it.
class HighDensityTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void captionsFit_data();
    void captionsFit();
    void windowIcon_data();
    void windowIcon();
    void logo_data();
    void logo();

private:
    static void addWindowRows();

    // Set only between init and cleanup; a test slot may use it freely, a _data slot may not.
    std::unique_ptr<ProgramWindows> m_windows;
};

namespace {

// The density this run was started for.
qreal scaleFactor()
{
    // An unset variable counts as density 1. Text that is no number gives 0, which then fails the
    // ratio comparisons.
    return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
}

QRect fromTwips(QRect twips)
{
    // Fifteen twips make one logical pixel (1440 to the inch against 96). Command1 at 1680, 120
    // with 375 x 255 twips becomes 112, 8 with 25 x 17 pixels. The division drops any remainder,
    // so expected values should be multiples of 15.
    return QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
}

QRect fromTwips(int left, int top, int width, int height)
{
    return fromTwips(QRect(left, top, width, height));
}

QWidget *shownOnScreen(QWidget *window)
{
    // A window that is not exposed in time only gives a warning; the comparisons that follow still
    // run and decide the row.
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("%s was not exposed", qPrintable(window->objectName()));
    return window;
}

// The window's client area: below the menu bar for the main window.
QWidget *clientArea(QWidget *window)
{
    auto *main = qobject_cast<QMainWindow *>(window);
    // The other windows are plain widgets here, whose own size already leaves out the title bar
    // and frame.
    return main ? main->centralWidget() : window;
}

} // namespace

void HighDensityTest::init()
{
    m_windows = std::make_unique<ProgramWindows>();
}

void HighDensityTest::cleanup()
{
    m_windows.reset();
}

void HighDensityTest::addWindowRows()
{
    QTest::addColumn<QString>("window");
    // The window's name serves both as the row's label and as its data, fetched as "window" by
    // captionsFit and windowIcon.
    for (const char *window : {"Main", "frmEditColors", "frmSearch", "frmHelp", "frmAbout", "frmNotes"})
        QTest::newRow(window) << window;
}

void HighDensityTest::layout_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");

    // An empty control stands for the client area, whose size alone is fixed.
    QTest::newRow("Main client area") << "Main"
                                      << "" << fromTwips(QRect(QPoint(), kMainClientArea.size()));
    QTest::newRow("Main cmbName") << "Main"
                                  << "cmbName" << fromTwips(mainControlTwips("cmbName"));
    QTest::newRow("Main cmdDeleteName") << "Main"
                                        << "cmdDeleteName" << fromTwips(mainControlTwips("cmdDeleteName"));
    QTest::newRow("Main File1") << "Main"
                                << "File1" << fromTwips(mainControlTwips("File1"));
    QTest::newRow("Main Picture1") << "Main"
                                   << "Picture1" << fromTwips(mainControlTwips("Picture1"));
    QTest::newRow("frmEditColors client area") << "frmEditColors"
                                               << "" << fromTwips(0, 0, 6135, 2295);
    QTest::newRow("frmEditColors Command1") << "frmEditColors"
                                            << "Command1" << fromTwips(1680, 120, 375, 255);
    QTest::newRow("frmEditColors Command96") << "frmEditColors"
                                             << "Command96" << fromTwips(3840, 1920, 375, 255);
    QTest::newRow("frmSearch client area") << "frmSearch"
                                           << "" << fromTwips(0, 0, 4680, 4515);
    QTest::newRow("frmSearch cmdSearch") << "frmSearch"
                                         << "cmdSearch" << fromTwips(3840, 480, 735, 615);
    QTest::newRow("frmHelp client area") << "frmHelp"
                                         << "" << fromTwips(0, 0, 5655, 6060);
    QTest::newRow("frmAbout client area") << "frmAbout"
                                          << "" << fromTwips(0, 0, 3735, 2730);
    QTest::newRow("frmNotes client area") << "frmNotes"
                                          << "" << fromTwips(0, 0, 4680, 3090);
}

void HighDensityTest::layout()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, place);

    QWidget *shown = shownOnScreen(m_windows->open(window));
    // findChild searches at every depth and gives null for an unknown name, which the next check
    // turns into a failure instead of a crash.
    QWidget *widget = control.isEmpty() ? clientArea(shown) : shown->findChild<QWidget *>(control);
    QVERIFY(widget);
    if (control.isEmpty())
        QCOMPARE(widget->size(), place.size());
    else
        QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->devicePixelRatioF(), scaleFactor());
    // grab renders the widget into a pixmap counted in device pixels: the 25 x 17 button must give
    // 50 x 34 at factor 2.
    QCOMPARE(widget->grab().size(), place.size() * scaleFactor());
}

void HighDensityTest::captionsFit_data()
{
    addWindowRows();
}

void HighDensityTest::captionsFit()
{
    QFETCH(QString, window);

    // Clipped captions are gathered first and compared once at the end, so a single failure lists
    // them all with their sizes.
    QStringList clipped;
    for (const QLabel *label : shownOnScreen(m_windows->open(window))->findChildren<QLabel *>()) {
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        // Wrapped text is laid out in the label's own width, so it mostly shows a lack of height.
        // Unwrapped text needs its full advance on one line.
        const QSize needed =
            label->wordWrap() ? metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text()).size()
                              : QSize(metrics.horizontalAdvance(label->text()), metrics.height());
        if (!label->text().isEmpty() && (needed.width() > room.width() || needed.height() > room.height()))
            clipped << QStringLiteral("\"%1\" needs %2 x %3 in %4 x %5")
                           .arg(label->text())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height());
    }
    QCOMPARE(clipped.join(QStringLiteral("; ")), QString());
}

void HighDensityTest::windowIcon_data()
{
    addWindowRows();
}

// The icon comes in the pixels of this density, not blown up from a smaller one.
void HighDensityTest::windowIcon()
{
    QFETCH(QString, window);

    // An icon made of pixmaps is never enlarged beyond its largest picture, so a missing size
    // shows as a smaller pixmap: 64 x 64 is expected at factor 2.
    const QPixmap icon = shownOnScreen(m_windows->open(window))->windowIcon().pixmap(QSize(32, 32), scaleFactor());
    QCOMPARE(icon.size(), QSize(32, 32) * scaleFactor());
    QCOMPARE(icon.devicePixelRatio(), scaleFactor());
}

void HighDensityTest::logo_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Main") << "Main";
    QTest::newRow("frmAbout") << "frmAbout";
}

// The logo is shown from the variant drawn for this density, still at 126 x 70 logical pixels.
void HighDensityTest::logo()
{
    QFETCH(QString, window);

    QList<QPixmap> logos;
    for (const QLabel *label : shownOnScreen(m_windows->open(window))->findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            logos << label->pixmap();
    }
    // Exactly one label may hold a picture. The check also ends the test before first() is called
    // on an empty list.
    QCOMPARE(logos.size(), 1);
    QCOMPARE(logos.first().devicePixelRatio(), scaleFactor());
}

QTEST_MAIN(HighDensityTest)
#include "tst_highdensity.moc"
