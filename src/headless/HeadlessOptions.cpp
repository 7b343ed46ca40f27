/*
 * Reads the command-line options of a headless run, a device listing or a recovery, one argument
 * at a time through take, and then checks them together with check. take splits NAME=VALUE at the
 * first '=', matches the name, and stores the parsed value in the struct's fields. Each option
 * other than the three modes also sets runOptionGiven_, which check uses to refuse recording
 * options without --headless or --recover. formatInUse later picks the output format from --format
 * or the output's name.
 */
#include "headless/HeadlessOptions.h"

#include "protocol/NumberText.h"

#include <QFileInfo>

#include <array>
#include <limits>

namespace {

// 366 days is 31,622,400,000 ms, beyond 32 bits, hence qint64.
constexpr qint64 kMaxDurationMs = 366LL * 24 * 60 * 60 * 1000;
constexpr int kMaxWaitSeconds = 24 * 60 * 60;

// A whole number from min to max, or nothing.
std::optional<qint64> wholeNumber(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // toLongLong would accept a leading '+', so "+5" is refused here. Empty text fails because ok
    // stays false.
    if (!ok || value < min || value > max || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return value;
}

// "LO:HI" as the limit edits would hold them: numbers with the session's
// decimal separator. '.' is taken as well, so scripts need not know the
// locale.
bool parseLimits(const QString& text, const QString& decimalSep, QString& lo, QString& hi)
{
    // Every ':' splits, so "1:2:3" gives three parts and fails.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    QString edits[2];
    for (int i = 0; i < 2; ++i) {
        QString part = parts[i].trimmed();
        // The part is tried as typed, then with '.' replaced. With ',' as separator, "-5.5" first
        // fails, becomes "-5,5" and is kept in that edit form.
        if (!numberFromText(part, decimalSep)) {
            part.replace(QLatin1Char('.'), decimalSep);
            if (!numberFromText(part, decimalSep))
                return false;
        }
        edits[i] = part;
    }
    // lo and hi are written only after both parts pass, so a refused option leaves the earlier
    // limits as they were.
    lo = edits[0];
    hi = edits[1];
    return true;
}

} // namespace

std::optional<qint64> HeadlessOptions::parseDuration(const QString& text)
{
    // A bare number keeps the default unit of seconds. Only the last character is chopped, and the
    // four suffixes differ, so at most one matches.
    static const std::array<std::pair<QChar, qint64>, 4> units{
        {{u's', 1000}, {u'm', 60 * 1000}, {u'h', 60 * 60 * 1000}, {u'd', 24 * 60 * 60 * 1000}}};
    QString digits = text;
    qint64 unitMs = 1000;
    for (const auto& [suffix, ms] : units) {
        if (text.endsWith(suffix)) {
            digits.chop(1);
            unitMs = ms;
        }
    }
    // Dividing the maximum by the unit keeps count * unitMs within 366 days and free of overflow.
    // "2h" allows a count up to 8784 and gives 7,200,000 ms. "0s", "s" and "1.5h" are refused.
    const std::optional<qint64> count = wholeNumber(digits, 1, kMaxDurationMs / unitMs);
    if (!count)
        return std::nullopt;
    return *count * unitMs;
}

std::optional<RowFormat> HeadlessOptions::parseFormat(const QString& text)
{
    static const std::array<std::pair<const char*, RowFormat>, 4> names{
        {{"txt", RowFormat::Text},
         {"csv", RowFormat::Csv},
         {"jsonl", RowFormat::Jsonl},
         {"xml", RowFormat::Xml}}};
    for (const auto& [name, format] : names) {
        if (text == QLatin1String(name))
            return format;
    }
    return std::nullopt;
}

RowFormat HeadlessOptions::formatInUse() const
{
    if (format)
        return *format;
    // "-" and ".xls" give text. Other suffixes go through parseFormat after lowering, so "log.CSV"
    // gives Csv and ".txt" gives Text. An unknown suffix such as ".dat" also falls back to Text.
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (output == QLatin1String("-") || suffix == QLatin1String("xls"))
        return RowFormat::Text;
    return parseFormat(suffix).value_or(RowFormat::Text);
}

HeadlessOptions::Take HeadlessOptions::take(const QString& argument, const QString& decimalSep,
                                            QString& error)
{
    // Only the first '=' splits, so a value may itself hold '='. "--device=" has a value, an empty
    // one, while "--device" has none.
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? argument : argument.left(equals);
    const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
    const bool hasValue = equals >= 0;
    const auto wrong = [&](const QString& wanted) {
        error = QStringLiteral("%1 wants %2, not '%3'").arg(name, wanted, value);
        return Take::Wrong;
    };
    // A flag refuses any value, even the empty one in "--quiet=".
    const auto flag = [&](bool& field) {
        if (hasValue) {
            error = QStringLiteral("%1 takes no value").arg(name);
            return Take::Wrong;
        }
        field = true;
        return Take::Taken;
    };
    // A missing value fails like a bad one. The ranges keep the cast into the field's type
    // lossless: waitSeconds at most 86,400 and maxRecords at most 10,000,000.
    const auto number = [&](qint64 min, qint64 max, auto& field) {
        const std::optional<qint64> n = hasValue ? wholeNumber(value, min, max) : std::nullopt;
        if (!n)
            return wrong(QStringLiteral("a whole number from %1 to %2").arg(min).arg(max));
        field = static_cast<std::remove_reference_t<decltype(field)>>(*n);
        return Take::Taken;
    };

    // The three modes are matched before runOptionGiven_ is set, so they never count as run
    // options.
    if (name == QLatin1String("--headless"))
        return flag(headless);
    if (name == QLatin1String("--list-devices"))
        return flag(listDevices);
    if (name == QLatin1String("--recover")) {
        // --recover also sets format, so formatInUse uses the recovery's format.
        format = parseFormat(value);
        if (!format)
            return wrong(QStringLiteral("txt, csv, jsonl or xml"));
        recover = true;
        return Take::Taken;
    }

    // Set before matching and reset at the end when no name matched. A run option that matches but
    // has a wrong value still counts as given.
    runOptionGiven_ = true;
    if (name == QLatin1String("--device")) {
        if (value.isEmpty())
            return wrong(QStringLiteral("the path of a hidraw node"));
        device = value;
        return Take::Taken;
    }
    if (name == QLatin1String("--wait"))
        return number(0, kMaxWaitSeconds, waitSeconds);
    if (name == QLatin1String("--t1-limits") || name == QLatin1String("--t2-limits")) {
        // References pick the t1 or t2 pair, so one parseLimits call serves both options.
        QString& lo = name == QLatin1String("--t1-limits") ? limits.t1Lo : limits.t2Lo;
        QString& hi = name == QLatin1String("--t1-limits") ? limits.t1Hi : limits.t2Hi;
        if (!parseLimits(value, decimalSep, lo, hi))
            return wrong(QStringLiteral("two numbers LO:HI"));
        return Take::Taken;
    }
    if (name == QLatin1String("--interval"))
        return number(0, std::numeric_limits<qint32>::max(), interval);
    if (name == QLatin1String("--skip-repeats"))
        return flag(skipRepeats);
    if (name == QLatin1String("--max-records"))
        return number(1, kMaxRecords, maxRecords);
    if (name == QLatin1String("--download"))
        return flag(download);
    if (name == QLatin1String("--duration")) {
        const std::optional<qint64> ms = parseDuration(value);
        if (!ms)
            return wrong(QStringLiteral("a time like 30s, 15m, 2h or 3d (at most 366d)"));
        durationMs = *ms;
        return Take::Taken;
    }
    if (name == QLatin1String("--samples"))
        return number(1, kMaxRecords, samples);
    if (name == QLatin1String("--output")) {
        if (value.isEmpty())
            return wrong(QStringLiteral("a file name or -"));
        output = value;
        return Take::Taken;
    }
    if (name == QLatin1String("--format")) {
        format = parseFormat(value);
        return format ? Take::Taken : wrong(QStringLiteral("txt, csv, jsonl or xml"));
    }
    if (name == QLatin1String("--quiet"))
        return flag(quiet);
    if (name == QLatin1String("--exit-on-unplug"))
        return flag(exitOnUnplug);
    runOptionGiven_ = false;
    return Take::NotMine;
}

bool HeadlessOptions::check(QString& error) const
{
    // At most one of the three modes may be on.
    if (int(headless) + int(listDevices) + int(recover) > 1) {
        error = QStringLiteral("--headless, --list-devices and --recover exclude each other");
        return false;
    }
    // Run options are accepted with --recover as well as with --headless.
    if (runOptionGiven_ && !headless && !recover) {
        error = QStringLiteral("recording options need --headless");
        return false;
    }
    return true;
}
