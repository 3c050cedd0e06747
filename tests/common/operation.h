#pragma once

#include <QDir>
#include <QMetaType>

#include "organizer/mainwindowstate.h"

// An operation of the main window, as a data row names it: &AddName, &SaveList, …
using Operation = void (*)(MainWindowState &, const QDir &);
Q_DECLARE_METATYPE(Operation)
