#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

// Draws the style's focus frame at rect on widget when widget has the keyboard focus, for controls
// whose own drawing shows no focus; background is what the frame is drawn on.
void drawFocusFrame(QPainter &painter, const QWidget *widget, QRect rect, const QColor &background);
