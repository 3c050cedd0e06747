#pragma once

#include <QPushButton>

#include "storage/colorvalue.h"

// A caption-less push button whose whole face shows one colour, inside a thin bevel. It is checked,
// for assistive tools only, while its colour is the one the main window shows; a click does not
// change that on its own.
class SwatchButton : public QPushButton
{
    Q_OBJECT

public:
    SwatchButton(ColorValue color, QWidget *parent = nullptr);

    ColorValue color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    ColorValue m_color;
};
