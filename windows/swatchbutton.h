#pragma once

#include <QPushButton>

#include "storage/colorvalue.h"

// A caption-less push button whose whole face shows one colour, inside a thin bevel.
class SwatchButton : public QPushButton
{
    Q_OBJECT

public:
    SwatchButton(ColorValue color, QWidget *parent = nullptr);

    ColorValue color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorValue m_color;
};
