#pragma once

#include "session/ReadoutUpdate.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Output formats of a headless run.
enum class RowFormat { Text, Csv, Jsonl, Xml };

// The options of a run without a window, and of the listing and recovery
// that need no window either. The window's own options (--simulate,
// --journal, ...) are read by CommandLine.
struct HeadlessOptions {
    static constexpr qint64 kMaxRecords = 10000000;

    bool headless = false;    // --headless
    bool listDevices = false; // --list-devices
    bool recover = false;     // --recover=FORMAT
    QString device;           // --device=PATH
    int waitSeconds = 0;      // --wait=SECONDS
    ReadoutLimits limits;     // --t1-limits=LO:HI, --t2-limits=LO:HI
    qint32 interval = 1;      // --interval=SECONDS; 0: every reading
    bool skipRepeats = false; // --skip-repeats
    qint32 maxRecords = 10000;
    bool download = false;
    qint64 durationMs = 0; // 0: no limit
    qint64 samples = 0;    // 0: no limit
    QString output = QStringLiteral("-");
    std::optional<RowFormat> format; // none: from the output's name
    bool quiet = false;
    bool exitOnUnplug = false;

    enum class Take { NotMine, Taken, Wrong };
    // Takes one argument when it is one of these options; Wrong sets error.
    // Limits are read with '.' or the decimal separator given.
    Take take(const QString& argument, const QString& decimalSep, QString& error);
    // After all arguments: false with error when they do not fit together.
    bool check(QString& error) const;
    // Any option of this struct other than the three modes was given.
    bool anyRunOption() const { return runOptionGiven_; }

    // The format asked for, else the output name's: ".xls"/".txt" text,
    // ".csv", ".jsonl", ".xml"; text for standard output and other names.
    RowFormat formatInUse() const;

    // "30s", "15m", "2h", "3d" (a bare number is seconds) in milliseconds.
    static std::optional<qint64> parseDuration(const QString& text);
    static std::optional<RowFormat> parseFormat(const QString& text);

private:
    bool runOptionGiven_ = false;
};
