#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>

#include "tests/windows/programwindow.h"
#include "windows/captionfont.h"

// One font in every window: the desktop's family, as large as it may be for every caption of every window to fit.
class ProgramFontTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_desktopFont = QApplication::font(); }
    void cleanup();
    void oneFontThatFits_data();
    void oneFontThatFits();

private:
    QFont m_desktopFont;
};

namespace {

const QStringList kWindows = {QStringLiteral("Main"),    QStringLiteral("frmEditColors"), QStringLiteral("frmSearch"),
                              QStringLiteral("frmHelp"), QStringLiteral("frmAbout"),      QStringLiteral("frmNotes")};

// The captions of window that do not fit their controls in font, each with the room it needs.
QStringList clippedCaptions(const QWidget *window, const QFont &font)
{
    const QFontMetrics metrics(font);
    QStringList clipped;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        const QRect room = label->contentsRect();
        const QSize needed =
            label->wordWrap() ? metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text()).size()
                              : QSize(metrics.horizontalAdvance(label->text()), metrics.height());
        if (!label->text().isEmpty() && (needed.width() > room.width() || needed.height() > room.height()))
            clipped
                << QStringLiteral("\"%1\" needs %2 x %3").arg(label->text()).arg(needed.width()).arg(needed.height());
    }
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        // The style's margin and frame on both sides leave the room for the caption.
        const QStyle *style = button->style();
        const int room = button->width() - style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) -
                         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int needed = metrics.horizontalAdvance(button->text());
        if (!button->text().isEmpty() && (needed > room || metrics.height() > button->height()))
            clipped << QStringLiteral("\"%1\" needs %2").arg(button->text()).arg(needed);
    }
    return clipped;
}

} // namespace

void ProgramFontTest::cleanup()
{
    QApplication::setFont(m_desktopFont);
}

void ProgramFontTest::oneFontThatFits_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("points");

    QTest::newRow("desktop as it is") << QString() << 0.0;
    QTest::newRow("small desktop font") << "DejaVu Sans" << 7.5;
    QTest::newRow("large desktop font") << "DejaVu Sans" << 14.0;
    QTest::newRow("serif desktop font") << "DejaVu Serif" << 11.0;
    QTest::newRow("desktop font below the smallest") << "DejaVu Sans" << 6.0;
    QTest::newRow("half-point desktop font") << "DejaVu Sans" << 9.5;
}

void ProgramFontTest::oneFontThatFits()
{
    QFETCH(QString, family);
    QFETCH(qreal, points);

    if (points > 0) {
        QFont desktop(family);
        desktop.setPointSizeF(points);
        QApplication::setFont(desktop);
    }
    const QFont desktop = QApplication::font();
    const qreal desktopPoints = QFontInfo(desktop).pointSizeF();

    ProgramWindows windows;
    QList<QWidget *> shown;
    for (const QString &name : kWindows)
        shown << windows.open(name);

    const QFont font = shown.first()->font();
    for (QWidget *window : shown) {
        QCOMPARE(window->font(), font);
        // Menus that drop down are windows of their own, in the desktop's font like every menu.
        for (const QWidget *control : window->findChildren<QWidget *>())
            if (!control->isWindow())
                QVERIFY2(control->font().pointSizeF() == font.pointSizeF(), qPrintable(control->objectName()));
    }
    QCOMPARE(font.family(), desktop.family());
    const qreal size = font.pointSizeF();
    QCOMPARE(std::fmod(size * 2, 1.0), 0.0);
    QCOMPARE_LE(size, desktopPoints);
    QCOMPARE_GE(size, std::min(7.0, desktopPoints));

    // Every caption fits, unless the smallest size is reached; at every half point more, up to the
    // desktop's size, one does not.
    QStringList clipped;
    for (QWidget *window : shown)
        clipped += clippedCaptions(window, font);
    if (size > 7.0)
        QCOMPARE(clipped.join(QStringLiteral("; ")), QString());
    for (qreal larger = size + 0.5; larger <= desktopPoints; larger += 0.5) {
        QFont largerFont = font;
        largerFont.setPointSizeF(larger);
        QStringList clippedLarger;
        for (QWidget *window : shown)
            clippedLarger += clippedCaptions(window, largerFont);
        QVERIFY2(!clippedLarger.isEmpty(), qPrintable(QStringLiteral("every caption fits at %1 points").arg(larger)));
    }
}

QTEST_MAIN(ProgramFontTest)
#include "tst_programfont.moc"
