#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>

// Shows the one window of its kind: made on its first showing and after it was closed (closing
// discards it), otherwise brought to the front as it is, restored if it was minimised: a secondary
// window has no taskbar entry, so its menu command is the only way back to it. True when the
// window was made anew.
template <typename Window, typename... Args>
bool showSingleWindow(QPointer<Window> &window, Args &&...args)
{
    // A closed window lingers hidden until its deferred deletion; it is not shown again.
    const bool made = !window || window->isHidden();
    if (made) {
        window = new Window(std::forward<Args>(args)...);
        // Qt leaves tool windows out when it looks for the last open window; these windows count.
        window->setAttribute(Qt::WA_QuitOnClose);
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return made;
}
