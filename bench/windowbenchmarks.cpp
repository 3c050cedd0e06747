#include "bench/windowbenchmarks.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench/storagebenchmarks.h"
#include "bench/timecapture.h"
#include "windows/frmsearch.h"
#include "windows/textsurface.h"

extern char **environ;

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

// The environment of a window program started to be measured: the first-frame shim preloaded, and
// where there is no display, Qt's offscreen platform.
std::vector<std::string> startEnvironment()
{
    std::vector<std::string> variables;
    for (char **variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0)
            variables.emplace_back(*variable);
    }
    variables.emplace_back("LD_PRELOAD=" QUORVANE_FIRST_FRAME);
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    return variables;
}

// Starts program in folder and waits until it ends at its first frame; its peak resident size in
// KiB as the first-frame shim reports it into output, or -1 when it did not start or end as it
// should. (The peak that wait4 reports would be the benchmark's own: the child shares its memory
// until it runs the program.)
long startUntilFirstFrame(const char *program, const std::string &folder, const std::vector<std::string> &environment,
                          const std::string &output)
{
    std::vector<char *> variables;
    variables.reserve(environment.size() + 1);
    for (const std::string &variable : environment)
        variables.push_back(const_cast<char *>(variable.c_str()));
    variables.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, variables.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    QFile report(QString::fromStdString(output));
    if (!report.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = report.readAll().trimmed();
    bool read = false;
    const long peak = line.startsWith("peak KiB ") ? line.mid(9).toLong(&read) : -1;
    return read ? peak : -1;
}

// Where the programs start and where the first-frame shim reports their peaks.
struct StartPlaces
{
    std::string folder;
    std::string output;
};

// Starts program until its first frame, as the benchmark's iterations; its peak in KiB, or -1
// after telling state why not.
long startOnce(benchmark::State &state, const char *program, const StartPlaces &places,
               const std::vector<std::string> &environment)
{
    const long peak = startUntilFirstFrame(program, places.folder, environment, places.output);
    if (peak < 0)
        state.SkipWithError("the window did not start, or did not end at its first frame");
    return peak;
}

void registerStart(const char *name, const char *program, const StartPlaces &places)
{
    const auto measure = [=](benchmark::State &state) {
        const std::vector<std::string> environment = startEnvironment();
        long peak = 0;
        for (auto _ : state) {
            peak = startOnce(state, program, places, environment);
            if (peak < 0)
                return;
        }
        state.counters["peak KiB"] = double(peak);
    };
    measured(benchmark::RegisterBenchmark(name, measure));
}

// The load of a busy machine drifts over seconds by more than the difference between the two
// starts; here each round starts both, in an order that turns from round to round, and the
// counters are the ratios of the medians, time and peak memory.
void registerStartsInTurn(const StartPlaces &places)
{
    const auto measure = [=](benchmark::State &state) {
        const std::vector<std::string> environment = startEnvironment();
        const char *const programs[] = {QUORVANE_PROGRAM, QUORVANE_BARE_WINDOW};
        std::vector<double> peaks[2];
        const auto times = timesInTurn<2>(state, [&](std::size_t which) {
            const long peak = startOnce(state, programs[which], places, environment);
            if (peak < 0)
                return false;
            peaks[which].push_back(double(peak));
            return true;
        });
        state.counters["quorvane/bare"] = medianRatio(times[0], times[1]);
        state.counters["memory"] = medianRatio(peaks[0], peaks[1]);
    };
    benchmark::RegisterBenchmark("InTurn/start", measure)->UseManualTime()->Repetitions(1);
}

// Clicks Search in a shown search window over dir, the texts sought typed in.
void clickSearch(benchmark::State &state, const QDir &dir, const QString &name, const QString &alias)
{
    frmSearch window(dir);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the search window was not shown");
        return;
    }
    window.findChild<QLineEdit *>(QStringLiteral("txtSName"))->setText(name);
    window.findChild<QLineEdit *>(QStringLiteral("txtSAlias"))->setText(alias);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("cmdSearch"));
    const auto *surface = window.findChild<TextSurface *>();
    const auto click = [button] {
        QTest::mouseClick(button, Qt::LeftButton);
        // What the click left to be painted is shown before the next one.
        QCoreApplication::processEvents();
    };
    // As a user clicks again: the first search reads the lists, the second holds them.
    waitUntilSearchCanHold(dir);
    click();
    click();
    const PaintCounter counter(&window);
    for (auto _ : state)
        click();
    const qsizetype hits = surface->lines().size() - kLinesBeforeHits;
    if (hits < 2)
        state.SkipWithError("the click did not draw the name's and the alias's hits");
    state.counters["hits"] = double(hits);
    state.counters["paints"] = benchmark::Counter(double(counter.paints), benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter(double(counter.pixels), benchmark::Counter::kAvgIterations);
}

} // namespace

void registerWindowBenchmarks(const FixtureFolder &fixtures)
{
    const QDir work = fixtures.workingDir();
    // Copied into the benchmark, which runs after this returns.
    const QString &name = fixtures.soughtName();
    const QString &alias = fixtures.soughtAlias();
    measured(benchmark::RegisterBenchmark("SearchClick/100",
                                          [=](benchmark::State &state) { clickSearch(state, work, name, alias); }));

    // The program and a bare main window started in an empty folder, each until its first frame.
    const QDir empty(fixtures.outputDir().filePath(QStringLiteral("start")));
    if (!empty.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot make the start's folder");
    const StartPlaces places{
        QFile::encodeName(empty.path()).toStdString(),
        QFile::encodeName(fixtures.outputDir().filePath(QStringLiteral("first-frame.txt"))).toStdString()};
    registerStart("WindowStart/quorvane", QUORVANE_PROGRAM, places);
    registerStart("WindowStart/bare", QUORVANE_BARE_WINDOW, places);
    registerStartsInTurn(places);
}
