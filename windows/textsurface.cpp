#include "windows/textsurface.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "windows/accessibility.h"

namespace {

// Wide enough for most list names and names, as the classic print zones of fourteen characters.
constexpr int kZoneCharacters = 14;

} // namespace

TextSurface::TextSurface(QWidget *parent)
    : QWidget(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this)),
      // Beside the drawing, not in it: a screen reader speaks a notice's place first, and in the
      // drawing that would be the text with the line at its caret.
      m_notice(new AccessibleNotice(parent ? parent : this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&TextSurface::update));
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &TextSurface::announceScroll);
    provideAccessibleInterfaces();
}

QString TextSurface::lineText(const DrawnLine &line)
{
    QStringList texts;
    for (const DrawnText &text : line)
        texts.append(text.text);
    return texts.join(QLatin1Char('\t'));
}

QString TextSurface::text() const
{
    QStringList lines;
    for (const DrawnLine &line : m_lines)
        lines.append(lineText(line));
    return lines.join(QLatin1Char('\n'));
}

QRect TextSurface::lineRect(qsizetype index) const
{
    const int top = firstLineTop() + int(index) * lineHeight();
    const int shift = top < m_clearTop ? 0 : m_scrollBar->value();
    return QRect(0, top - shift, textWidth(), lineHeight());
}

qsizetype TextSurface::firstShownLine() const
{
    if (m_lines.isEmpty())
        return 0;
    const int top = m_clearTop + m_scrollBar->value() - firstLineTop();
    return std::clamp<qsizetype>((std::max(0, top) + lineHeight() - 1) / lineHeight(), 0, m_lines.size() - 1);
}

void TextSurface::scrollToLine(qsizetype index)
{
    const int unscrolledTop = firstLineTop() + int(index) * lineHeight();
    if (unscrolledTop >= m_clearTop)
        m_scrollBar->setValue(unscrolledTop - m_clearTop);
}

void TextSurface::takeScrollKeysFrom(QWidget *window)
{
    for (QWidget *control : window->findChildren<QWidget *>())
        if (control->focusPolicy() != Qt::NoFocus)
            control->installEventFilter(this);
}

void TextSurface::announceShown(const QString &lead)
{
    // Without a screen reader there is no one to tell, and a search's every hit would be joined for nothing.
    if (!QAccessible::isActive())
        return;
    QStringList shown;
    if (!lead.isEmpty())
        shown.append(lead);
    for (qsizetype index = 0; index < m_lines.size(); ++index) {
        // A line behind the controls never scrolls; one below them shows while it stands whole
        // between them and the bottom edge.
        const QRect place = lineRect(index);
        const bool behindControls = firstLineTop() + int(index) * lineHeight() < m_clearTop;
        const bool whole = behindControls || (place.top() >= m_clearTop && place.bottom() < height());
        const QString line = lineText(m_lines.at(index));
        if (whole && !line.isEmpty())
            shown.append(line);
    }
    m_notice->announce(accessibleName(), shown.join(QLatin1Char('\n')));
}

void TextSurface::setReadingName(const QString &name)
{
    setAccessibleName(name);
    m_scrollBar->setAccessibleName(name);
}

bool TextSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    if (key->key() == Qt::Key_PageUp && modifiers == Qt::NoModifier)
        action = QAbstractSlider::SliderPageStepSub;
    else if (key->key() == Qt::Key_PageDown && modifiers == Qt::NoModifier)
        action = QAbstractSlider::SliderPageStepAdd;
    else if (key->key() == Qt::Key_Home && modifiers == Qt::ControlModifier)
        action = QAbstractSlider::SliderToMinimum;
    else if (key->key() == Qt::Key_End && modifiers == Qt::ControlModifier)
        action = QAbstractSlider::SliderToMaximum;
    if (action == QAbstractSlider::SliderNoAction)
        return QWidget::eventFilter(watched, event);
    m_scrollBar->triggerAction(action);
    return true;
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
    // Only where text stood turns blank: the rest of the surface, and the controls over it, stay
    // as they are painted.
    QRegion drawn;
    for (qsizetype index = 0; index < m_lines.size(); ++index) {
        if (!m_lines.at(index).isEmpty())
            drawn |= shownPart(index);
    }
    if (QAccessible::isActive() && !m_lines.isEmpty()) {
        QAccessibleTextRemoveEvent removed(this, 0, text());
        m_lines.clear();
        QAccessible::updateAccessibility(&removed);
    }
    m_lines.clear();
    m_textLength = 0;
    m_announcedLine = 0;
    fitScrollBar();
    update(drawn);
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
    const QString added = m_lines.isEmpty() ? lineText(line) : QLatin1Char('\n') + lineText(line);
    const int position = int(m_textLength);
    m_textLength += added.size();
    m_lines.append(std::move(line));
    if (QAccessible::isActive() && !added.isEmpty()) {
        QAccessibleTextInsertEvent inserted(this, position, added);
        QAccessible::updateAccessibility(&inserted);
    }
    fitScrollBar();
    // Drawn at once, so that each line shows the moment it is drawn, even in the middle of a long run.
    // A line without text leaves blank what was blank: a new line stands below the drawing, or
    // where clear() blanked what stood before.
    if (!isVisible() || m_lines.constLast().isEmpty())
        return;
    const QRegion shown = shownPart(m_lines.size() - 1);
    if (!shown.isEmpty())
        repaint(shown);
}

QRegion TextSurface::shownPart(qsizetype index) const
{
    const int top = firstLineTop() + int(index) * lineHeight();
    const QRect unscrolled = QRect(0, top, width(), lineHeight()) & QRect(0, 0, width(), m_clearTop);
    const QRect scrolled = QRect(0, top - m_scrollBar->value(), width(), lineHeight()) &
                           QRect(0, m_clearTop, width(), height() - m_clearTop);
    return QRegion(unscrolled) | scrolled;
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

// What the scrolling brought into view is told once for each first line shown. The caret of the
// text stands at that line's start, but is not told as moved: Orca would take the text for the
// focus and read its first line before the notice.
void TextSurface::announceScroll()
{
    const qsizetype shown = firstShownLine();
    if (shown == m_announcedLine || !QAccessible::isActive())
        return;
    m_announcedLine = shown;
    announceShown();
}
