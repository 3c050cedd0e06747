/*
 * Weighs a back colour against black and white by relative luminance and picks the ink with the
 * larger ratio.
 */
#include "windows/inkcolor.h"

#include <algorithm>
#include <cmath>

namespace {

qreal relativeLuminance(const QColor &color)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

qreal contrastRatio(const QColor &one, const QColor &other)
{
    const qreal a = relativeLuminance(one);
    const qreal b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor inkOn(const QColor &back)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Mid grey (128, 128, 128) has a luminance of about 0.216: black gives 5.3, white 3.9, so
    // black is returned.
    return contrastRatio(back, black) >= contrastRatio(back, white) ? black : white;
}
