#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>

// Shows the one window of its kind: made on its first showing and after it was closed (closing
// discards it), otherwise brought to the front as it is.
template <typename Window, typename... Args>
void ShowSingleWindow(QPointer<Window> &window, Args &&...args)
{
    // A closed window lingers hidden until its deferred deletion; it is not shown again.
    if (!window || window->isHidden()) {
        window = new Window(std::forward<Args>(args)...);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Qt leaves tool windows out when it looks for the last open window; these windows count.
        window->setAttribute(Qt::WA_QuitOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
