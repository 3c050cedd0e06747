#pragma once

#include <QLabel>
#include <QWidget>

#include "storage/colorvalue.h"

// The palette: a click on a swatch of the upper grid reports that colour as picked for the main
// window, one of the lower grid as picked for its labels. It knows nothing of who listens.
class frmEditColors : public QWidget
{
    Q_OBJECT

public:
    explicit frmEditColors(QWidget *parent = nullptr);

    // Checks the swatch of the colour the main window or its labels show, for assistive tools.
    void showWindowColor(ColorValue color);
    void showLabelColor(ColorValue color);

signals:
    void windowColorPicked(ColorValue color);
    void labelColorPicked(ColorValue color);

private:
    void addGrid(int firstNumber, int top, QLabel *label, const QString &purpose,
                 void (frmEditColors::*picked)(ColorValue));
    void showColor(int firstNumber, ColorValue color);
};
