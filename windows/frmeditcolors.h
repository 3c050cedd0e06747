#pragma once

#include <QPointer>
#include <QWidget>

#include "storage/colorvalue.h"

class Main;

// The palette: a click on a swatch of the upper grid colours the main window, one of the lower
// grid its labels. Once the main window is gone a click does nothing.
class frmEditColors : public QWidget
{
    Q_OBJECT

public:
    explicit frmEditColors(Main *main, QWidget *parent = nullptr);

private:
    void addGrid(int firstNumber, int top, const QString &purpose, void (Main::*pick)(ColorValue));

    QPointer<Main> m_main;
};
