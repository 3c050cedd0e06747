#include "windows/focusframe.h"

#include <QStyle>
#include <QStyleOptionFocusRect>

void drawFocusFrame(QPainter &painter, const QWidget *widget, QRect rect, const QColor &background)
{
    if (!widget->hasFocus())
        return;
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    focus.rect = rect;
    focus.backgroundColor = background;
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
}
