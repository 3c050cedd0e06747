#pragma once

#include <QRect>

// Window layouts are given in twips; fifteen of them make one device-independent pixel, and Qt's
// own scaling serves screens of higher density.
inline constexpr int kTwipsPerPixel = 15;

inline constexpr int TwipsToPixels(int twips)
{
    return twips / kTwipsPerPixel;
}

inline QRect TwipRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}
