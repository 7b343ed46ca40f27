#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP as a Qt signal on the thread that made this
// object. A signal handler may do next to nothing safely, so it only writes
// the signal's number into a pipe; a socket notifier reads the pipe in the
// event loop, where the program can end as it chooses (the window keeps its
// journal, a headless run finishes its file). One object per process; the
// default actions come back when it is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Leaves the event loops with status 128 + the signal's number, as a
    // shell reports a program ended by that signal. Unlike quit(), no window
    // is closed, so nothing counts as the user's own end.
    static void exitApplication(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
