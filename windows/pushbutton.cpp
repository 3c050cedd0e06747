/*
 * Makes push buttons and switches off both of their default flags.
 */
#include "windows/pushbutton.h"

void keepFromBeingDefault(QPushButton *button)
{
    // In a dialog Qt turns autoDefault on by itself, and a focused button would then take Return.
    button->setAutoDefault(false);
    button->setDefault(false);
}

QPushButton *addPushButton(QWidget *parent, const QString &objectName, const QString &caption, QRect geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    button->setGeometry(geometry);
    keepFromBeingDefault(button);
    return button;
}
