#pragma once

#include <QList>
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
// never comes back blank.
class TextSurface : public QWidget
{
    Q_OBJECT

public:
    explicit TextSurface(QWidget *parent = nullptr);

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
    int contentHeight() const;

    // How far the drawing is moved up, in pixels, to show lines below the bottom edge.
    void scrollTo(int offset);

signals:
    void contentHeightChanged(int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void append(DrawnLine line);

    QList<DrawnLine> m_lines;
    int m_offset = 0;
};
