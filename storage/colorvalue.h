#pragma once

#include <QtGlobal>

// A colour as stored in a list file and applied as a back colour: 0x00BBGGRR for a plain colour,
// the top bit set for a system colour whose index is the lowest byte.
using ColorValue = qint32;

inline constexpr ColorValue kPlainWhite = 0x00FFFFFF;
inline constexpr ColorValue kButtonFaceColor = static_cast<ColorValue>(0x8000000Fu);

inline constexpr bool isSystemColor(ColorValue color)
{
    return color < 0;
}
