#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

#include "storage/colorvalue.h"
#include "storage/listregister.h"
#include "tests/windows/programwindow.h"
#include "tests/windows/themes.h"
#include "windows/palettecolors.h"
#include "windows/swatchbutton.h"
#include "windows/textsurface.h"

// Every window in a light and in a dark desktop theme: the texts and lines drawn on the program's own
// back colours read on them, and what the theme colours follows the theme.
class ThemeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void contrast_data();
    void contrast();
    void captionsFollowPickedColors_data();
    void captionsFollowPickedColors();

private:
    std::unique_ptr<ProgramWindows> m_windows;
};

namespace {

// The colour that covers most of area: the back colour a text is drawn on.
QColor backOf(const QImage &image, QRect area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int count = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > count)
            std::tie(most, count) = std::pair(it.key(), it.value());
    return QColor::fromRgb(most);
}

// How well the strongest ink in area stands out from the back colour: for text, the contrast of its
// strokes, which antialiasing only softens at their edges.
qreal inkContrast(const QImage &image, QRect area)
{
    const QColor back = backOf(image, area);
    qreal best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrastOf(back, image.pixelColor(x, y)));
    return best;
}

QImage grabImage(QWidget *widget)
{
    QImage image = widget->grab().toImage();
    image.setDevicePixelRatio(1);
    return image.scaled(widget->size());
}

// A text must stand out as ordinary text does; a line as a rule on its ground.
constexpr qreal kTextContrast = 4.5;
constexpr qreal kLineContrast = 3.0;

} // namespace

void ThemeTest::initTestCase()
{
    // The style that draws with the palette as given, as desktops that set a dark palette use it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void ThemeTest::cleanup()
{
    m_windows.reset();
}

void ThemeTest::contrast_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("dark");
    for (const char *window : {"Main", "frmEditColors", "frmSearch", "frmHelp", "frmAbout", "frmNotes"}) {
        QTest::addRow("%s, light", window) << window << false;
        QTest::addRow("%s, dark", window) << window << true;
    }
}

void ThemeTest::contrast()
{
    QFETCH(QString, window);
    QFETCH(bool, dark);

    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    m_windows = std::make_unique<ProgramWindows>();
    QWidget *shown = m_windows->open(window);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));

    // The drawings of the help and the search window, with a line drawn on them.
    if (auto *topic = shown->findChild<QPushButton *>(QStringLiteral("cmdLists")))
        QTest::mouseClick(topic, Qt::LeftButton);
    if (auto *search = qobject_cast<frmSearch *>(shown)) {
        WriteRegister(m_windows->dir(), ListRegister{});
        QTest::mouseClick(search->findChild<QPushButton *>(QStringLiteral("cmdSearch")), Qt::LeftButton);
    }

    QStringList unreadable;
    const auto check = [&unreadable](const QString &what, qreal contrast, qreal needed) {
        if (contrast < needed)
            unreadable << QStringLiteral("%1 (%2)").arg(what).arg(contrast, 0, 'f', 1);
    };
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (QLabel *label : shown->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const QImage image = grabImage(label);
        check(label->text(), inkContrast(image, image.rect()), kTextContrast);
        // A label of the button-face colour shows the theme's face, a plain one its own colour.
        const ColorValue back = label->property("colorValue").value<ColorValue>();
        if (isSystemColor(back))
            QCOMPARE(backOf(image, image.rect()), buttonFace);
    }
    for (QPushButton *button : shown->findChildren<QPushButton *>()) {
        if (button->text().isEmpty())
            continue;
        const QImage image = grabImage(button);
        // Inside the button's frame, where only the face and the caption are.
        check(button->text(), inkContrast(image, image.rect().adjusted(4, 4, -4, -4)), kTextContrast);
        // The theme's face, which a style may shade a little.
        QCOMPARE_LT(contrastOf(backOf(image, image.rect().adjusted(4, 4, -4, -4)), buttonFace), 1.5);
    }
    for (QLineEdit *box : shown->findChildren<QLineEdit *>()) {
        // What the theme colours: the boxes take its base colour, dark in a dark theme.
        const QImage image = grabImage(box);
        QCOMPARE(backOf(image, image.rect()), QApplication::palette().color(QPalette::Base));
    }
    const QImage whole = grabImage(shown);
    for (QFrame *line : shown->findChildren<QFrame *>()) {
        if (line->frameShape() != QFrame::HLine)
            continue;
        const QRect place = QRect(line->mapTo(shown, QPoint(0, 0)), line->size()) & whole.rect();
        check(QStringLiteral("the rule"), inkContrast(whole, place.adjusted(0, -3, 0, 3)), kLineContrast);
    }
    for (TextSurface *surface : shown->findChildren<TextSurface *>()) {
        QVERIFY(!surface->lines().empty());
        const QImage image = grabImage(surface);
        // The band of the last line drawn, left of the window's controls' reach.
        const int top = surface->firstLineTop() + static_cast<int>(surface->lines().size() - 1) * surface->lineHeight();
        check(QStringLiteral("the drawing"),
              inkContrast(image, QRect(0, top, surface->width() / 2, surface->lineHeight())), kTextContrast);
    }
    QCOMPARE(unreadable.join(QStringLiteral(", ")), QString());
}

void ThemeTest::captionsFollowPickedColors_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("dark");
    for (const auto &row : kPaletteColors)
        for (const PaletteColor &color : row) {
            QTest::addRow("%s, light", color.name) << color.name << false;
            QTest::addRow("%s, dark", color.name) << color.name << true;
        }
}

// A colour picked in the palette for the labels or the window: the captions on it, and the rule
// across the window, read on it as on the colours the window starts with.
void ThemeTest::captionsFollowPickedColors()
{
    QFETCH(QString, color);
    QFETCH(bool, dark);

    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    m_windows = std::make_unique<ProgramWindows>();
    QWidget *palette = m_windows->open(QStringLiteral("frmEditColors"));
    Main *main = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        main = main ? main : qobject_cast<Main *>(window);
    QVERIFY(main);
    main->show();
    palette->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const auto pick = [palette](const QString &grid, const QString &name) {
        for (SwatchButton *swatch : palette->findChildren<SwatchButton *>())
            if (swatch->accessibleName().startsWith(QStringLiteral("%1: %2 (").arg(grid, name)))
                QTest::mouseClick(swatch, Qt::LeftButton);
    };
    pick(QStringLiteral("Label colour"), color);
    pick(QStringLiteral("Background colour"), color);

    // Each caption against the same caption drawn in the other ink: the ink shown must read at
    // least as well. On the palette's middle tones neither black nor white text reaches 4.5:1 once
    // antialiasing has softened its strokes, so the floor for a picked colour is that of large text.
    QStringList unreadable;
    for (QLabel *label : main->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const QImage image = grabImage(label);
        const qreal contrast = inkContrast(image, image.rect());
        const QPalette shown = label->palette();
        QPalette other = shown;
        other.setColor(QPalette::WindowText, shown.color(QPalette::WindowText) == Qt::black ? Qt::white : Qt::black);
        label->setPalette(other);
        const QImage otherImage = grabImage(label);
        const qreal otherContrast = inkContrast(otherImage, otherImage.rect());
        label->setPalette(shown);
        if (contrast < kLineContrast || contrast < otherContrast)
            unreadable << QStringLiteral("%1 (%2, the other ink %3)")
                              .arg(label->text())
                              .arg(contrast, 0, 'f', 1)
                              .arg(otherContrast, 0, 'f', 1);
    }
    QWidget *client = main->centralWidget();
    const QImage whole = grabImage(client);
    auto *line = client->findChild<QFrame *>(QStringLiteral("Line1"));
    // Left of the list box, where the rule lies on the window's colour alone.
    const QRect place(0, line->y() - 3, client->findChild<QWidget *>(QStringLiteral("File1"))->x() - 4, 7);
    const qreal ruleContrast = inkContrast(whole, place);
    if (ruleContrast < kLineContrast)
        unreadable << QStringLiteral("the rule (%1)").arg(ruleContrast, 0, 'f', 1);
    QCOMPARE(unreadable.join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
