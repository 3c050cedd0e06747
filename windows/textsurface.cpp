/*
 * Keeps the drawn lines in a list and paints them from it. New lines go through append, which
 * stores the line, refits the scroll bar and repaints just that line's strip. Painting splits the
 * surface at m_clearTop: lines above it stand still, those below move by the scroll bar's value.
 * Each text's x position is fixed when it is drawn.
 */
#include "windows/textsurface.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Wide enough for most list names and names, as the classic print zones of fourteen characters.
constexpr int kZoneCharacters = 14;

} // namespace

TextSurface::TextSurface(QWidget *parent) : QWidget(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    // Qt no longer erases the background, so paintEvent must fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&TextSurface::update));
}

void TextSurface::keepClearAbove(int clearTop, int emptyLines)
{
    m_clearTop = clearTop;
    m_emptyLines = emptyLines;
    fitScrollBar();
    update();
}

void TextSurface::clear()
{
    m_lines.clear();
    fitScrollBar();
    update();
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
        // Tests for a text already placed, not for x above 0, so an empty first text still takes
        // its zone. With zones of 98 pixels, a text ending at 120 sends the next to (1 + 1) * 98 =
        // 196.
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

int TextSurface::firstLineTop() const
{
    // With m_clearTop at 100 and five empty lines of 16 pixels, the drawing starts at 20 and the
    // sixth line at 100; with lines of 24 pixels it starts at 0.
    return std::max(0, m_clearTop - m_emptyLines * lineHeight());
}

int TextSurface::contentHeight() const
{
    return firstLineTop() + static_cast<int>(m_lines.size()) * lineHeight();
}

int TextSurface::textWidth() const
{
    // Leaves room for the bar even while it is hidden, so its appearing doesn't change the width.
    return width() - m_scrollBar->sizeHint().width();
}

void TextSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect band(0, 0, width(), m_clearTop);
    paintLines(painter, event->rect() & band, 0);
    paintLines(painter, event->rect() & QRect(0, m_clearTop, width(), height() - m_clearTop), m_scrollBar->value());
}

void TextSurface::paintLines(QPainter &painter, QRect area, int offset) const
{
    if (area.isEmpty())
        return;
    // Lines cut by the area's edge are drawn whole, so the clip keeps scrolled text out of the
    // band above.
    painter.setClipRect(area);
    const int height = lineHeight();
    const int ascent = fontMetrics().ascent();
    const int top = firstLineTop() - offset;
    const int first = std::max(0, (area.top() - top) / height);
    const int last = std::min(static_cast<int>(m_lines.size()) - 1, (area.bottom() - top) / height);
    for (int index = first; index <= last; ++index) {
        const int baseline = top + index * height + ascent;
        for (const DrawnText &text : m_lines.at(index))
            painter.drawText(text.x, baseline, text.text);
    }
}

void TextSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitScrollBar();
}

void TextSurface::wheelEvent(QWheelEvent *event)
{
    if (m_scrollBar->isVisible())
        QCoreApplication::sendEvent(m_scrollBar, event);
}

void TextSurface::append(DrawnLine line)
{
    m_lines.append(std::move(line));
    fitScrollBar();
    // Drawn at once, so that each line shows the moment it is drawn, even in the middle of a long run.
    const int top = contentHeight() - lineHeight();
    const QRect unscrolled = QRect(0, top, width(), lineHeight()) & QRect(0, 0, width(), m_clearTop);
    const QRect scrolled = QRect(0, top - m_scrollBar->value(), width(), lineHeight()) &
                           QRect(0, m_clearTop, width(), height() - m_clearTop);
    if (isVisible() && !(unscrolled | scrolled).isEmpty())
        repaint(unscrolled | scrolled);
}

void TextSurface::fitScrollBar()
{
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, m_clearTop, barWidth, std::max(0, height() - m_clearTop));
    // Measured against the full height, not just the part below the band, so that at full scroll
    // the last line ends at the surface's bottom edge.
    const int hidden = std::max(0, contentHeight() - height());
    m_scrollBar->setRange(0, hidden);
    m_scrollBar->setPageStep(std::max(1, height() - m_clearTop));
    m_scrollBar->setSingleStep(lineHeight());
    m_scrollBar->setVisible(hidden > 0);
}
