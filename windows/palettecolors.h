#pragma once

#include <array>

#include "storage/colorvalue.h"

struct PaletteColor
{
    ColorValue value;
    const char *name;
};

inline constexpr int kPaletteRows = 4;
inline constexpr int kPaletteColumns = 12;
inline constexpr int kPaletteSize = kPaletteRows * kPaletteColumns;

// The 48 colours of the palette window, row by row, each row from column 1 to column 12.
extern const std::array<std::array<PaletteColor, kPaletteColumns>, kPaletteRows> kPaletteColors;

// Row and column of a swatch, both counted from 1.
struct GridPlace
{
    int row;
    int column;
};

// Where swatch number (1 to 48) of a grid stands: each row holds the next twelve numbers, the left
// half counting left to right and the right half right to left.
GridPlace swatchPlace(int number);
const PaletteColor &paletteColorAt(GridPlace place);
