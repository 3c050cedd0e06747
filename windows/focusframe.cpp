/*
 * Draws the focus mark and moves it from control to control. showFocusRing gives a window one
 * extra child widget that hears of each focus change in the application, finds the control
 * concerned and lays itself around it, or hides. Controls marked by markDrawsOwnFocus get no such
 * ring; drawFocusFrame lets a control paint the mark inside itself. Both ways end in
 * drawFocusRing.
 */
#include "windows/focusframe.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>

#include "windows/inkcolor.h"

namespace {

constexpr char kOwnFocusProperty[] = "drawsOwnFocus";

// The ring's outer line, in the ink, is two pixels thick, its inner line one; around a control it
// leaves one pixel clear of the control's edge.
constexpr int kInkWidth = 2;
constexpr int kOtherWidth = 1;
constexpr int kRingReach = kInkWidth + kOtherWidth + 1;

class FocusRing : public QWidget
{
public:
    explicit FocusRing(QWidget *window) : QWidget(window), m_window(window)
    {
        setObjectName(QStringLiteral("focusRing"));
        // The ring's rectangle covers the whole control, so clicks must pass through it to reach
        // the control.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFocusRing(painter, rect(), parentWidget()->palette().color(QPalette::Window));
    }

private:
    // The control that the focus widget belongs to: an editable combo box for its line edit.
    QWidget *controlOf(QWidget *focused) const
    {
        // There is no control to mark when the application has lost the focus, when the window
        // itself holds it, or when it went to another window.
        if (!focused || focused == m_window || focused->window() != m_window)
            return nullptr;
        if (auto *combo = qobject_cast<QComboBox *>(focused->parentWidget()))
            focused = combo;
        if (focused->property(kOwnFocusProperty).toBool() || !focused->parentWidget())
            return nullptr;
        return focused;
    }

    void follow(QWidget *focused)
    {
        QWidget *control = controlOf(focused);
        if (!control) {
            hide();
            return;
        }
        // The ring must be a sibling of the control, because geometry() is relative to the parent.
        // setParent also hides the ring, so show() has to follow.
        if (parentWidget() != control->parentWidget())
            setParent(control->parentWidget());
        // With a reach of 2 + 1 + 1 = 4, a control of 100 by 20 pixels at (10, 10) gets a ring of
        // 108 by 28 at (6, 6).
        setGeometry(control->geometry().adjusted(-kRingReach, -kRingReach, kRingReach, kRingReach));
        raise();
        show();
        update();
    }

    // Kept apart from parentWidget(), which changes as the ring follows the focus into other
    // containers.
    QPointer<QWidget> m_window;
};

} // namespace

void drawFocusRing(QPainter &painter, QRect rect, const QColor &back)
{
    const QColor outer = inkOn(back);
    const QColor inner = outer == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::NoPen);
    // Fills only the band between around and the same rectangle shrunk by width: 20 by 10 with
    // width 2 leaves 16 by 6 untouched. Each call replaces the clip of the one before, and
    // restore() gives the caller's clip back.
    const auto frame = [&painter](QRect around, int width, const QColor &color) {
        const QRegion ring = QRegion(around).subtracted(QRegion(around.adjusted(width, width, -width, -width)));
        painter.setClipRegion(ring);
        painter.fillRect(around, color);
    };
    frame(rect, kInkWidth, outer);
    frame(rect.adjusted(kInkWidth, kInkWidth, -kInkWidth, -kInkWidth), kOtherWidth, inner);
    painter.restore();
}

void drawFocusFrame(QPainter &painter, const QWidget *widget, QRect rect, const QColor &background)
{
    if (widget->hasFocus())
        drawFocusRing(painter, rect, background);
}

void markDrawsOwnFocus(QWidget *control)
{
    control->setProperty(kOwnFocusProperty, true);
}

void showFocusRing(QWidget *window)
{
    // No pointer is kept: the ring's parent widget owns it and deletes it.
    new FocusRing(window);
}
