#pragma once

#include <QLineEdit>

// Lets box hold a text of any length a list file can hold, where Qt would cut it at 32,767
// characters without a word.
void holdAnyLength(QLineEdit *box);
