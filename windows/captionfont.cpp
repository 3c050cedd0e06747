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

bool fits(const QFontMetrics &metrics, const QString &text, QRect room, bool wrapped)
{
    const QRect needed = wrapped ? metrics.boundingRect(room, Qt::TextWordWrap, text)
                                 : QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

bool captionsFit(const QWidget *window, const QFont &font)
{
    const QFontMetrics metrics(font);
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && !fits(metrics, label->text(), label->contentsRect(), label->wordWrap()))
            return false;
    }
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        const QStyle *style = button->style();
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->text().isEmpty() &&
            !fits(metrics, button->text(), button->rect().adjusted(0, 0, -margin, 0), false))
            return false;
    }
    return true;
}

// While the windows are made to be measured, they keep the desktop's font.
bool measuring = false;

// The windows are made to be measured, all but the one of made's class, which is measured itself:
// its captions are those of every window of its class.
QFont fitFontToEveryCaption(const QWidget *made)
{
    measuring = true;
    std::vector<std::unique_ptr<QWidget>> owned;
    std::vector<const QWidget *> windows;
    if (made)
        windows.push_back(made);
    const auto measure = [&owned, &windows, made](const QMetaObject &kind, auto make) {
        if (made && made->metaObject() == &kind)
            return;
        owned.emplace_back(make());
        windows.push_back(owned.back().get());
    };
    measure(Main::staticMetaObject, [] { return new Main(QDir(QStringLiteral(":/"))); });
    measure(frmEditColors::staticMetaObject, [] { return new frmEditColors(nullptr); });
    measure(frmSearch::staticMetaObject, [] { return new frmSearch(QDir(QStringLiteral(":/"))); });
    measure(frmHelp::staticMetaObject, [] { return new frmHelp; });
    measure(frmAbout::staticMetaObject, [] { return new frmAbout; });
    measure(frmNotes::staticMetaObject, [] { return new frmNotes; });
    measuring = false;

    QFont font = QApplication::font();
    qreal points = QFontInfo(font).pointSizeF();
    font.setPointSizeF(points);
    const auto allFit = [&windows](const QFont &candidate) {
        return std::all_of(windows.begin(), windows.end(),
                           [&candidate](const QWidget *window) { return captionsFit(window, candidate); });
    };
    while (points > kSmallestPoints && !allFit(font)) {
        points = qMax(kSmallestPoints, points - 0.5);
        font.setPointSizeF(points);
    }
    return font;
}

// Measured once for each desktop font; the desktop's font is the application's, which the
// program never changes.
QFont fittedFont(const QWidget *made)
{
    static std::optional<std::pair<QFont, QFont>> fitted;
    if (!fitted || fitted->first != QApplication::font())
        fitted.emplace(QApplication::font(), fitFontToEveryCaption(made));
    return fitted->second;
}

} // namespace

QFont programFont()
{
    return fittedFont(nullptr);
}

bool measuringCaptions()
{
    return measuring;
}

void useProgramFont(QWidget *window)
{
    if (!measuring)
        window->setFont(fittedFont(window));
}
