#pragma once

#include <QLabel>
#include <QPixmap>

// A picture shown at its own size from the top-left corner and cut off at the box's sunken edge.
// It is a tab stop, and shows the focus with the style's focus frame, as a button does.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;
};
