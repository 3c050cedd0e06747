#include "windows/errorreport.h"

#include <QMessageBox>
#include <QPointer>

void reportError(QWidget *parent, const QString &message, const QString &details)
{
    // When the box closes the window manager activates a window of its choosing, for a box over a
    // secondary window often the main window behind it, where the next keys would go unseen. The
    // window that raised the box takes the keyboard back, with the focus where it was.
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    const QPointer<QWidget> focus = window ? window->focusWidget() : nullptr;

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorvane"), message, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();

    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    if (focus && focus->window() == window)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}
