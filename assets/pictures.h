#pragma once

#include <QIcon>
#include <QPixmap>

// The icon that every window of the program shows; it carries a 64-pixel variant for high density screens.
QIcon programIcon();

// The logo picture, 126 x 70 logical pixels, taken from the variant drawn for the given density.
QPixmap logoPicture(qreal devicePixelRatio);
