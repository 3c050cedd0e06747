#include "windows/longwork.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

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

// The window's own thread for its commands, made by its first command and kept while the window
// lives: what the reader keeps for its thread (blocks of memory already faulted in, the scan's
// masks) serves every later command, and no command waits for a thread to start. Work is handed
// over and its end told back under a std::mutex, which the thread sanitizer sees.
class WorkerThread : public QThread
{
public:
    static constexpr char kName[] = "quorvane-worker";

    explicit WorkerThread(QObject *window) : QThread(window)
    {
        setObjectName(QString::fromLatin1(kName));
        start();
    }
    ~WorkerThread() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        wait();
    }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    void perform(QWidget *window, const std::function<void()> &work)
    {
        std::unique_lock lock(m_mutex);
        m_work = &work;
        m_done = false;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, kBusyCursorAfter, [this] { return m_done; })) {
            QEventLoop loop;
            // The thread quits the loop once the work has ended, also when that was before the loop started.
            m_waiting = &loop;
            lock.unlock();
            {
                const CloseBlocker blocker(window);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                loop.exec(QEventLoop::ExcludeUserInputEvents);
                QApplication::restoreOverrideCursor();
            }
            lock.lock();
            m_changed.wait(lock, [this] { return m_done; });
            m_waiting = nullptr;
        }
        m_work = nullptr;
        const std::exception_ptr failure = std::exchange(m_failure, nullptr);
        lock.unlock();
        if (failure)
            std::rethrow_exception(failure);
    }

protected:
    void run() override
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || (m_work && !m_done); });
            if (m_stopping)
                return;
            const std::function<void()> &work = *m_work;
            lock.unlock();
            std::exception_ptr failure;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            m_failure = failure;
            m_done = true;
            if (m_waiting)
                QMetaObject::invokeMethod(m_waiting, &QEventLoop::quit, Qt::QueuedConnection);
            m_changed.notify_all();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()> *m_work = nullptr;
    bool m_done = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    QEventLoop *m_waiting = nullptr;
};

} // namespace

void runOnWorkerThread(QWidget *window, const std::function<void()> &work)
{
    auto *thread = dynamic_cast<WorkerThread *>(
        window->findChild<QThread *>(QString::fromLatin1(WorkerThread::kName), Qt::FindDirectChildrenOnly));
    if (!thread)
        thread = new WorkerThread(window);
    thread->perform(window, work);
}
