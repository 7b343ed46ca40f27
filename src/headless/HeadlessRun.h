#pragma once

#include "headless/HeadlessOptions.h"
#include "headless/Messages.h"
#include "session/LoggerSession.h"
#include "session/SessionObserver.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QFileDevice;
class RowWriter;
class SessionJournal;
class TerminationSignals;
namespace hid {
class Platform;
}

// One recording without a window: connects to the cable as the window's
// connect press does, writes every recorded row to the output as it comes,
// and ends on a signal, a limit, the end of a download or a failure with the
// output finished and closed. A clean end removes the journal; one that
// could not finish the output keeps it for --recover. Needs a
// QCoreApplication; the platform must outlive the run.
class HeadlessRun : public QObject, private SessionObserver {
public:
    // journalFolder empty: no journal.
    HeadlessRun(const HeadlessOptions& options, hid::Platform* platform,
                const QString& journalFolder);
    ~HeadlessRun() override;

    // Opens the output, starts the journal and connects (or waits for the
    // cable); false when the output cannot be opened. exec() starts the run
    // itself when this was not called.
    bool start();
    // Runs until the run ends; its exit status (0 clean, 1 failure).
    int exec();
    // Ends the run as a signal does, once the event loop runs.
    void stop() { requestEnd(0, QStringLiteral("stopped")); }

    LoggerSession& session() { return session_; }
    qint64 rowsWritten() const { return written_; }

private:
    void connectCable();
    void armDuration();
    void signalled(int signalNumber);
    // Ends from the event loop: a report handler must not stop its reader.
    void requestEnd(int status, const QString& message);
    void finish();

    void devicesListed() override;
    void linkStateChanged(LinkState state) override;
    void connectionReleased() override;
    void rowAppended(int row) override;
    void downloadEnded() override;
    void information(const QString& text) override;

    const HeadlessOptions options_;
    hid::Platform* platform_;
    const QString journalFolder_;
    const Messages messages_;
    LoggerSession session_;
    std::unique_ptr<SessionJournal> journal_;
    std::unique_ptr<TerminationSignals> signals_;
    std::unique_ptr<QFileDevice> output_;
    std::unique_ptr<RowWriter> writer_;
    QTimer watchdog_, scheduleTick_, durationTimer_, waitTimer_;
    QDeadlineTimer deadline_;
    qint64 written_ = 0;
    bool started_ = false;
    bool connected_ = false;
    bool cableAway_ = false;
    bool meterStopped_ = false; // the download's end told the meter to stop
    bool outputFailed_ = false;
    bool endRequested_ = false;
    bool ended_ = false;
    bool looping_ = false;
    int status_ = 0;
    QString endMessage_;
};
