#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

enum class WindowBorder
{
    Fixed,
    Sizable,
};

// Makes window a top-level window of its own: without a taskbar entry, white, with the program's
// icon, its client area at clientArea on the screen, moved where needed to lie on the screen
// (placeOnScreen); discarded when closed so that the next showing is fresh.
void setUpToolWindow(QWidget *window, const QString &objectName, const QString &caption, QRect clientArea,
                     WindowBorder border);
