/*
 * Builds a fixed-size window with two grids of the same palette colours and turns a click on a
 * swatch into a signal that carries its colour. One function lays out both grids, which differ in
 * their first number, height in the window, heading and signal. The numbered object names given
 * there are how the swatches are found again when the one matching a colour in use is to be
 * checked.
 */
#include "windows/frmeditcolors.h"

#include <QColor>

#include "windows/accessibility.h"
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
    QLabel *upper = addLabel(this, QStringLiteral("Background Color"), twipRect(120, 120, 1455, 255), kPlainWhite);
    upper->setObjectName(QStringLiteral("Label1"));
    QLabel *lower = addLabel(this, QStringLiteral("Label Color"), twipRect(120, 1200, 1455, 255), kPlainWhite);
    lower->setObjectName(QStringLiteral("Label2"));

    // The swatches show no caption: a window made to measure captions goes without them.
    if (measuringCaptions())
        return;
    // Made in number order, which is also the tab order.
    addGrid(1, 120, upper, QStringLiteral("Background colour"), &frmEditColors::windowColorPicked);
    addGrid(1 + kPaletteSize, 1200, lower, QStringLiteral("Label colour"), &frmEditColors::labelColorPicked);
    // Both headings, the only captions here, exist by now, as this window may be the one that gets
    // measured. The early return above may skip this call, which does nothing while captions are
    // measured.
    useProgramFont(this);
    findChild<QWidget *>(QStringLiteral("Command1"))->setFocus();
}

void frmEditColors::addGrid(int firstNumber, int top, QLabel *label, const QString &purpose,
                            void (frmEditColors::*picked)(ColorValue))
{
    for (int number = 1; number <= kPaletteSize; ++number) {
        const GridPlace place = swatchPlace(number);
        const PaletteColor &color = paletteColorAt(place);
        auto *swatch = new SwatchButton(color.value, this);
        swatch->setObjectName(QStringLiteral("Command%1").arg(firstNumber + number - 1));
        // Places count from 1. Swatches of 375 by 255 at steps of 360 by 240 overlap their
        // neighbours by 15 twips; column 3 starts at 1680 + 2 * 360 = 2400.
        swatch->setGeometry(twipRect(1680 + 360 * (place.column - 1), top + 240 * (place.row - 1), 375, 255));
        swatch->setAccessibleName(
            QStringLiteral("%1: %2 (%3)")
                .arg(purpose, QString::fromLatin1(color.name), toQColor(color.value).name().toUpper()));
        // Each swatch is labelled by its grid's heading; the heading names the first for its own part.
        swatch->setProperty(kLabelledByProperty, QVariant::fromValue<QObject *>(label));
        if (number == 1)
            label->setBuddy(swatch);
        // The value is captured by copy, as the handler runs after the loop's variables are gone.
        connect(swatch, &SwatchButton::clicked, this,
                [this, picked, value = color.value] { emit(this->*picked)(value); });
    }
}

void frmEditColors::showWindowColor(ColorValue color)
{
    showColor(1, color);
}

void frmEditColors::showLabelColor(ColorValue color)
{
    showColor(1 + kPaletteSize, color);
}

// Sets or clears every swatch of one grid, so a colour outside the palette leaves none checked.
// The swatches must exist: a window made while captions are measured has none.
void frmEditColors::showColor(int firstNumber, ColorValue color)
{
    for (int number = firstNumber; number < firstNumber + kPaletteSize; ++number) {
        auto *swatch = findChild<SwatchButton *>(QStringLiteral("Command%1").arg(number));
        swatch->setChecked(swatch->color() == color);
    }
}
