#pragma once

#include <QColor>

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it, from
// their relative luminance: 1 for the same colour, 21 for black on white.
qreal contrastRatio(const QColor &one, const QColor &other);

// The ink that reads best on back: black or white, whichever has the higher contrast ratio with it
// (black on a tie). One rule for every caption, line and focus mark the program draws, on any back
// colour, whether the user picked it or the theme gave it; either ink reaches at least 4.5:1.
QColor inkOn(const QColor &back);
