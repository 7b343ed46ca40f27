// Figures of the table's journal, goals in brackets:
//   journal_durable_lag_ms_p99     a live recording at 20 readings a second:
//                                  from a row's append until another reader
//                                  sees it (a commit becomes visible only
//                                  after its sync) [<= 1000]
//   journal_append_ratio_10m       journal cost per reading (the GUI thread's
//                                  append and hand-over, then the writer until
//                                  committed) at 10 M rows over at 1 k [<= 1.5]
//   journal_gui_stall_ms_10m       longest event-loop gap while a 10 M-row
//                                  opened table is mirrored and readings
//                                  arrive [<= 16]
//   journal_bytes_per_row_10m      the journal's files over its rows [<= 64]
//   restore_ratio_to_xml_open_10m  restoring 10 M rows over opening the same
//                                  rows from an XML packet [<= 2]
#include "Figures.h"

#include "files/RowSource.h"
#include "files/TableFile.h"
#include "journal/JournalRestore.h"
#include "journal/TableJournal.h"
#include "recording/ReadingTable.h"
#include "recording/ScheduleState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTenMillion = 10 * 1000 * 1000;
constexpr int kAppendBatch = 100000;
constexpr int kLiveRows = 200;
constexpr int kLiveIntervalMs = 50;

double secondsSince(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// One recorded reading, as the session appends it.
void record(ReadingTable& table, ScheduleState& state)
{
    static const QDateTime start(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);
    ++state.RecordCount;
    const qint32 no = state.NextRecordNo++;
    table.appendRecorded(no, start.addSecs(no), "T1", QString::number(no % 997) + ".5", "#-C",
                         no % 3 ? "Pass" : "Fail");
}

// The journal's cost per reading: kAppendBatch appends on this thread, then
// the writer until they are committed; the best of three.
double appendSecondsPerRow(ReadingTable& table, ScheduleState& state, TableJournal& journal)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto began = Clock::now();
        for (int i = 0; i < kAppendBatch; ++i)
            record(table, state);
        journal.writer().waitUntilCommitted(600000);
        best = std::min(best, secondsSince(began) / kAppendBatch);
    }
    return best;
}

// Rows another connection sees in the journal, as they become visible.
class CommitWatcher {
public:
    explicit CommitWatcher(const QString& fileName, int rows) : visibleAt_(rows + 1)
    {
        thread_ = std::thread([this, name = fileName.toStdString()] { watch(name); });
    }
    ~CommitWatcher()
    {
        stop_ = true;
        thread_.join();
    }
    Clock::time_point visibleAt(int pos) const { return visibleAt_[pos]; }

private:
    void watch(const std::string& fileName)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT ifnull(max(pos), 0) FROM reading", -1, &query, nullptr);
        qint64 seen = 0;
        while (!stop_) {
            if (query && sqlite3_step(query) == SQLITE_ROW) {
                const qint64 now = sqlite3_column_int64(query, 0);
                for (qint64 pos = seen + 1; pos <= now && pos < qint64(visibleAt_.size()); ++pos)
                    visibleAt_[pos] = Clock::now();
                seen = std::max(seen, now);
            }
            if (query)
                sqlite3_reset(query);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
    }

    std::vector<Clock::time_point> visibleAt_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A live recording on an empty journal: the 99th percentile of the lag
// from append to a visible (so synced) commit, in milliseconds.
double durableLagP99(const QString& fileName)
{
    ReadingTable table;
    ScheduleState state;
    state.NextRecordNo = 1;
    TableJournal journal(table, state, fileName);
    journal.start();
    journal.writer().waitUntilCommitted(60000);
    std::vector<Clock::time_point> appendedAt(kLiveRows + 1);
    {
        CommitWatcher watcher(fileName, kLiveRows);
        QEventLoop loop;
        QTimer reading;
        reading.setInterval(kLiveIntervalMs);
        QObject::connect(&reading, &QTimer::timeout, [&] {
            record(table, state);
            appendedAt[table.rowCount()] = Clock::now();
            if (table.rowCount() == kLiveRows)
                loop.quit();
        });
        reading.start();
        loop.exec();
        journal.writer().waitUntilCommitted(60000);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the watcher's last look
        std::vector<double> lags;
        for (int pos = 1; pos <= kLiveRows; ++pos)
            lags.push_back(std::chrono::duration<double, std::milli>(watcher.visibleAt(pos) -
                                                                     appendedAt[pos])
                               .count());
        std::sort(lags.begin(), lags.end());
        return lags[size_t(lags.size() * 0.99) - 1];
    }
}

// Runs the event loop until `finished`, with a reading appended every
// 100 ms; the longest gap between two 1 ms ticks.
double longestStall(ReadingTable& table, ScheduleState& state, const std::atomic<bool>& finished)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    double stallMs = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stallMs = std::max(stallMs, (now - last) / 1e6);
        last = now;
    });
    QTimer reading;
    reading.setInterval(100);
    QObject::connect(&reading, &QTimer::timeout, [&] { record(table, state); });
    QTimer done;
    done.setInterval(20);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (finished)
            loop.quit();
    });
    clock.start();
    tick.start();
    reading.start();
    done.start();
    loop.exec();
    return stallMs;
}

// The longest stall until the journal has committed everything.
double stallWhileMirroring(ReadingTable& table, ScheduleState& state, TableJournal& journal)
{
    std::atomic<bool> committed{false};
    std::thread waiter([&] {
        journal.writer().waitUntilCommitted(600000);
        committed = true;
    });
    const double stallMs = longestStall(table, state, committed);
    waiter.join();
    return stallMs;
}

// The same for two seconds of readings alone: what the machine's load gives.
double idleStall(ReadingTable& table, ScheduleState& state)
{
    std::atomic<bool> elapsed{false};
    QTimer::singleShot(2000, [&] { elapsed = true; });
    return longestStall(table, state, elapsed);
}

qint64 journalBytes(const QString& fileName)
{
    return QFileInfo(fileName).size() + QFileInfo(fileName + "-wal").size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    figures::print("journal_durable_lag_ms_p99", durableLagP99(dir.filePath("live.sqlite")), "ms");

    // Ten million rows as an XML packet, and the time to open them.
    const QString packet = dir.filePath("ten-million.xml");
    {
        ReadingTable source;
        ScheduleState counters;
        counters.NextRecordNo = 1;
        for (int i = 0; i < kTenMillion; ++i)
            record(source, counters);
        if (!saveTableFile(packet, RowSource(source)).ok) {
            std::fprintf(stderr, "bench_journal: cannot write %s\n", qPrintable(packet));
            return 1;
        }
    }
    auto began = Clock::now();
    LoadOutcome opened = loadTableFile(packet);
    const double xmlOpenSeconds = secondsSince(began);
    QFile::remove(packet);
    if (!opened.ok) {
        std::fprintf(stderr, "bench_journal: cannot open the packet: %s\n", qPrintable(opened.error));
        return 1;
    }

    // The journal of a table with a thousand rows, then the opened packet
    // replacing that table.
    const QString fileName = dir.filePath("journal.sqlite");
    double stallMs = 0, ratio = 0;
    {
        ReadingTable table;
        ScheduleState state;
        state.NextRecordNo = 1;
        for (int i = 0; i < 1000; ++i)
            record(table, state);
        TableJournal journal(table, state, fileName);
        journal.start();
        journal.writer().waitUntilCommitted(60000);
        const double atThousand = appendSecondsPerRow(table, state, journal);

        std::fprintf(stderr, "readings alone: longest stall %.1f ms\n", idleStall(table, state));
        table.replaceAll(std::move(opened.staged.rows));
        state.NextRecordNo = kTenMillion + 1;
        began = Clock::now();
        stallMs = stallWhileMirroring(table, state, journal);
        std::fprintf(stderr, "mirroring %d rows: %.1f s\n", table.rowCount(), secondsSince(began));
        const double atTenMillion = appendSecondsPerRow(table, state, journal);
        ratio = atTenMillion / atThousand;
        std::fprintf(stderr, "journal per reading: %.2f us at 1 k, %.2f us at 10 M\n",
                     atThousand * 1e6, atTenMillion * 1e6);
    }
    figures::print("journal_append_ratio_10m", ratio, "x");
    figures::print("journal_gui_stall_ms_10m", stallMs, "ms");

    began = Clock::now();
    const RestoredJournal restored = restoreJournal(fileName);
    const double restoreSeconds = secondsSince(began);
    figures::print("journal_bytes_per_row_10m",
                   double(journalBytes(fileName)) / std::max(1, restored.rows.rowCount()), "B");
    std::fprintf(stderr, "journal %.0f MB, its WAL %.0f MB\n", QFileInfo(fileName).size() / 1e6,
                 QFileInfo(fileName + "-wal").size() / 1e6);
    std::fprintf(stderr, "restore %d rows: %.1f s; open XML: %.1f s\n", restored.rows.rowCount(),
                 restoreSeconds, xmlOpenSeconds);
    figures::print("restore_ratio_to_xml_open_10m", restoreSeconds / xmlOpenSeconds, "x");
    return 0;
}
