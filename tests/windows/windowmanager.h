#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

// The X properties of a shown window, as xprop prints them: what the window asked of the window
// manager, and what the window manager made of it.
inline QString windowProperties(const QWidget *window, const QStringList &names)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-id"), QString::number(window->winId())} + names);
    xprop.waitForFinished(5000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}
