#pragma once

#include <QImage>

// A picture's pixels as the build stored them in the program (assets/pixelsource.cpp), in a
// format the screen takes as it is.
struct StoredPixels
{
    const uchar *bits;
    int width;
    int height;
    qsizetype bytesPerLine;
    QImage::Format format;

    // The pixels, read in place.
    QImage image() const { return QImage(bits, width, height, bytesPerLine, format); }
};

extern const StoredPixels kIconPixels;
extern const StoredPixels kIcon2xPixels;
extern const StoredPixels kLogoPixels;
extern const StoredPixels kLogo2xPixels;
