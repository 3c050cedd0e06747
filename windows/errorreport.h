#pragma once

#include <QString>
#include <QWidget>

// The one place where a window tells the user that something failed; the program goes on. Details,
// when given, are shown on request below the message, so that a long account never makes the box
// taller than the screen.
void reportError(QWidget *parent, const QString &message, const QString &details = QString());
