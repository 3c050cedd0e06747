#pragma once

#include <QComboBox>
#include <QLineEdit>

#include "organizer/mainwindowstate.h"

// Copying between the window's boxes and MainWindowState. Writing touches a box only where its
// value differs, so that the caret and the box's pick stay where they were.
ComboBoxState readBox(const QComboBox *box);
void writeBox(QComboBox *box, const ComboBoxState &state);
void writeText(QLineEdit *box, const QString &text);
