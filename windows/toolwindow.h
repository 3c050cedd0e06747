#pragma once

#include <QColor>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

enum class WindowBorder
{
    Fixed,
    Sizable,
};

// Makes window a top-level window of its own: without a taskbar entry, white, with the program's
// icon, its client area at clientArea; discarded when closed so that the next showing is fresh.
void setUpToolWindow(QWidget *window, const QString &objectName, const QString &caption, QRect clientArea,
                     WindowBorder border);

// A one-line label with an opaque back colour at a fixed place.
QLabel *addLabel(QWidget *window, const QString &text, QRect geometry, const QColor &backColor,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
