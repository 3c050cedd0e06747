#include "windows/captionfont.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "windows/frmabout.h"
#include "windows/frmeditcolors.h"
#include "windows/frmhelp.h"
#include "windows/frmnotes.h"
#include "windows/frmsearch.h"
#include "windows/mainwindow.h"

namespace {

constexpr qreal kSmallestPoints = 7.0;

// A caption and the room its control gives it.
struct Caption
{
    QString text;
    QRect room;
    bool wrapped = false;
};

bool fits(const QFontMetrics &metrics, const Caption &caption)
{
    const QRect needed = caption.wrapped ? metrics.boundingRect(caption.room, Qt::TextWordWrap, caption.text)
                                         : QRect(0, 0, metrics.horizontalAdvance(caption.text), metrics.height());
    return needed.width() <= caption.room.width() && needed.height() <= caption.room.height();
}

void addCaptions(const QWidget *window, std::vector<Caption> &captions)
{
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            captions.push_back({label->text(), label->contentsRect(), label->wordWrap()});
    }
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        const QStyle *style = button->style();
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->text().isEmpty())
            captions.push_back({button->text(), button->rect().adjusted(0, 0, -margin, 0), false});
    }
}

// While the windows are made to be measured, they keep the desktop's font.
bool measuring = false;

// The windows are made to be measured, all but the one of made's class, which is measured itself:
// its captions are those of every window of its class. Each is let go once its captions are taken.
QFont fitFontToEveryCaption(const QWidget &made)
{
    measuring = true;
    std::vector<Caption> captions;
    addCaptions(&made, captions);
    const auto measure = [&captions, &made](const QMetaObject &kind, auto make) {
        if (made.metaObject() == &kind)
            return;
        const std::unique_ptr<QWidget> window(make());
        addCaptions(window.get(), captions);
    };
    measure(Main::staticMetaObject, [] { return new Main(QDir(QStringLiteral(":/"))); });
    measure(frmEditColors::staticMetaObject, [] { return new frmEditColors(nullptr); });
    measure(frmSearch::staticMetaObject, [] { return new frmSearch(QDir(QStringLiteral(":/"))); });
    measure(frmHelp::staticMetaObject, [] { return new frmHelp; });
    measure(frmAbout::staticMetaObject, [] { return new frmAbout; });
    measure(frmNotes::staticMetaObject, [] { return new frmNotes; });
    measuring = false;

    QFont font = QApplication::font();
    const qreal desktopPoints = QFontInfo(font).pointSizeF();
    // The sizes from the desktop's down, the last one taken whether the captions fit it or not.
    QList<qreal> sizes;
    for (qreal points = desktopPoints; points > kSmallestPoints; points -= 0.5)
        sizes.append(points);
    sizes.append(sizes.isEmpty() ? desktopPoints : kSmallestPoints);

    // Each caption measured costs shaping its text; one that does not fit ends the measuring of
    // its size. The captions with the most letters for their width are measured first, and the
    // caption that did not fit one size first at the next.
    std::stable_sort(captions.begin(), captions.end(), [](const Caption &one, const Caption &other) {
        const auto crowding = [](const Caption &caption) {
            return caption.wrapped ? 0.0 : double(caption.text.size()) / qMax(1, caption.room.width());
        };
        return crowding(one) > crowding(other);
    });
    std::size_t tightest = 0;
    const auto allFit = [&captions, &tightest, &font](qreal points) {
        font.setPointSizeF(points);
        const QFontMetrics metrics(font);
        if (!captions.empty() && !fits(metrics, captions[tightest]))
            return false;
        for (std::size_t i = 0; i < captions.size(); ++i) {
            if (i != tightest && !fits(metrics, captions[i])) {
                tightest = i;
                return false;
            }
        }
        return true;
    };
    // A caption that fits a font fits it at every smaller size, so the largest size that fits is
    // found by halving. Each size tried costs a font engine of its own, a good part of the start;
    // the windows were drawn for a font smaller than most desktops', so the size just above the
    // smallest is tried first: where a caption is too wide at it, as on most desktops, it is the
    // only size tried.
    qsizetype fitting = sizes.size() - 1; // fits, or is the smallest and taken anyway
    qsizetype tooLarge = -1;              // -1 while no size is known to be too large
    const auto tryAt = [&](qsizetype size) {
        if (allFit(sizes[size]))
            fitting = size;
        else
            tooLarge = size;
    };
    if (fitting > 0)
        tryAt(fitting - 1);
    while (fitting - tooLarge > 1)
        tryAt((tooLarge + fitting) / 2);
    font.setPointSizeF(sizes[fitting]);
    return font;
}

// Measured once for each desktop font; the desktop's font is the application's, which the
// program never changes.
QFont fittedFont(const QWidget &made)
{
    static std::optional<std::pair<QFont, QFont>> fitted;
    if (!fitted || fitted->first != QApplication::font())
        fitted.emplace(QApplication::font(), fitFontToEveryCaption(made));
    return fitted->second;
}

} // namespace

bool measuringCaptions()
{
    return measuring;
}

void useProgramFont(QWidget *window)
{
    if (!measuring)
        window->setFont(fittedFont(*window));
}
