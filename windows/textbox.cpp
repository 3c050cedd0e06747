/*
 * Makes line edits that belong to their window, with Qt's length limit raised before the caller
 * gets the box.
 */
#include "windows/textbox.h"

#include <limits>

void holdAnyLength(QLineEdit *box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit *addTextBox(QWidget *window, const QString &name, const QString &accessibleName, QRect geometry)
{
    auto *box = new QLineEdit(window);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setGeometry(geometry);
    holdAnyLength(box);
    return box;
}
