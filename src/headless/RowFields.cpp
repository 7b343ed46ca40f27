/*
 * Turns one recorded reading row into eight text fields in kNames order, decoding the value with
 * the given separator, writing the stamp as ISO time with its offset and splitting the unit
 * letters into symbol and type.
 */
#include "headless/RowFields.h"

#include "protocol/NumberText.h"
#include "recording/ReadingRow.h"
#include "recording/TimeStampFormat.h"

#include <QDateTime>

const char* const RowFields::kNames[kCount] = {"no",   "time", "channel",   "value",
                                               "unit", "type", "judgement", "shown"};

namespace {

// The stamp's wall-clock time in ISO 8601 with the local offset it had;
// the text itself when it is not a stamp of the table's form.
QString isoTime(const QString& stamp)
{
    const std::optional<CompactTimeStamp> compact = CompactTimeStamp::fromText(stamp);
    if (!compact)
        return stamp;
    // The stamp's seconds are read as UTC, and that date and time are then taken as local time to
    // get the local zone's offset at that moment; an offset of 7200 seconds prints as +02:00 and
    // one of -5400 as -01:30.
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(compact->seconds, Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return wall.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The LCD's unit letters ("#-K": symbol, dash, thermocouple type).
QString unitName(const QString& unit)
{
    if (unit.isEmpty())
        return {};
    switch (unit[0].unicode()) {
    case u'#': return QStringLiteral("°C");
    case u'?': return QStringLiteral("°F");
    case u'K': return QStringLiteral("K");
    default: return {};
    }
}

} // namespace

RowFields RowFields::of(const ReadingRow& row, const QString& decimalSep)
{
    RowFields f;
    if (row.no)
        f.values[0] = QString::number(*row.no);
    f.values[1] = isoTime(row.time);
    f.values[2] = row.channel;
    // Left empty when the text does not decode as a number. Otherwise printed with 12 significant
    // digits, so "-023,5" decoded with "," gives "-23.5".
    if (const std::optional<double> value = numberFromText(row.value, decimalSep))
        f.values[3] = QString::number(*value, 'g', 12);
    f.values[4] = unitName(row.unit);
    if (row.unit.size() == 3)
        f.values[5] = row.unit.right(1);
    f.values[6] = row.judge;
    f.values[7] = row.value.trimmed();
    return f;
}
