#pragma once

#include <QList>
#include <QRegion>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "windows/accessiblenotice.h"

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
    // What assistive tools read: one line of text a drawn line, its texts apart by a tab, as the
    // zones set them apart on the screen.
    static QString lineText(const DrawnLine &line);
    QString text() const;
    qsizetype textLength() const { return m_textLength; }
    // Where the line stands on the surface now, the scrolling taken into account; the lines behind
    // the controls never scroll.
    QRect lineRect(qsizetype index) const;
    // The first line that shows whole at the top of the part that scrolls.
    qsizetype firstShownLine() const;
    void scrollToLine(qsizetype index);

    // Page Up and Page Down, Ctrl+Home and Ctrl+End anywhere in window scroll the surface, wherever
    // the focus is, and leave the focus there.
    void takeScrollKeysFrom(QWidget *window);
    // The name assistive tools give the drawing and its scroll bar.
    void setReadingName(const QString &name);
    // Tells assistive tools lead and then the lines that show now; scrolling tells them by itself.
    void announceShown(const QString &lead = QString());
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void append(DrawnLine line);
    // What of the line at index shows on the surface now, its part behind the controls and its
    // part below them as they scroll.
    QRegion shownPart(qsizetype index) const;
    void paintLines(QPainter &painter, QRect area, int offset) const;
    void fitScrollBar();
    void announceScroll();

    QList<DrawnLine> m_lines;
    QScrollBar *m_scrollBar;
    AccessibleNotice *m_notice;
    int m_clearTop = 0;
    int m_emptyLines = 0;
    qsizetype m_announcedLine = 0;
    // The length of text(), kept as lines come, so that a long search does not count it again for each hit.
    qsizetype m_textLength = 0;
};
