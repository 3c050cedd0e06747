#include "windows/frmabout.h"

#include <QLabel>

#include "assets/pictures.h"
#include "windows/captionfont.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

frmAbout::frmAbout(QWidget *parent) : QWidget(parent)
{
    SetUpToolWindow(this, QStringLiteral("frmAbout"), QStringLiteral("About..."), TwipRect(4110, 3780, 3735, 2730),
                    WindowBorder::Fixed);

    AddLabel(this, QStringLiteral("Quorvane"), TwipRect(840, 120, 1935, 375), kPlainWhite, Qt::AlignCenter);
    AddLabel(this, QStringLiteral("Version 1.0"), TwipRect(1080, 480, 1455, 375), kPlainWhite, Qt::AlignCenter);
    AddLabel(this, QStringLiteral("Sept 3, 2002"), TwipRect(1080, 840, 1455, 375), kPlainWhite, Qt::AlignCenter);
    // The credit is wider than its label in common fonts: it breaks between words, as centred text.
    QLabel *credit = AddLabel(this, QStringLiteral("the Quorvane developers"), TwipRect(1080, 1200, 1455, 375),
                              kPlainWhite, Qt::AlignCenter);
    credit->setWordWrap(true);

    // Shown at its own size from the top-left corner; what does not fit the box is cut off.
    auto *logo = new QLabel(this);
    logo->setGeometry(TwipRect(840, 1680, 1935, 975));
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logo->setPixmap(LogoPicture(devicePixelRatioF()));
    UseProgramFont(this);
}
