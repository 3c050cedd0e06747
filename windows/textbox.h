#pragma once

#include <QLineEdit>
#include <QRect>
#include <QString>

// Lets box hold a text of any length a list file can hold, where Qt would cut it at 32,767
// characters without a word.
void holdAnyLength(QLineEdit *box);

// A text box named name at a fixed place on window, holding a text of any length.
QLineEdit *addTextBox(QWidget *window, const QString &name, const QString &accessibleName, QRect geometry);
