/*
 * Crops a picture once, when it is set, and paints the focus frame over it.
 */
#include "windows/picturebox.h"

#include "windows/focusframe.h"

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    // Converts the contents area to picture pixels: at a ratio of 2, an area of 100 by 50 takes
    // 200 by 100.
    const QSize shown = contentsRect().size() * picture.devicePixelRatio();
    QPixmap cut = picture.copy(QRect(QPoint(0, 0), shown) & picture.rect());
    cut.setDevicePixelRatio(picture.devicePixelRatio());
    setPixmap(cut);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    drawFocusFrame(painter, this, contentsRect().adjusted(1, 1, -1, -1), palette().color(QPalette::Window));
}
