#pragma once

#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include "windows/frmabout.h"
#include "windows/frmhelp.h"
#include "windows/frmnotes.h"
#include "windows/frmsearch.h"

// The secondary window of the given objectName, as the main window makes it.
inline QWidget *makeSecondaryWindow(const QString &name, const QDir &workingDir)
{
    if (name == QLatin1String("frmSearch"))
        return new frmSearch(workingDir);
    if (name == QLatin1String("frmHelp"))
        return new frmHelp;
    if (name == QLatin1String("frmAbout"))
        return new frmAbout;
    return new frmNotes;
}

// How many pixels of area are not the background colour: text really reached the screen.
inline int inkPixels(const QImage &image, const QRect &area, QRgb background = 0xFFFFFFFF)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixel(x, y) != background ? 1 : 0;
    return ink;
}
