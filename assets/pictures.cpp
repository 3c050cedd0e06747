#include "assets/pictures.h"

#include <QCoreApplication>

QIcon programIcon()
{
    // Read once for every window that shows it, and let go before the application ends, while
    // pixmaps can still be discarded.
    static QIcon *icon = nullptr;
    if (!icon) {
        icon = new QIcon;
        icon->addFile(QStringLiteral(":/assets/icon.png"));
        icon->addFile(QStringLiteral(":/assets/icon@2x.png"));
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
    QPixmap picture(dense ? QStringLiteral(":/assets/logo@2x.png") : QStringLiteral(":/assets/logo.png"));
    picture.setDevicePixelRatio(dense ? 2.0 : 1.0);
    return picture;
}
