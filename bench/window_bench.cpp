// Times the grid edition as a user sees it.
//
//   window_bench DIR [RUNS]
//       From the press of "List All Folders & Files" to the painted grids on DIR's tree, next to
//       the walk alone, without and with an accessibility bus listening. Best of RUNS (default 5)
//       interleaved runs, each in a process of its own.
//   window_bench --synthetic [FILES] [RUNS]
//       A listing of FILES files (default 10,000,000) and a tenth as many folders, built in
//       memory: the store's bytes per entry, the four grids bound and painted, a file search shown.
//
// Without a display it starts Xvfb when it is installed (else runs offscreen, without the
// accessibility runs); the accessibility runs need dbus-run-session and at-spi2-core.
// QT_QPA_PLATFORM=offscreen runs it offscreen, without the accessibility runs.

#include "AccessibilityBus.h"
#include "ChildRuns.h"
#include "DesktopShell.h"
#include "FlexGrid.h"
#include "FolderWalk.h"
#include "LinuxVolumes.h"
#include "PosixRights.h"
#include "QtDialogs.h"
#include "SyntheticListing.h"
#include "SystemClock.h"
#include "TavrolinMSF.h"
#include "WalkRunner.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// Lets the window settle: shown, exposed and (with a bus) registered with it.
void settle(QWidget& window)
{
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QEventLoop idle;
    QTimer::singleShot(300, &idle, &QEventLoop::quit);
    idle.exec();
}

// The grid edition with the program's own services, its walk replaced by `walk`.
struct Window {
    QtDialogs dialogs;
    DesktopShell shell;
    LinuxVolumes volumes;
    SystemClock clock;
    PosixRights rights;
    TavrolinMSF window{{dialogs, shell, volumes, clock, rights}};

    // A control of the window by its name.
    template <class Control> Control* control(const char* name) const
    {
        return window.findChild<Control*>(QString::fromLatin1(name));
    }

    explicit Window(WalkRunner::Walk walk)
    {
        window.findChild<WalkRunner*>(QStringLiteral("walkRunner"))->setWalk(std::move(walk));
        window.Form_Load();
        settle(window);
    }

    // Presses the list command and waits for the painted grids.
    Figures list()
    {
        QEventLoop done;
        QObject::connect(&window, &MainWindowCore::listingFinished, &done, &QEventLoop::quit);
        // The longest time the window thread did not come back to its event loop.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, &ticker,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        const double cpuBefore = threadCpuMs();
        const Clock::time_point pressed = Clock::now();
        sinceTick.start();
        ticker.start();
        window.List_Folders_Click();
        done.exec();
        const double listed = msSince(pressed);
        longestGap = std::max(longestGap, sinceTick.elapsed());
        ticker.stop();
        window.repaint();
        return {{"listed", listed},
                {"painted", msSince(pressed)},
                {"uicpu", threadCpuMs() - cpuBefore},
                {"gap", double(longestGap)},
                {"bridge", QAccessible::isActive() ? 1.0 : 0.0},
                {"files", double(control<FlexGrid>("MSFlexGrid3")->rows())},
                {"folders", double(control<FlexGrid>("MSFlexGrid1")->rows())}};
    }
};

// The walk inside the window, timed on its own thread.
struct TimedWalk {
    std::shared_ptr<std::atomic<double>> ms = std::make_shared<std::atomic<double>>(0);
    WalkRunner::Walk walk() const
    {
        return [ms = ms](const QByteArray& folder, const WalkOptions& options) {
            const Clock::time_point start = Clock::now();
            WalkResult result = sbBrowseAll(folder, options);
            *ms = msSince(start);
            return result;
        };
    }
};

int windowChild(int argc, char** argv, const char* folder)
{
    QApplication app(argc, argv);
    QDir::setCurrent(QString::fromLocal8Bit(folder));
    TimedWalk timed;
    Window window(timed.walk());
    Figures figures = window.list();
    figures["walk"] = *timed.ms;
    printFigures(figures);
    return 0;
}

int syntheticChild(int argc, char** argv, std::int64_t files, int runs)
{
    QApplication app(argc, argv);
    QDir::setCurrent(QDir::tempPath());
    const Clock::time_point start = Clock::now();
    std::shared_ptr<ListingStore> store = syntheticListing(files / 10, files);
    Figures figures{{"built", msSince(start)},
                    {"storebytes", double(store->memoryBytes())},
                    {"entries", double(store->fileCount() + store->folderCount())}};
    Window window([store](const QByteArray&, const WalkOptions&) {
        WalkResult result;
        result.store = store;
        result.FolderCount = std::int32_t(store->folderCount());
        return result;
    });
    double best = 1e300;
    double bestListed = 1e300;
    for (int run = 0; run < runs; ++run) {
        const Figures one = window.list();
        best = std::min(best, one.at("painted"));
        bestListed = std::min(bestListed, one.at("listed"));
    }
    figures["painted"] = best;
    figures["listed"] = bestListed;

    // A file search that finds most names, shown in the search-result list.
    window.control<QGroupBox>("Frame1")->show();
    window.control<QLineEdit>("srchFolder")->setText(QStringLiteral("."));
    const Clock::time_point searched = Clock::now();
    window.window.SearchFiles_Click();
    figures["searched"] = msSince(searched);
    window.window.repaint();
    figures["searchshown"] = msSince(searched);
    figures["hits"] = window.control<QLabel>("Label1(7)")
                          ->text()
                          .trimmed()
                          .section(QLatin1Char(' '), -1)
                          .toDouble();
    printFigures(figures);
    return 0;
}

int walkChild(const char* folder)
{
    const Clock::time_point start = Clock::now();
    const WalkResult result = sbBrowseAll(folder);
    printFigures({{"walk", msSince(start)},
                  {"files", double(result.store->fileCount())},
                  {"folders", double(result.store->folderCount())}});
    return 0;
}

// Inside dbus-run-session: an accessibility bus and its listener, then the window child with
// Qt's bridge switched on.
int busChild(int argc, char** argv, const QStringList& windowArguments)
{
    QCoreApplication app(argc, argv);
    AccessibilityBus bus;
    QString whyNot;
    if (!bus.start(QCoreApplication::applicationFilePath(), whyNot)) {
        std::printf("nobus %s\n", qPrintable(whyNot));
        return 0;
    }
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(QCoreApplication::applicationFilePath(), windowArguments);
    window.waitForFinished(-1);
    const QByteArray output = window.readAll();
    const long long events = bus.stopListening();
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("figures"))
            std::printf("%s events=%lld\n", line.constData(), events);
    return window.exitStatus() == QProcess::NormalExit ? window.exitCode() : 1;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

int treeBench(const char* folder, int runs)
{
    Runner runner;
    const QStringList walkArguments{QStringLiteral("--walk"), QString::fromLocal8Bit(folder)};
    const QStringList windowArguments{QStringLiteral("--window"), QString::fromLocal8Bit(folder)};
    // The first walk warms the cache and is not counted.
    const std::optional<Figures> warm = runner.run(walkArguments, false);
    if (!warm) {
        std::fprintf(stderr, "the walk of %s gave no figures\n", folder);
        return 1;
    }
    std::printf("tree %s: %.0f folders, %.0f files; %u hardware threads; display %s\n", folder,
                warm->at("folders"), warm->at("files"), std::thread::hardware_concurrency(),
                qPrintable(runner.display()));

    Series walks, plain, bus;
    QString busMissing = runner.busMissing();
    for (int run = 0; run < runs; ++run) {
        if (auto figures = runner.run(walkArguments, false))
            walks.runs.push_back(*figures);
        if (auto figures = runner.run(windowArguments, false))
            plain.runs.push_back(*figures);
        if (busMissing.isEmpty()) {
            if (auto figures = runner.run(windowArguments, true, &busMissing))
                bus.runs.push_back(*figures);
        }
    }
    if (walks.runs.empty() || plain.runs.empty()) {
        std::fprintf(stderr, "a run gave no figures\n");
        return 1;
    }
    const double walk = walks.best("walk");
    std::printf("best / median of %d interleaved runs, ms; goal: press to painted <= 1.25 x the "
                "walk alone\n",
                runs);
    std::printf("  %-40s %8s %8s %7s\n", "", "best", "median", "x walk");
    std::printf("  %-40s %8.0f %8.0f %7.2f\n", "the walk alone (floor of the window)", walk,
                walks.median("walk"), 1.0);
    // The goal is for a tree of a million files; a smaller one is shown, not judged.
    const bool judged = warm->at("files") >= 1'000'000;
    auto windowLines = [&](const char* title, const Series& series, bool withBus) {
        const double painted = series.best("painted");
        std::printf("  %-40s %8.0f %8.0f %7.2f  %s\n", title, painted, series.median("painted"),
                    painted / walk, judged ? verdict(painted <= 1.25 * walk) : "");
        const Figures& best = series.bestRun("painted");
        std::printf("  %-40s %8.0f\n", "    of which the walk in the window", best.at("walk"));
        // The walk itself moves from run to run; against the walk of the same run, what is left
        // is what the window adds.
        std::printf("  %-40s %8.0f %8s %7.2f\n", "    of which after the walk",
                    best.at("painted") - best.at("walk"), "", best.at("painted") / best.at("walk"));
        std::printf("  %-40s %8.0f\n", "    window thread's CPU time", best.at("uicpu"));
        std::printf("  %-40s %8.0f\n", "    longest the window did not respond", best.at("gap"));
        if (withBus)
            std::printf("  %-40s %8.0f\n", "    events the listener received", best.at("events"));
    };
    windowLines("press to painted, no accessibility bus", plain, false);
    if (!bus.runs.empty())
        windowLines("press to painted, accessibility bus", bus, true);
    else
        std::printf("  press to painted, accessibility bus: not run: %s\n", qPrintable(busMissing));
    std::printf("  (after the walk, x walk: press to painted against the walk of the same run)\n");
    return runner.childFailed() ? 1 : 0;
}

int syntheticBench(std::int64_t files, int runs)
{
    Runner runner;
    const QStringList arguments{QStringLiteral("--synthetic-child"), QString::number(files),
                                QString::number(runs)};
    std::printf("a listing built in memory: %lld files, %lld folders; display %s\n",
                static_cast<long long>(files), static_cast<long long>(files / 10),
                qPrintable(runner.display()));
    QString busMissing = runner.busMissing();
    const std::optional<Figures> plain = runner.run(arguments, false);
    std::optional<Figures> bus;
    if (busMissing.isEmpty())
        bus = runner.run(arguments, true, &busMissing);
    if (!plain) {
        std::fprintf(stderr, "the window gave no figures\n");
        return 1;
    }
    // The goals are for ten million files; a smaller listing is shown, not judged.
    const bool judged = files >= 10'000'000;
    auto goal = [judged](const char* text, bool met) {
        return judged ? QStringLiteral("  (goal %1: %2)")
                            .arg(QLatin1String(text), QLatin1String(verdict(met)))
                      : QString();
    };
    const double perEntry = plain->at("storebytes") / plain->at("entries");
    std::printf("  built in %.0f ms; the store %.1f MiB, %.1f bytes per entry%s\n",
                plain->at("built"), plain->at("storebytes") / 1048576.0, perEntry,
                qPrintable(goal("<= 48", perEntry <= 48)));
    auto lines = [&](const char* title, const Figures& figures) {
        std::printf("  %s (best of %d):\n", title, runs);
        std::printf("    the four grids bound %.0f ms, painted %.0f ms%s\n", figures.at("listed"),
                    figures.at("painted"),
                    qPrintable(goal("<= 300", figures.at("painted") <= 300)));
        std::printf("    file search for \".\": %.0f hits in %.0f ms, shown after %.0f ms\n",
                    figures.at("hits"), figures.at("searched"), figures.at("searchshown"));
        if (figures.count("events"))
            std::printf("    events the listener received: %.0f\n", figures.at("events"));
    };
    lines("no accessibility bus", *plain);
    if (bus)
        lines("accessibility bus", *bus);
    else
        std::printf("  accessibility bus: not run: %s\n", qPrintable(busMissing));
    return runner.childFailed() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto argument = [&](int i) { return i < argc ? argv[i] : nullptr; };
    const auto is = [&](int i, const char* text) {
        return argument(i) && std::strcmp(argv[i], text) == 0;
    };
    if (is(1, "--listen"))
        return listenToAccessibilityBus(argc, argv);
    if (is(1, "--walk") && argument(2))
        return walkChild(argv[2]);
    if (is(1, "--window") && argument(2))
        return windowChild(argc, argv, argv[2]);
    if (is(1, "--synthetic-child") && argument(3))
        return syntheticChild(argc, argv, std::atoll(argv[2]), std::atoi(argv[3]));
    if (is(1, "--bus")) {
        QStringList rest;
        for (int i = 2; i < argc; ++i)
            rest << QString::fromLocal8Bit(argv[i]);
        return busChild(argc, argv, rest);
    }

    QCoreApplication app(argc, argv);
    if (is(1, "--synthetic")) {
        const std::int64_t files = argument(2) ? std::atoll(argv[2]) : 10'000'000;
        const int runs = argument(3) ? std::max(1, std::atoi(argv[3])) : 5;
        return syntheticBench(files, runs);
    }
    if (!argument(1) || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s DIR [RUNS]\n       %s --synthetic [FILES] [RUNS]\n",
                     argv[0], argv[0]);
        return 2;
    }
    return treeBench(argv[1], argument(2) ? std::max(1, std::atoi(argv[2])) : 5);
}
