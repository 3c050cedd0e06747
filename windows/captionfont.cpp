#include "windows/captionfont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr qreal kSmallestPoints = 6.0;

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

} // namespace

void fitFontToCaptions(QWidget *window)
{
    QFont font = window->font();
    qreal points = QFontInfo(font).pointSizeF();
    font.setPointSizeF(points);
    while (points > kSmallestPoints && !captionsFit(window, font)) {
        points = qMax(kSmallestPoints, points - 0.5);
        font.setPointSizeF(points);
    }
    window->setFont(font);
}
