// Figures of a headless recording on the simulated cable, csv to /dev/null:
//   headless_cpu_percent    process CPU over 60 s of live readings (twice a
//                           second, every one a row, journal on), as a share
//                           of one core
//   headless_rss_mb_1m      resident size with 1 M rows in the table and the
//                           journal, rows fed straight into the session
//   headless_row_ratio_10m  time per row for the last 10 000 of 10 M rows
//                           over that for the first 10 000 (journal off: the
//                           run's own cost, not the disk's)
#include "Figures.h"

#include "headless/HeadlessRun.h"
#include "sim/MeterMessages.h"
#include "sim/ReplayScript.h"
#include "sim/SimHidPlatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

HeadlessOptions csvToNull(qint32 maxRecords)
{
    HeadlessOptions options;
    options.headless = true;
    options.interval = 0;
    options.output = QStringLiteral("/dev/null");
    options.format = RowFormat::Csv;
    options.quiet = true;
    options.maxRecords = maxRecords;
    return options;
}

// A silent meter: rows come only from feed().
std::unique_ptr<SimHidPlatform> silentCable()
{
    return std::make_unique<SimHidPlatform>(
        std::make_unique<ReplayScript>(std::vector<std::string>{}, 500 * 1000),
        SimClock::system());
}

// One row through the session's whole road from the shown reading on.
void feed(LoggerSession& session, int i)
{
    LoggerState& state = session.state();
    state.ValueText = QStringLiteral(" %1.%2").arg(20 + i % 50, 3, 10, QLatin1Char('0')).arg(i % 10);
    session.recordReading();
}

double cpuPercent(const QString& journal)
{
    SimHidPlatform platform(MeterMessages::builtIn(), SimClock::system());
    HeadlessOptions options = csvToNull(HeadlessOptions::kMaxRecords);
    options.durationMs = 60 * 1000;
    HeadlessRun run(options, &platform, journal);
    QElapsedTimer wall;
    wall.start();
    const double before = processCpuSeconds();
    run.exec();
    return 100.0 * (processCpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

double rssMbAtOneMillion(const QString& journal)
{
    const auto platform = silentCable();
    HeadlessRun run(csvToNull(HeadlessOptions::kMaxRecords), platform.get(), journal);
    run.start();
    for (int i = 0; i < 1000000; ++i)
        feed(run.session(), i);
    const double mb = double(figures::residentBytes()) / (1024.0 * 1024.0);
    run.stop();
    run.exec();
    return mb;
}

double rowRatioAtTenMillion()
{
    constexpr int kRows = 10000000, kSpan = 10000;
    const auto platform = silentCable();
    HeadlessRun run(csvToNull(kRows), platform.get(), QString());
    run.start();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kSpan; ++i)
        feed(run.session(), i);
    const qint64 first = clock.nsecsElapsed();
    for (int i = kSpan; i < kRows - kSpan; ++i)
        feed(run.session(), i);
    clock.restart();
    for (int i = kRows - kSpan; i < kRows; ++i)
        feed(run.session(), i);
    const qint64 last = clock.nsecsElapsed();
    run.exec(); // the record limit ended it
    return double(last) / double(first);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir journal;
    figures::print("headless_cpu_percent", cpuPercent(journal.filePath("cpu")), "%");
    figures::print("headless_rss_mb_1m", rssMbAtOneMillion(journal.filePath("rss")), "MB");
    figures::print("headless_row_ratio_10m", rowRatioAtTenMillion(), "ratio");
    return 0;
}
