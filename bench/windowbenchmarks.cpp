#include "bench/windowbenchmarks.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include "bench/storagebenchmarks.h"
#include "bench/timecapture.h"
#include "windows/frmsearch.h"
#include "windows/textsurface.h"

namespace {

// The lines the window draws before its first hit: seven empty ones and the header.
constexpr qsizetype kLinesBeforeHits = 8;

// Counts what the window paints: every widget's paint event and the pixels it covers.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter &) = delete;
    PaintCounter &operator=(const PaintCounter &) = delete;

    qint64 paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            ++paints;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void registerWindowBenchmarks(const FixtureFolder &fixtures)
{
    const QDir work = fixtures.workingDir();
    const QString name = fixtures.soughtName();
    const QString alias = fixtures.soughtAlias();

    benchmark::RegisterBenchmark("SearchClick/100",
                                 [=](benchmark::State &state) {
                                     frmSearch window(work);
                                     window.show();
                                     if (!QTest::qWaitForWindowExposed(&window)) {
                                         state.SkipWithError("the search window was not shown");
                                         return;
                                     }
                                     window.findChild<QLineEdit *>(QStringLiteral("txtSName"))->setText(name);
                                     window.findChild<QLineEdit *>(QStringLiteral("txtSAlias"))->setText(alias);
                                     auto *button = window.findChild<QPushButton *>(QStringLiteral("cmdSearch"));
                                     const auto *surface = window.findChild<TextSurface *>();
                                     const auto click = [&] {
                                         QTest::mouseClick(button, Qt::LeftButton);
                                         // What the click left to be painted is shown before the next one.
                                         QCoreApplication::processEvents();
                                     };
                                     // As a user clicks again: the first search reads the lists, the second holds them.
                                     waitUntilSearchCanHold(work);
                                     click();
                                     click();
                                     const PaintCounter counter(&window);
                                     for (auto _ : state)
                                         click();
                                     const qsizetype hits = surface->lines().size() - kLinesBeforeHits;
                                     if (hits < 2)
                                         state.SkipWithError("the click did not draw the name's and the alias's hits");
                                     state.counters["hits"] = double(hits);
                                     state.counters["paints"] =
                                         benchmark::Counter(double(counter.paints), benchmark::Counter::kAvgIterations);
                                     state.counters["pixels"] =
                                         benchmark::Counter(double(counter.pixels), benchmark::Counter::kAvgIterations);
                                 })
        ->UseRealTime()
        ->ComputeStatistics(TimeCapture::kFastestStatistic, TimeCapture::fastest);
}
