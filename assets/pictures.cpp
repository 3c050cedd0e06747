#include "assets/pictures.h"

#include <QCoreApplication>

#include "assets/storedpixels.h"

namespace {

// A picture from its stored pixels, at the density it was drawn for.
QPixmap pictureOf(const StoredPixels &pixels, qreal drawnFor)
{
    QPixmap picture = QPixmap::fromImage(pixels.image());
    picture.setDevicePixelRatio(drawnFor);
    return picture;
}

} // namespace

QIcon programIcon()
{
    // Made once for every window that shows it, and let go before the application ends, while
    // pixmaps can still be discarded.
    static QIcon *icon = nullptr;
    if (!icon) {
        icon = new QIcon;
        icon->addPixmap(pictureOf(kIconPixels, 1.0));
        icon->addPixmap(pictureOf(kIcon2xPixels, 2.0));
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}

QPixmap logoPicture(qreal devicePixelRatio)
{
    // Between the drawn densities the denser variant is scaled down rather than the plain one blown up.
    const bool dense = devicePixelRatio > 1.0;
    return pictureOf(dense ? kLogo2xPixels : kLogoPixels, dense ? 2.0 : 1.0);
}
