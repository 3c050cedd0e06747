/*
 * Lays out two grids of the same palette, one above the other, and turns a click on a swatch into
 * a signal carrying its colour. addGrid builds both; its arguments set the numbering, the
 * position, the spoken purpose and the signal to emit. The constructor gives the focus to the
 * first swatch once the grids exist.
 */
#include "windows/frmeditcolors.h"

#include <QColor>

#include "windows/backcolor.h"
#include "windows/captionfont.h"
#include "windows/label.h"
#include "windows/palettecolors.h"
#include "windows/swatchbutton.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

frmEditColors::frmEditColors(QWidget *parent) : QWidget(parent)
{
    setUpToolWindow(this, QStringLiteral("frmEditColors"), QStringLiteral("Edit Colors"),
                    twipRect(3000, 4335, 6135, 2295), WindowBorder::Fixed);
    addLabel(this, QStringLiteral("Background Color"), twipRect(120, 120, 1455, 255), kPlainWhite)
        ->setObjectName(QStringLiteral("Label1"));
    addLabel(this, QStringLiteral("Label Color"), twipRect(120, 1200, 1455, 255), kPlainWhite)
        ->setObjectName(QStringLiteral("Label2"));

    // Made in number order, which is also the tab order.
    addGrid(1, 120, QStringLiteral("Background colour"), &frmEditColors::windowColorPicked);
    // The numbers go on where the upper grid stopped, so each CommandN name occurs once in the
    // window.
    addGrid(1 + kPaletteSize, 1200, QStringLiteral("Label colour"), &frmEditColors::labelColorPicked);
    useProgramFont(this);
    // Looks the swatch up by the name addGrid gave it, so this must come after the first grid is
    // made.
    findChild<QWidget *>(QStringLiteral("Command1"))->setFocus();
}

void frmEditColors::addGrid(int firstNumber, int top, const QString &purpose, void (frmEditColors::*picked)(ColorValue))
{
    for (int number = 1; number <= kPaletteSize; ++number) {
        const GridPlace place = swatchPlace(number);
        const PaletteColor &color = paletteColorAt(place);
        auto *swatch = new SwatchButton(color.value, this);
        swatch->setObjectName(QStringLiteral("Command%1").arg(firstNumber + number - 1));
        // Places count from 1. Swatches are 15 twips larger than their spacing, so neighbours
        // overlap by that much: column 1 spans 1680 to 2055, and column 2 starts at 2040.
        swatch->setGeometry(twipRect(1680 + 360 * (place.column - 1), top + 240 * (place.row - 1), 375, 255));
        swatch->setAccessibleName(
            QStringLiteral("%1: %2 (%3)")
                .arg(purpose, QString::fromLatin1(color.name), toQColor(color.value).name().toUpper()));
        connect(swatch, &SwatchButton::clicked, this,
                [this, picked, value = color.value] { emit(this->*picked)(value); });
    }
}
