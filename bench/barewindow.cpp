// The yardstick for the program's memory at start: a main window with a menu bar and nothing in
// it, on the same Qt, the same style and the same screen.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Exit"), &application, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("Help"));
    window.show();
    return QApplication::exec();
}
