/*
 * Returning true ends the handling before the watched widget sees the key; both press and release
 * are stopped.
 */
#include "windows/returnkeyblocker.h"

#include <QKeyEvent>

bool ReturnKeyBlocker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
