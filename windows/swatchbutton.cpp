#include "windows/swatchbutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include "windows/backcolor.h"

SwatchButton::SwatchButton(ColorValue color, QWidget *parent) : QPushButton(parent), m_color(color)
{
    setAutoDefault(false);
    setDefault(false);
}

void SwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor face = toQColor(m_color);
    painter.fillRect(rect(), face);
    qDrawWinButton(&painter, rect(), palette(), isDown());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        focus.backgroundColor = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
