#include "windows/textsurface.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Wide enough for most list names and names, as the classic print zones of fourteen characters.
constexpr int kZoneCharacters = 14;

} // namespace

TextSurface::TextSurface(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TextSurface::clear()
{
    m_lines.clear();
    update();
    emit contentHeightChanged(contentHeight());
}

void TextSurface::drawEmptyLine()
{
    append({});
}

void TextSurface::drawLine(const QString &text)
{
    append({DrawnText{0, text}});
}

void TextSurface::drawZoned(const QStringList &texts)
{
    const QFontMetrics metrics = fontMetrics();
    DrawnLine line;
    int x = 0;
    for (const QString &text : texts) {
        if (!line.isEmpty())
            x = (x / zoneWidth() + 1) * zoneWidth();
        line.append({x, text});
        x += metrics.horizontalAdvance(text);
    }
    append(line);
}

int TextSurface::zoneWidth() const
{
    return kZoneCharacters * fontMetrics().averageCharWidth();
}

int TextSurface::lineHeight() const
{
    return fontMetrics().lineSpacing();
}

int TextSurface::contentHeight() const
{
    return static_cast<int>(m_lines.size()) * lineHeight();
}

void TextSurface::scrollTo(int offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

void TextSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const int height = lineHeight();
    const int ascent = fontMetrics().ascent();
    const int first = std::max(0, (event->rect().top() + m_offset) / height);
    const int last = std::min(static_cast<int>(m_lines.size()) - 1, (event->rect().bottom() + m_offset) / height);
    for (int index = first; index <= last; ++index) {
        const int baseline = index * height - m_offset + ascent;
        for (const DrawnText &text : m_lines.at(index))
            painter.drawText(text.x, baseline, text.text);
    }
}

void TextSurface::append(DrawnLine line)
{
    m_lines.append(std::move(line));
    const int top = (static_cast<int>(m_lines.size()) - 1) * lineHeight() - m_offset;
    // Drawn at once, so that each line shows the moment it is drawn, even in the middle of a long run.
    if (isVisible() && top < height())
        repaint(0, top, width(), lineHeight());
    emit contentHeightChanged(contentHeight());
}
