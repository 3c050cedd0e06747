#include "windows/frmabout.h"

#include <QLabel>

#include "assets/pictures.h"
#include "windows/captionfont.h"
#include "windows/label.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

frmAbout::frmAbout(QWidget *parent) : QWidget(parent)
{
    setUpToolWindow(this, QStringLiteral("frmAbout"), QStringLiteral("About..."), twipRect(4110, 3780, 3735, 2730),
                    WindowBorder::Fixed);

    addLabel(this, QStringLiteral("Quorvane"), twipRect(840, 120, 1935, 375), kPlainWhite, Qt::AlignCenter);
    addLabel(this, QStringLiteral("Version 1.0"), twipRect(1080, 480, 1455, 375), kPlainWhite, Qt::AlignCenter);
    addLabel(this, QStringLiteral("Sept 3, 2002"), twipRect(1080, 840, 1455, 375), kPlainWhite, Qt::AlignCenter);
    // The credit is wider than its label in common fonts: it breaks between words, as centred text.
    QLabel *credit = addLabel(this, QStringLiteral("the Quorvane developers"), twipRect(1080, 1200, 1455, 375),
                              kPlainWhite, Qt::AlignCenter);
    credit->setWordWrap(true);

    // Shown at its own size from the top-left corner; what does not fit the box is cut off.
    auto *logo = new QLabel(this);
    logo->setGeometry(twipRect(840, 1680, 1935, 975));
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logo->setPixmap(logoPicture(devicePixelRatioF()));
    logo->setAccessibleName(QStringLiteral("Quorvane logo"));
    useProgramFont(this);
}
