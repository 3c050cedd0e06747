#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

#include "windows/helptopics.h"
#include "windows/textsurface.h"

// Five buttons, each drawing one short help topic below them.
class frmHelp : public QWidget
{
    Q_OBJECT

public:
    explicit frmHelp(QWidget *parent = nullptr);

private:
    void drawTopic(const HelpTopic &topic);

    TextSurface *m_surface;
    QList<QPushButton *> m_buttons;
};
