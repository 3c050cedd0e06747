/*
 * Gives a widget its identity, flags and colour first, then its size and place, and last its focus
 * ring.
 */
#include "windows/toolwindow.h"

#include "assets/pictures.h"
#include "storage/colorvalue.h"
#include "windows/accessibility.h"
#include "windows/backcolor.h"
#include "windows/focusframe.h"
#include "windows/screenplace.h"

void setUpToolWindow(QWidget *window, const QString &objectName, const QString &caption, QRect clientArea,
                     WindowBorder border)
{
    provideAccessibleInterfaces();
    window->setObjectName(objectName);
    window->setProperty(kToolWindowProperty, true);
    window->setWindowTitle(caption);
    window->setWindowIcon(programIcon());
    // Closing deletes the window, so it must come from new, and pointers kept to it dangle unless
    // guarded, as by QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);

    // Qt::Tool keeps the window off the taskbar; the hints keep its title and close box.
    Qt::WindowFlags flags =
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border == WindowBorder::Sizable)
        flags |= Qt::WindowMinMaxButtonsHint;
    // Changing the flags hides a window already shown, so showing has to come after this call.
    window->setWindowFlags(flags);

    setBackColor(window, kPlainWhite);

    if (border == WindowBorder::Fixed)
        window->setFixedSize(clientArea.size());
    placeOnScreen(window, clientArea);
    showFocusRing(window);
}
