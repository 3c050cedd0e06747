#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

// No button of the program is a default one: Return in a box presses none, so typing never runs a
// command. Every push button is made so.
void keepFromBeingDefault(QPushButton *button);

// A push button at a fixed place, its caption also its name for assistive tools.
QPushButton *addPushButton(QWidget *parent, const QString &objectName, const QString &caption, QRect geometry);

// A push button that tells assistive tools whether what it shows is the one shown, through Qt's
// checked state, while it looks like and is pressed as a plain push button: its checked state is
// set from outside, never drawn.
class ShowingButton : public QPushButton
{
    Q_OBJECT

public:
    ShowingButton(const QString &objectName, const QString &caption, QRect geometry, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}
};
