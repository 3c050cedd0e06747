#pragma once

#include <QComboBox>
#include <QLineEdit>

#include "organizer/mainwindowstate.h"

// Copying between the window's boxes and MainWindowState. Writing touches a box only where its
// value differs, so that the caret and the box's pick stay where they were.
ComboBoxState ReadBox(const QComboBox *box);
void WriteBox(QComboBox *box, const ComboBoxState &state);
void WriteText(QLineEdit *box, const QString &text);
