/*
 * Turns a window state into comparable text, and copies its detail boxes to and from a string
 * list. Both directions follow the order of kDetailBoxes, so position i means the same box in
 * each.
 */
#pragma once

#include <QString>

#include "organizer/mainwindowstate.h"

// The whole state as text, so that a test can compare all of it at once and see what differs.
inline QString describe(const MainWindowState &s)
{
    QStringList lines;
    lines << QStringLiteral("txtList=") + s.txtList << QStringLiteral("File1=") + s.File1
          << QStringLiteral("cmbName=") + s.cmbName.text + QStringLiteral(" [") + s.cmbName.items.join(u'|') + u']'
          << QStringLiteral("cmbAlias=") + s.cmbAlias.text + QStringLiteral(" [") + s.cmbAlias.items.join(u'|') + u']';
    // Detail lines carry no label; their position tells which box differs.
    for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
        lines << s.*box;
    lines << QStringLiteral("colors=%1,%2").arg(s.WindowColor).arg(s.LabelColor);
    return lines.join(u'\n');
}

inline QStringList detailTexts(const MainWindowState &s)
{
    QStringList texts;
    for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
        texts << s.*box;
    return texts;
}

// Boxes without a matching text are cleared, and surplus texts are ignored.
inline void setDetailTexts(MainWindowState &s, const QStringList &texts)
{
    for (int i = 0; i < kDetailCount; ++i)
        s.*MainWindowState::kDetailBoxes[i] = texts.value(i);
}
