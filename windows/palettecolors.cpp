/*
 * Holds the palette's colours and says where each swatch stands: swatchPlace turns a number into a
 * row and column, and paletteColorAt looks up the colour there.
 */
#include "windows/palettecolors.h"

// Red sits in the lowest byte and blue in the third: 0x000000FF is red, 0x00FF0000 is blue.
const std::array<std::array<PaletteColor, kPaletteColumns>, kPaletteRows> kPaletteColors = {{
    {{
        {0x00FFFFFF, "white"},
        {0x00E0E0E0, "light grey"},
        {0x00C0C0C0, "silver"},
        {0x00808080, "grey"},
        {0x00404040, "dark grey"},
        {0x00000000, "black"},
        {0x00000040, "deep maroon"},
        {0x00000080, "maroon"},
        {0x000000C0, "dark red"},
        {0x000000FF, "red"},
        {0x008080FF, "light red"},
        {0x00C0C0FF, "pale red"},
    }},
    {{
        {0x00C0E0FF, "peach"},
        {0x0080C0FF, "light orange"},
        {0x000080FF, "orange"},
        {0x000040C0, "dark orange"},
        {0x00004080, "brown"},
        {0x00404080, "dusky brown"},
        {0x00004040, "dark olive"},
        {0x00008080, "olive"},
        {0x0000C0C0, "dark yellow"},
        {0x0000FFFF, "yellow"},
        {0x0080FFFF, "light yellow"},
        {0x00C0FFFF, "pale yellow"},
    }},
    {{
        {0x00C0FFC0, "pale green"},
        {0x0080FF80, "light green"},
        {0x0000FF00, "green"},
        {0x0000C000, "medium green"},
        {0x00008000, "dark green"},
        {0x00004000, "deep green"},
        {0x00404000, "dark teal"},
        {0x00808000, "teal"},
        {0x00C0C000, "dark cyan"},
        {0x00FFFF00, "cyan"},
        {0x00FFFF80, "light cyan"},
        {0x00FFFFC0, "pale cyan"},
    }},
    {{
        {0x00FFC0C0, "pale blue"},
        {0x00FF8080, "light blue"},
        {0x00FF0000, "blue"},
        {0x00C00000, "medium blue"},
        {0x00800000, "navy"},
        {0x00400000, "deep navy"},
        {0x00400040, "deep purple"},
        {0x00800080, "purple"},
        {0x00C000C0, "dark magenta"},
        {0x00FF00FF, "magenta"},
        {0x00FF80FF, "light magenta"},
        {0x00FFC0FF, "pale magenta"},
    }},
}};

GridPlace swatchPlace(int number)
{
    const int halfRow = kPaletteColumns / 2;
    const int inRow = (number - 1) % kPaletteColumns;
    // Number 6 has inRow 5 and stands in column 6. Number 7 has inRow 6 and jumps to 12 + 6 - 6 =
    // column 12, from where the numbers run back to 12 in column 7. Number 19 is again inRow 6, so
    // it stands in row 2, column 12.
    const int column = inRow < halfRow ? inRow + 1 : kPaletteColumns + halfRow - inRow;
    return {(number - 1) / kPaletteColumns + 1, column};
}

const PaletteColor &paletteColorAt(GridPlace place)
{
    // Places count from 1 and the arrays from 0. The row must be 1 to 4 and the column 1 to 12, as
    // operator[] checks no bounds.
    return kPaletteColors[place.row - 1][place.column - 1];
}
