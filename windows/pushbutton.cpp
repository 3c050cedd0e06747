/*
 * Makes the program's push buttons; the plain ones and ShowingButton both go through placeButton,
 * so naming, place and default behaviour are set alike.
 */
#include "windows/pushbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "windows/accessibility.h"

void keepFromBeingDefault(QPushButton *button)
{
    // In a dialog a push button starts with autoDefault on, so clearing the default flag alone
    // would still let a focused button take Return.
    button->setAutoDefault(false);
    button->setDefault(false);
}

namespace {

void placeButton(QPushButton *button, const QString &objectName, const QString &caption, QRect geometry)
{
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    button->setGeometry(geometry);
    keepFromBeingDefault(button);
}

} // namespace

QPushButton *addPushButton(QWidget *parent, const QString &objectName, const QString &caption, QRect geometry)
{
    auto *button = new QPushButton(caption, parent);
    placeButton(button, objectName, caption, geometry);
    return button;
}

ShowingButton::ShowingButton(const QString &objectName, const QString &caption, QRect geometry, QWidget *parent)
    : QPushButton(caption, parent)
{
    provideAccessibleInterfaces();
    placeButton(this, objectName, caption, geometry);
    setCheckable(true);
}

void ShowingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // initStyleOption sets State_On for a checked button; swapping it for State_Off draws it as
    // unchecked, while the sunken look of a press stays.
    option.state &= ~QStyle::State_On;
    option.state |= QStyle::State_Off;
    painter.drawControl(QStyle::CE_PushButton, option);
}
