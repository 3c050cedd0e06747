/*
 * Builds a label at a fixed rectangle, calling provideAccessibleInterfaces first and leaving the
 * colouring to setBackColor; window owns the label.
 */
#include "windows/label.h"

#include "windows/accessibility.h"
#include "windows/backcolor.h"

QLabel *addLabel(QWidget *window, const QString &text, QRect geometry, ColorValue backColor, Qt::Alignment alignment)
{
    provideAccessibleInterfaces();
    auto *label = new QLabel(text, window);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    setBackColor(label, backColor);
    return label;
}
