#include "windows/backcolor.h"

#include <QApplication>
#include <QPalette>

#include <array>
#include <utility>

#include "windows/inkcolor.h"

namespace {

constexpr char kColorValueProperty[] = "colorValue";

// The system colours by their index, each as the palette role that plays its part in Qt.
constexpr std::array<std::pair<QPalette::ColorGroup, QPalette::ColorRole>, 25> kSystemColors = {{
    {QPalette::Active, QPalette::Button},          // scroll bars
    {QPalette::Active, QPalette::Dark},            // desktop
    {QPalette::Active, QPalette::Highlight},       // active title bar
    {QPalette::Inactive, QPalette::Mid},           // inactive title bar
    {QPalette::Active, QPalette::Window},          // menu bar
    {QPalette::Active, QPalette::Base},            // window background
    {QPalette::Active, QPalette::Shadow},          // window frame
    {QPalette::Active, QPalette::WindowText},      // menu text
    {QPalette::Active, QPalette::Text},            // window text
    {QPalette::Active, QPalette::HighlightedText}, // title bar text
    {QPalette::Active, QPalette::Window},          // active border
    {QPalette::Inactive, QPalette::Window},        // inactive border
    {QPalette::Active, QPalette::Dark},            // application workspace
    {QPalette::Active, QPalette::Highlight},       // highlight
    {QPalette::Active, QPalette::HighlightedText}, // highlighted text
    {QPalette::Active, QPalette::Button},          // button face
    {QPalette::Active, QPalette::Dark},            // button shadow
    {QPalette::Disabled, QPalette::Text},          // grey text
    {QPalette::Active, QPalette::ButtonText},      // button text
    {QPalette::Inactive, QPalette::WindowText},    // inactive title bar text
    {QPalette::Active, QPalette::Light},           // button highlight
    {QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 3D light
    {QPalette::Active, QPalette::ToolTipText},     // tooltip text
    {QPalette::Active, QPalette::ToolTipBase},     // tooltip background
}};

} // namespace

QColor toQColor(ColorValue color)
{
    if (isSystemColor(color)) {
        const auto index = static_cast<std::size_t>(color & 0xFF);
        // An index no system colour has shows as the button face, the back colour of a plain label.
        const auto [group, role] = index < kSystemColors.size() ? kSystemColors[index] : kSystemColors[15];
        return QApplication::palette().color(group, role);
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QColor textColorOn(ColorValue color)
{
    return inkOn(toQColor(color));
}

void setBackColor(QWidget *widget, ColorValue color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    palette.setColor(QPalette::WindowText, textColorOn(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setProperty(kColorValueProperty, color);
}

ColorValue backColor(const QWidget *widget)
{
    return widget->property(kColorValueProperty).value<ColorValue>();
}
