#pragma once

#include <QRect>

// Window layouts are given in twips; fifteen of them make one device-independent pixel, and Qt's
// own scaling serves screens of higher density.
inline constexpr int kTwipsPerPixel = 15;

inline constexpr int twipsToPixels(int twips)
{
    return twips / kTwipsPerPixel;
}

inline QRect twipRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}
