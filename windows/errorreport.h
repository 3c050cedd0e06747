#pragma once

#include <QString>
#include <QWidget>

// The one place where a window tells the user that something failed; the program goes on.
void ReportError(QWidget *parent, const QString &message);
