#pragma once

#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

#include "storage/colorvalue.h"

// A one-line label with an opaque back colour at a fixed place, its text in the colour that reads on it.
QLabel *addLabel(QWidget *window, const QString &text, QRect geometry, ColorValue backColor,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
