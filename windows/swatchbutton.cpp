/*
 * Paints a button as a flat fill of its colour, then a bevel that sinks while pressed, then the
 * focus frame inside that.
 */
#include "windows/swatchbutton.h"

#include <QPainter>
#include <qdrawutil.h>

#include "windows/accessibility.h"
#include "windows/backcolor.h"
#include "windows/focusframe.h"
#include "windows/pushbutton.h"

SwatchButton::SwatchButton(ColorValue color, QWidget *parent) : QPushButton(parent), m_color(color)
{
    provideAccessibleInterfaces();
    keepFromBeingDefault(this);
    setCheckable(true);
    // Swatches touch: a ring around one would cover its neighbours.
    markDrawsOwnFocus(this);
}

void SwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor face = toQColor(m_color);
    painter.fillRect(rect(), face);
    // Given no fill brush, this draws only the edges, so the colour painted before it stays
    // visible.
    qDrawWinButton(&painter, rect(), palette(), isDown());
    drawFocusFrame(painter, this, rect().adjusted(2, 2, -2, -2), face);
}
