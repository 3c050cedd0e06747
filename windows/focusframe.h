#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

// The program's one focus mark: a ring along the inside of rect, its outer line two pixels thick in
// the ink that reads on back (what lies around the ring), its inner line one pixel in the other
// ink, so that it stands out from whatever colour it crosses, in any theme.
void drawFocusRing(QPainter &painter, QRect rect, const QColor &back);

// Draws the focus mark at rect on widget when widget has the keyboard focus, for controls that
// show the focus inside themselves; background is what the mark is drawn on.
void drawFocusFrame(QPainter &painter, const QWidget *widget, QRect rect, const QColor &background);

// A control that draws its own focus mark, where a ring around it would cover its neighbours.
void markDrawsOwnFocus(QWidget *control);

// Shows which control of window has the keyboard focus while window is the active one: a focus
// mark drawn around the control, on what lies around it, for every control that does not draw its
// own. The theme's own marks are often too faint to see, in a dark theme above all.
void showFocusRing(QWidget *window);
