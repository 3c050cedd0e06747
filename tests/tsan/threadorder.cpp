// Linked into the tests of the thread-sanitized build only (QUORVANE_SANITIZE_THREAD).
//
// Debian's Qt is built without the thread sanitizer, and QThread::wait() learns that a thread has
// ended under QThread's own QMutex, a futex the sanitizer does not see. When the worker ends before
// the window's thread calls wait(), nothing the sanitizer sees orders the two, and everything the
// window's thread does with what the worker wrote (the state, the texts, the work itself) is
// reported as a race. The two QThread definitions take the place of Qt's for every caller outside
// libQt6Core and tell the sanitizer that order, as Qt keeps it: whatever a thread did before it
// emitted QThread::finished happens before a wait() on it that returns true. They order nothing
// else, so a race with a worker that is still running is still reported.

#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>
#include <functional>
#include <sanitizer/tsan_interface.h>

namespace {

template <typename Function>
Function qtCoreFunction(const char *symbol)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym hands back a void pointer
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

} // namespace

void QThread::start(Priority priority)
{
    static const auto qtStart = qtCoreFunction<void (*)(QThread *, Priority)>("_ZN7QThread5startENS_8PriorityE");
    // Connected directly, so it runs on the thread itself, after its last step of the work.
    connect(
        this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    qtStart(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto qtWait = qtCoreFunction<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = qtWait(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

// Qt Gui fills large areas on a pool of its own threads, which it orders with QSemaphore and the
// pool's QMutex, both unseen by the sanitizer, and which our code never uses. Here each task runs
// at once on the thread that hands it over, as Qt itself paints small areas: the picture is the
// same, and no report comes from inside Qt's painting.
// NOLINTNEXTLINE(performance-unnecessary-value-param): Qt's own signature, which this takes the place of
void QThreadPool::start(std::function<void()> functionToRun, int /*priority*/)
{
    functionToRun();
}
