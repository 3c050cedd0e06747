/*
 * Checks the logo and icon files stored under :/assets, and which of them programIcon and
 * logoPicture give for a screen's pixel ratio. The density tests compare pixels with the stored
 * files, so they rest on the sizes and formats that storedPicture checks first.
 */
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "assets/pictures.h"

class PicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void storedPicture_data();
    void storedPicture();
    void iconForDensity_data();
    void iconForDensity();
    void logoForDensity_data();
    void logoForDensity();
};

void PicturesTest::storedPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("alpha");

    QTest::newRow("icon") << ":/assets/icon.png" << QSize(32, 32) << QImage::Format_Indexed8 << 16 << true;
    QTest::newRow("icon for double density")
        << ":/assets/icon@2x.png" << QSize(64, 64) << QImage::Format_Indexed8 << 16 << true;
    QTest::newRow("logo") << ":/assets/logo.png" << QSize(126, 70) << QImage::Format_RGB32 << 0 << false;
    QTest::newRow("logo for double density")
        << ":/assets/logo@2x.png" << QSize(252, 140) << QImage::Format_RGB32 << 0 << false;
}

void PicturesTest::storedPicture()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(int, colours);
    QFETCH(bool, alpha);

    const QImage image(path);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), format);
    QCOMPARE(image.colorCount(), colours);
    // An indexed image reports an alpha channel only when its colour table holds a colour that is
    // not opaque.
    QCOMPARE(image.hasAlphaChannel(), alpha);
}

void PicturesTest::iconForDensity_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("drawnFor");

    QTest::newRow("plain screen") << 1.0 << ":/assets/icon.png";
    QTest::newRow("double density") << 2.0 << ":/assets/icon@2x.png";
}

void PicturesTest::iconForDensity()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, drawnFor);

    // The size is in device-independent pixels: 32 by 32 at ratio 2.0 is 64 by 64 pixels, the size
    // of the @2x file.
    const QPixmap pixmap = programIcon().pixmap(QSize(32, 32), ratio);
    const QImage drawn = QImage(drawnFor).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), drawn);
}

void PicturesTest::logoForDensity_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("drawnFor");
    QTest::addColumn<qreal>("pictureRatio");

    QTest::newRow("plain screen") << 1.0 << ":/assets/logo.png" << 1.0;
    // No file is drawn for 1.5, so the larger one is expected and keeps its own ratio: 252 by 140
    // pixels over 2.0 is 126 by 70.
    QTest::newRow("one and a half") << 1.5 << ":/assets/logo@2x.png" << 2.0;
    QTest::newRow("double density") << 2.0 << ":/assets/logo@2x.png" << 2.0;
}

void PicturesTest::logoForDensity()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, drawnFor);
    QFETCH(qreal, pictureRatio);

    const QPixmap picture = logoPicture(ratio);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(126, 70));
    QCOMPARE(picture.devicePixelRatio(), pictureRatio);
    QCOMPARE(picture.toImage().convertToFormat(QImage::Format_RGB32), QImage(drawnFor));
}

// QPixmap needs a QGuiApplication, so a guiless main would not do here.
QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
