#include <QApplication>
#include <QDir>

#include "storage/filehistory.h"
#include "windows/mainwindow.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The same id names the desktop entry, the metainfo and the icon, so the desktop can match them.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.Quorvane"));
    // The versions its saves keep say that the window made them.
    setVersionMaker(QStringLiteral("window"));
    // Main discards itself when closed; the program ends when its last window has closed.
    auto *main = new Main(QDir::current());
    main->show();
    return QApplication::exec();
}
