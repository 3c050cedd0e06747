#include "windows/screenplace.h"

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The frame the desktop last drew around a window of the program; none before the first.
QMargins lastFrame;

int fittedStart(int start, int length, int roomStart, int roomLength)
{
    return std::max(roomStart, std::min(start, roomStart + roomLength - length));
}

// The top-left corner of frame, moved as little as needed for frame to lie inside room; where
// frame is wider or higher than room, its left or top edge lies on room's.
QPoint fittedTopLeft(QRect frame, QRect room)
{
    return {fittedStart(frame.left(), frame.width(), room.left(), room.width()),
            fittedStart(frame.top(), frame.height(), room.top(), room.height())};
}

QRect availableArea(const QWidget *window)
{
    return window->screen()->availableGeometry();
}

// Where the client area goes: its designed place, moved until a window with that frame lies inside.
QRect fittedClientArea(const QWidget *window, QRect designed, QMargins frame)
{
    const QRect framed = designed.marginsAdded(frame);
    return designed.translated(fittedTopLeft(framed, availableArea(window)) - framed.topLeft());
}

// Fits the window once more when the desktop has framed it, now with its own frame, then goes.
class FrameCheck : public QObject
{
public:
    FrameCheck(QWidget *window, QRect designed) : QObject(window), m_window(window), m_designed(designed)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The native window exists from the showing on; the desktop has framed it by its first exposure.
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle()) {
            m_window->removeEventFilter(this);
            m_window->windowHandle()->installEventFilter(this);
        } else if (watched == m_window->windowHandle() && event->type() == QEvent::Expose) {
            const QMargins frame = m_window->windowHandle()->frameMargins();
            if (!frame.isNull())
                fit(frame);
        }
        return false;
    }

private:
    void fit(QMargins frame)
    {
        m_window->windowHandle()->removeEventFilter(this);
        lastFrame = frame;
        const QRect fitted = fittedClientArea(m_window, m_designed, frame);
        if (fitted != m_window->geometry())
            m_window->setGeometry(fitted);
        deleteLater();
    }

    QWidget *m_window;
    QRect m_designed;
};

} // namespace

void placeOnScreen(QWidget *window, QRect clientArea)
{
    const QRect designed = clientArea.translated(window->screen()->geometry().topLeft());
    window->setGeometry(fittedClientArea(window, designed, lastFrame));
    new FrameCheck(window, designed);
}
