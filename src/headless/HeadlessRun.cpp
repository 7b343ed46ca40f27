/*
 * Drives one windowless recording on top of LoggerSession. start opens the output and its
 * RowWriter, gives the options to the session, starts the journal and signal handling, then
 * connects to the cable or waits for it. The session calls back through the SessionObserver
 * overrides: each appended row is written at once. A limit, a signal, a timer, the download's end
 * or a failure calls requestEnd, which keeps the first status and message and queues finish.
 * finish runs once, stops timers and meter, finishes and closes the output, reports, and keeps or
 * removes the journal before leaving the event loop.
 */
#include "headless/HeadlessRun.h"

#include "files/RowSource.h"
#include "headless/OutputFile.h"
#include "headless/RowWriter.h"
#include "recording/ReadingTable.h"
#include "session/SessionJournal.h"
#include "session/TerminationSignals.h"
#include "usb/THidDevice.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <csignal>

namespace {

constexpr int kWatchdogMs = 10;
constexpr int kScheduleTickMs = 1000;
// Longest single wait of the duration timer; longer runs re-arm it.
constexpr qint64 kLongestTimerMs = 24LL * 60 * 60 * 1000;

QString cableName(const HeadlessOptions& options)
{
    return options.device.isEmpty() ? QStringLiteral("the meter's cable (\"USB to Serial\")")
                                    : options.device;
}

} // namespace

HeadlessRun::HeadlessRun(const HeadlessOptions& options, hid::Platform* platform,
                         const QString& journalFolder)
    : options_(options), platform_(platform), journalFolder_(journalFolder),
      messages_(options.quiet)
{
    // The timers only run once connectCable starts them; the duration and wait timers fire once
    // per start.
    watchdog_.setInterval(kWatchdogMs);
    scheduleTick_.setInterval(kScheduleTickMs);
    durationTimer_.setSingleShot(true);
    waitTimer_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, &session_, &LoggerSession::watchdogTick);
    connect(&scheduleTick_, &QTimer::timeout, &session_, &LoggerSession::scheduleTick);
    connect(&durationTimer_, &QTimer::timeout, this, &HeadlessRun::armDuration);
    connect(&waitTimer_, &QTimer::timeout, this, [this] {
        requestEnd(1, QStringLiteral("no %1 appeared within %2 s")
                          .arg(cableName(options_))
                          .arg(options_.waitSeconds));
    });
    session_.addObserver(this);
}

HeadlessRun::~HeadlessRun()
{
    session_.removeObserver(this);
    // Readers end before the journal and the output go.
    session_.closeDevices();
}

int HeadlessRun::exec()
{
    // started_ keeps start from running twice. A start that fails has set ended_, so the loop is
    // skipped. A start that queued finish still enters the loop, where finish runs and exits it.
    if ((started_ || start()) && !ended_) {
        looping_ = true;
        QCoreApplication::exec();
        looping_ = false;
    }
    // Here finish covers a loop that never ran or that quit without it.
    if (!ended_)
        finish();
    return status_;
}

bool HeadlessRun::start()
{
    // Set first, so exec does not call start again even when this call fails.
    started_ = true;
    // A reader that went away must not end the program: the write fails
    // and the run ends with its message instead.
    std::signal(SIGPIPE, SIG_IGN);
    QString error;
    const RowFormat format = options_.formatInUse();
    output_ = output::open(options_.output, format, error);
    // Nothing was opened, so the run ends at once with status 1 and no finish.
    if (!output_) {
        status_ = 1;
        ended_ = true;
        messages_.error(error);
        return false;
    }
    const QString decimalSep = QLocale::system().decimalPoint();
    writer_ = RowWriter::make(format, *output_, decimalSep);
    // True keeps exec entering the loop so the queued finish runs; outputFailed_ keeps finish from
    // asking the writer for more.
    if (!writer_->begin()) {
        outputFailed_ = true;
        requestEnd(1, QStringLiteral("cannot write the output: %1").arg(output_->errorString()));
        return true;
    }

    // Settings as the window's controls would give them.
    session_.setDecimalSeparator(decimalSep);
    session_.setLimits(options_.limits);
    ScheduleSettings schedule;
    schedule.intervalOn = true;
    schedule.interval = options_.interval;
    schedule.recordRepeats = !options_.skipRepeats;
    session_.setSchedule(schedule);
    session_.reloadInterval(options_.interval);
    session_.state().SampleCountdown = 0; // the first reading is due, as at start-up
    session_.setRecordLimit(options_.maxRecords);
    session_.setRecall(options_.download);
    session_.setCablePath(options_.device);

    if (!journalFolder_.isEmpty()) {
        journal_ = std::make_unique<SessionJournal>(session_, journalFolder_);
        connect(journal_.get(), &SessionJournal::trouble, this,
                [this](const QString& text) { messages_.error(text); });
        journal_->start();
    }
    signals_ = std::make_unique<TerminationSignals>();
    connect(signals_.get(), &TerminationSignals::received, this, &HeadlessRun::signalled);

    session_.openDevices(platform_);
    // A chosen index of 0 or more means openDevices found the cable; otherwise the run waits only
    // when --wait was given.
    if (session_.cables().chosen() >= 0) {
        connectCable();
    } else if (options_.waitSeconds > 0) {
        messages_.info(QStringLiteral("waiting up to %1 s for %2")
                           .arg(options_.waitSeconds)
                           .arg(cableName(options_)));
        // waitSeconds is at most 86,400, so the product, 86,400,000, fits an int.
        waitTimer_.start(options_.waitSeconds * 1000);
    } else {
        requestEnd(1, QStringLiteral("no %1 found (--list-devices shows the HID devices, "
                                     "--wait=SECONDS waits for one)")
                          .arg(cableName(options_)));
    }
    return true;
}

void HeadlessRun::connectCable()
{
    waitTimer_.stop();
    session_.pressConnection(true);
    // When an observer call during the press already asked for the end, nothing more is started.
    if (endRequested_)
        return;
    if (!session_.connectionWanted()) {
        requestEnd(1, QStringLiteral("cannot open %1 for reading and writing (is the udev "
                                     "rule installed and the user in its group?)")
                          .arg(CableList::path(session_.cables().chosenDevice())));
        return;
    }
    connected_ = true;
    messages_.info(options_.download ? QStringLiteral("downloading the meter's stored readings")
                                     : QStringLiteral("recording"));
    watchdog_.start();
    scheduleTick_.start();
    if (options_.durationMs > 0) {
        // The deadline counts from the connection, so time spent waiting for the cable does not
        // use up the duration.
        deadline_ = QDeadlineTimer(options_.durationMs, Qt::PreciseTimer);
        armDuration();
    }
}

void HeadlessRun::armDuration()
{
    // Each timeout re-reads the deadline. A 3-day run fires after 24 h twice with time left, and
    // on the third timeout the remaining time is gone and the run ends with status 0.
    const qint64 remaining = deadline_.remainingTime();
    if (remaining <= 0) {
        requestEnd(0, QStringLiteral("the duration has passed"));
        return;
    }
    durationTimer_.setTimerType(Qt::PreciseTimer);
    durationTimer_.start(int(std::min(remaining, kLongestTimerMs)));
}

void HeadlessRun::signalled(int signalNumber)
{
    // A second Ctrl+C ends at once, by the default action; the journal
    // holds what was recorded.
    if (signalNumber == SIGINT)
        std::signal(SIGINT, SIG_DFL);
    requestEnd(0, QStringLiteral("stopped by signal %1").arg(signalNumber));
}

void HeadlessRun::requestEnd(int status, const QString& message)
{
    // Only the first request counts; later ones keep its status and message.
    if (endRequested_)
        return;
    endRequested_ = true;
    status_ = status;
    endMessage_ = message;
    // Readings still in flight record nothing more: what the output has is
    // what the table has.
    session_.setRecordLimit(session_.state().RecordCount);
    // Queued so finish never runs inside the observer call that asked for the end.
    QMetaObject::invokeMethod(this, &HeadlessRun::finish, Qt::QueuedConnection);
}

void HeadlessRun::finish()
{
    if (ended_)
        return;
    ended_ = true;
    watchdog_.stop();
    scheduleTick_.stop();
    durationTimer_.stop();
    waitTimer_.stop();
    // Command 2 while the reader still runs, as the disconnect press sends
    // it; after a download's end the meter was told already.
    if (connected_ && session_.cables().chosenDevice()) {
        // After a download's end stopReading is used, since the meter was already told; otherwise
        // the disconnect press stops it.
        if (meterStopped_)
            session_.stopReading();
        else
            session_.pressConnection(false);
    }
    if (output_) {
        QString error;
        // An earlier output failure makes written false without calling the writer. close still
        // runs so the file is closed either way. Its error replaces the end message only when it
        // set one.
        const bool written = !outputFailed_ && writer_->finish(RowSource(session_.table()));
        if (!output::close(*output_, error) || !written) {
            outputFailed_ = true;
            status_ = 1;
            endMessage_ = error.isEmpty() ? endMessage_ : error;
        }
    }
    session_.closeDevices();
    // Info is hidden by quiet. An error with an empty message prints nothing, as when the session
    // already told why.
    if (status_ == 0)
        messages_.info(endMessage_);
    else if (!endMessage_.isEmpty())
        messages_.error(endMessage_);
    if (journal_) {
        // The journal protects rows the output could not take; otherwise
        // the output holds them all and the journal goes.
        if (outputFailed_)
            messages_.error(QStringLiteral("the recording is kept in the journal %1 "
                                           "(thermologger --recover=FORMAT writes it out)")
                                .arg(journal_->journalFile()));
        else
            journal_->finish();
    }
    // looping_ is true only inside QCoreApplication::exec, so a finish called by exec after the
    // loop does not call exit.
    if (looping_)
        QCoreApplication::exit(status_);
}

void HeadlessRun::devicesListed()
{
    // Connects only while still waiting for a cable that has now appeared.
    if (!connected_ && !endRequested_ && waitTimer_.isActive() &&
        session_.cables().chosen() >= 0)
        connectCable();
}

void HeadlessRun::linkStateChanged(LinkState state)
{
    if (state == LinkState::Connected && cableAway_) {
        cableAway_ = false;
        messages_.info(QStringLiteral("the cable is back; recording goes on"));
    }
}

void HeadlessRun::connectionReleased()
{
    if (endRequested_)
        return;
    // A release the session did not want back ends the run; otherwise the run either ends or waits
    // for the cable by --exit-on-unplug.
    if (!session_.connectionWanted()) {
        // No cable for a command, or a silent meter: the session tells why.
        requestEnd(1, QString());
        return;
    }
    if (options_.exitOnUnplug) {
        requestEnd(1, QStringLiteral("the cable was unplugged"));
        return;
    }
    cableAway_ = true;
    messages_.info(QStringLiteral("the cable was unplugged; waiting for it to come back"));
}

void HeadlessRun::rowAppended(int row)
{
    // After an output failure further rows are not written; they stay in the table and the
    // journal.
    if (endRequested_ && outputFailed_)
        return;
    if (!writer_->write(session_.table().rows().row(row))) {
        outputFailed_ = true;
        requestEnd(1, QStringLiteral("cannot write the output: %1").arg(output_->errorString()));
        return;
    }
    ++written_;
    // samples is checked before the record limit. With --samples=5 the fifth written row ends the
    // run with status 0.
    if (options_.samples > 0 && written_ >= options_.samples)
        requestEnd(0, QStringLiteral("%1 samples recorded").arg(written_));
    else if (session_.state().RecordCount >= session_.state().RecordLimit)
        requestEnd(0, QStringLiteral("the record limit of %1 is reached")
                          .arg(session_.state().RecordLimit));
}

void HeadlessRun::downloadEnded()
{
    meterStopped_ = true;
    requestEnd(0, QStringLiteral("download complete: %1 rows").arg(written_));
}

void HeadlessRun::information(const QString& text)
{
    // A download empties the table first; nothing a headless user must know.
    if (text.trimmed() == QLatin1String("Record deleted"))
        return;
    // After finish, session messages are no longer shown.
    if (!ended_)
        messages_.error(text);
}
