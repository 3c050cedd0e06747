#include "windows/longwork.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace {

// Keeps a window open while work that belongs to it runs: closing it would delete what the work
// reads and writes.
class CloseBlocker : public QObject
{
public:
    explicit CloseBlocker(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~CloseBlocker() override { m_window->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void runOnWorkerThread(QWidget *window, const std::function<void()> &work)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (!thread->wait(QDeadlineTimer(kBusyCursorAfter.count()))) {
        const CloseBlocker blocker(window);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Quits on the queued signal, also when the work ended just before the loop started.
        if (thread->isRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
        thread->wait();
    }
    if (failure)
        std::rethrow_exception(failure);
}
