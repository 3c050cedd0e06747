// Preloaded (LD_PRELOAD) into a window program that the benchmark starts: ends the process the
// moment its first window has been painted and shown, so that the time and the peak memory of
// the process are those of its start; it prints that peak (VmHWM, in KiB) on its standard output
// as "peak KiB N". Works on any Qt program without changing it, so the program and the bare
// window are measured alike.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void reportPeak()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        long kib = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            std::printf("peak KiB %ld\n", kib);
    }
    std::fclose(status);
}

class FirstFrame : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window paints and shows its backing store while it handles its expose event; the
        // call queued here runs once that is done.
        if (event->type() == QEvent::Expose && !m_seen) {
            const auto *window = qobject_cast<const QWindow *>(watched);
            if (window && window->isExposed()) {
                m_seen = true;
                QTimer::singleShot(0, [] {
                    reportPeak();
                    std::fflush(nullptr);
                    ::_exit(0);
                });
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

void watchForFirstFrame()
{
    QCoreApplication::instance()->installEventFilter(new FirstFrame);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstFrame)
