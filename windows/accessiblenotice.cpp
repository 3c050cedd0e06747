/*
 * Passes messages to assistive tools by re-showing an empty widget that carries them as accessible
 * name and description.
 */
#include "windows/accessiblenotice.h"

#include <QAccessible>

#include "windows/accessibility.h"

AccessibleNotice::AccessibleNotice(QWidget *parent) : QWidget(parent)
{
    provideAccessibleInterfaces();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void AccessibleNotice::announce(const QString &name, const QString &text)
{
    if (!QAccessible::isActive())
        return;
    // show() does nothing on a visible widget, so without this a second announcement would go
    // unnoticed.
    hide();
    setAccessibleName(name);
    setAccessibleDescription(text);
    show();
}
