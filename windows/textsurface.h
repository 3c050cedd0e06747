#pragma once

#include <QList>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

// One text of a drawn line and the x position, in pixels, where it starts.
struct DrawnText
{
    int x = 0;
    QString text;

    bool operator==(const DrawnText &) const = default;
};

// An empty line holds no text.
using DrawnLine = QList<DrawnText>;

// A white surface that takes lines of text from its top edge downwards, one font line each. It keeps
// what was drawn and paints it again whenever the system asks, so a covered or resized window
// never comes back blank. Where the drawing runs past the bottom edge a scroll bar at the right
// edge moves it; the band behind the window's controls never scrolls, so they stand on a clean
// background.
class TextSurface : public QWidget
{
    Q_OBJECT

public:
    explicit TextSurface(QWidget *parent = nullptr);

    // The window's controls cover the surface down to clearTop, with the drawing's first
    // emptyLines lines behind them. Where those lines are less high than the controls, as in a
    // small font, the drawing starts lower, so that its first text still shows below them.
    void keepClearAbove(int clearTop, int emptyLines);

    void clear();
    void drawEmptyLine();
    void drawLine(const QString &text);
    // The first text starts at the left edge, every further one at the first zone boundary right
    // of where the text before it ends; one that ends exactly on a boundary pushes the next to the
    // boundary after, just as an empty text still takes its whole zone.
    void drawZoned(const QStringList &texts);

    const QList<DrawnLine> &lines() const { return m_lines; }
    int zoneWidth() const;
    int lineHeight() const;
    // Where the first line starts, and where the last one ends.
    int firstLineTop() const;
    int contentHeight() const;
    // The width that text may take without running under the scroll bar.
    int textWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void append(DrawnLine line);
    void paintLines(QPainter &painter, QRect area, int offset) const;
    void fitScrollBar();

    QList<DrawnLine> m_lines;
    QScrollBar *m_scrollBar;
    int m_clearTop = 0;
    int m_emptyLines = 0;
};
