#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

// No button of the program is a default one: Return in a box presses none, so typing never runs a
// command. Every push button is made so.
void keepFromBeingDefault(QPushButton *button);

// A push button at a fixed place, its caption also its name for assistive tools.
QPushButton *addPushButton(QWidget *parent, const QString &objectName, const QString &caption, QRect geometry);
