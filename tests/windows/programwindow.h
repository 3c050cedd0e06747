#pragma once

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

#include "tests/common/workingfolder.h"
#include "tests/windows/secondarywindows.h"
#include "windows/frmeditcolors.h"
#include "windows/mainwindow.h"

// Any window of the program by its objectName, made as its menu command makes it. The palette works on main.
inline QWidget *makeProgramWindow(const QString &name, Main *main, const QDir &workingDir)
{
    if (name == QLatin1String("Main"))
        return main;
    if (name == QLatin1String("frmEditColors")) {
        auto *palette = new frmEditColors;
        main->listenTo(palette);
        return palette;
    }
    return makeSecondaryWindow(name, workingDir);
}

// A fresh working folder with a main window in it, and the one window a test opens.
class ProgramWindows
{
public:
    ProgramWindows() : m_main(new Main(m_folder.dir())) {}
    ~ProgramWindows()
    {
        if (m_window && m_window != m_main)
            delete m_window;
        delete m_main;
    }
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    QDir dir() const { return m_folder.dir(); }

    QWidget *open(const QString &name)
    {
        m_window = makeProgramWindow(name, m_main, m_folder.dir());
        return m_window;
    }

private:
    WorkingFolder m_folder;
    QPointer<Main> m_main;
    QPointer<QWidget> m_window;
};

// Shows window and waits until it has the keyboard, as after the user opened it.
inline bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The named control that holds the focus: an editable combo box's inner line edit counts as the combo box.
inline QWidget *focusedControlWidget()
{
    QWidget *widget = QApplication::focusWidget();
    while (widget && (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))))
        widget = widget->parentWidget();
    return widget;
}

inline QString focusedControl()
{
    const QWidget *widget = focusedControlWidget();
    return widget ? widget->objectName() : QString();
}
