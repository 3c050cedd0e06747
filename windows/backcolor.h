#pragma once

#include <QColor>
#include <QWidget>

#include "storage/colorvalue.h"

// The colour a ColorValue shows on screen: a plain 0x00BBGGRR value as it is, a system colour as
// the matching role of the application's palette.
QColor toQColor(ColorValue color);

// The colour of texts and lines drawn on that back colour, by the one rule of inkOn: black on a
// light colour, white on a dark one, for a colour the user picked as for one the theme gives.
QColor textColorOn(ColorValue color);

// Gives widget an opaque back colour, and the text and lines on it the colour that reads on it, and
// keeps the ColorValue itself on it, so that reading it back returns the exact value, system
// colours included.
void setBackColor(QWidget *widget, ColorValue color);
ColorValue backColor(const QWidget *widget);
